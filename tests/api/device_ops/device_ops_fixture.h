/*
 * Builds cameras whose lower layers are doubles, so a test can set an answer, call the camera and
 * then read what arrived below it. A test first calls Model, then BuildUsb or BuildScripted, which
 * hand the camera a pointer to the fixture's single model object. Each camera base class owns its
 * pipeline and device and wires them into BaseImpl in its constructor. The doubles keep results to
 * return and lists of received calls as public fields, which tests use directly. A camera must be
 * released and closed before Model is called again, and TearDown does this for those still held.
 */
#pragma once
// Test ground of the camera's device operations: a camera object over a
// generic simulated USB camera, or over a device that records what reaches
// it, each with a pipeline object whose temperature, identity block and
// presets are scripted; an I/O controller and a lens controller that
// record their calls.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/camera/base_impl.h"
#include "api/camera/lens_port.h"
#include "api/camera_fixture.h"
#include "settings/io_settings.h"

namespace vandrel::test {

// ---- Pipeline object ----

class ScriptedPipeline : public FakePipeline {
  public:
    // One scripted answer of ReadTemperature. The tenths reach the caller with every hr except
    // S_FALSE, so a reading with a failure code still writes its value.
    struct Reading {
        HRESULT hr;
        int16_t tenths;
    };

    HRESULT IdentityBlock(uint8_t out[32]) override {
        // An empty identity plays a camera without an identity block. Otherwise 32 bytes are
        // copied without a length check, so a test must assign at least 32.
        if (identity.empty()) return E_NOTIMPL;
        std::memcpy(out, identity.data(), 32);
        return S_OK;
    }
    HRESULT ReadTemperature(int16_t* tenths) override {
        // Counted before the script is looked at, so reads after the last scripted reading are
        // counted too; those return E_FAIL and leave the output alone.
        ++temperatureReads;
        if (readings.empty()) return E_FAIL;
        const Reading r = readings.front();
        readings.pop_front();
        if (r.hr != S_FALSE) *tenths = r.tenths;
        return r.hr;
    }
    uint32_t PresetCount() const override { return static_cast<uint32_t>(presets.size()); }
    bool CopyPreset(uint32_t index, uint8_t record[kPresetRecordBytes]) const override {
        if (index >= presets.size()) return false;
        // Each preset a test adds must hold at least kPresetRecordBytes, since only the index is
        // checked here.
        std::memcpy(record, presets[index].data(), kPresetRecordBytes);
        return true;
    }
    void CopyPresetName(char name[128]) const override {
        std::snprintf(name, 128, "%s", presetName.c_str());
    }
    HRESULT SavePreset(const char* name, uint8_t) override {
        saved.push_back(name);
        return S_OK;
    }
    HRESULT ApplyPreset(int32_t index) override {
        applied.push_back(index);
        // The index is already recorded at this point, so a failing apply shows up in the list as
        // well. The hook runs only for a succeeding result and before the return, so it can act as
        // the side effects of the apply.
        if (applyResult >= 0 && onApply) onApply(index);
        return applyResult;
    }
    HRESULT UpdatePreset(uint32_t index, uint8_t) override {
        updated.push_back(index);
        return S_OK;
    }
    HRESULT PutPresetTable(const uint8_t* records, uint32_t count) override {
        // Only the pointer is kept, not the records, so a test may compare it but may read through
        // it only while the caller's buffer lives.
        tableRecords = records;
        tableCount = count;
        return S_OK;
    }
    void InitPixelFormat(uint8_t oldFormat) override { formatInits.push_back(oldFormat); }
    void GetTriggerLimits(uint32_t* first, uint32_t* second, uint32_t* third) const override {
        // Three different fixed numbers, so a test can tell if outputs were swapped. Null outputs
        // are skipped.
        if (first) *first = 102;
        if (second) *second = 4000;
        if (third) *third = 8000;
    }

    std::vector<uint8_t> identity;  // 32 bytes, or none
    std::deque<Reading> readings;
    int temperatureReads = 0;
    std::vector<std::vector<uint8_t>> presets;
    std::string presetName;
    std::vector<std::string> saved;
    std::vector<int32_t> applied;
    std::function<void(int32_t)> onApply;
    HRESULT applyResult = S_OK;
    std::vector<uint32_t> updated;
    // Starts as a non-null marker, with the count at 99, so that a call passing null and 0 can be
    // told from no call at all. The marker must not be dereferenced.
    const uint8_t* tableRecords = reinterpret_cast<const uint8_t*>(1);
    uint32_t tableCount = 99;
    std::vector<uint8_t> formatInits;
};

// ---- A device that records what reaches it ----

class RecordingDevice : public FakeNetDevice {
  public:
    // One noted call. Arguments that a method does not pass to Note stay 0, so GetCtrlReg for
    // 0x3031 is kept as a = 0x3031, b = 0, c = 0.
    struct Call {
        std::string what;
        int64_t a = 0, b = 0, c = 0;
    };
    explicit RecordingDevice(const OrvixcamModelInfo* model) : FakeNetDevice(model) {}

    HRESULT FlashOp(uint32_t command, uint32_t address, void*, uint32_t length) override {
        // The comma operator notes the call first and then yields 7, a result that a test can
        // recognise when the camera hands it on. The other one-line overrides use the same form.
        return Note("FlashOp", command, address, length), 7;
    }
    HRESULT ReadPipe(uint8_t pipe, void* buffer, uint32_t length, const RunFlag* running) override {
        // The third number is 1 only when a run flag was given and is set; a null flag and a
        // cleared one both give 0.
        Note("ReadPipe", pipe, length, running && running->load());
        std::memset(buffer, 0xA5, length);
        return static_cast<HRESULT>(length);
    }
    HRESULT WritePipe(uint8_t pipe, const void*, uint32_t length) override {
        return Note("WritePipe", pipe, length), static_cast<HRESULT>(length);
    }
    HRESULT FeedPipe(uint16_t value) override { return Note("FeedPipe", value), S_OK; }
    HRESULT WriteUart(const void*, uint32_t length) override {
        return Note("WriteUart", length), static_cast<HRESULT>(length);
    }
    HRESULT ReadUart(void* buffer, uint32_t length) override {
        Note("ReadUart", length);
        std::memset(buffer, 0x5A, length);
        return static_cast<HRESULT>(length);
    }
    HRESULT ST4PlusGuide(uint8_t direction, uint32_t ms) override {
        return Note("ST4PlusGuide", direction, ms), S_OK;
    }
    int ST4PlusGuideState() override { return guiding; }
    HRESULT GetDeviceValue() override { return deviceValue; }
    bool HasSequencer() override { return sequencer; }
    HRESULT SetXY(int32_t x, int32_t y) override { return Note("SetXY", x, y), S_OK; }
    uint32_t QueryDeviceA() override { return deviceA; }
    bool HasDenoise() override { return denoise; }
    bool HasHwSharpening() override { return sharpening; }
    uint32_t QueryDeviceFlag() override { return deviceFlag; }
    void GetExtraInfo(std::vector<uint32_t>& words) override { words = extraInfo; }
    HRESULT GigeRead(int8_t kind, uint32_t length, void*) override {
        return Note("GigeRead", kind, length), S_OK;
    }
    HRESULT GigeWrite(int8_t kind, uint32_t length, const void*) override {
        return Note("GigeWrite", kind, length), S_OK;
    }
    HRESULT GigeVendor(const OrvixcamVendorCommand& command, int32_t value) override {
        // Only the first word of the command is noted, so a difference in the other words would
        // not be seen in the list.
        return Note("GigeVendor", command.word[0], value), S_OK;
    }
    HRESULT SetHwEvent(uint16_t id, uint8_t on) override {
        return Note("SetHwEvent", id, on), S_OK;
    }
    HRESULT PutCtrlReg(uint16_t reg, uint16_t value) override {
        return Note("PutCtrlReg", reg, value), S_OK;
    }
    HRESULT GetCtrlReg(uint16_t reg, uint16_t* value) override {
        *value = 0x1234;
        return Note("GetCtrlReg", reg), S_OK;
    }
    HRESULT bGetTemperature(int16_t* tenths) override {
        *tenths = 250;
        return S_OK;
    }

    // The calls named `what`, oldest first.
    std::vector<Call> CallsOf(const std::string& what) const {
        // Returns copies, so the result stays valid when further calls make the list grow.
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.what == what) out.push_back(c);
        return out;
    }

    std::vector<Call> calls;
    int guiding = 0;
    HRESULT deviceValue = 0;
    bool sequencer = false;
    uint32_t deviceA = 0, deviceFlag = 0;
    bool denoise = false, sharpening = false;
    std::vector<uint32_t> extraInfo;

  private:
    void Note(const char* what, int64_t a = 0, int64_t b = 0, int64_t c = 0) {
        calls.push_back({what, a, b, c});
    }
};

// ---- Camera objects ----

// What the tests reach inside the camera object.
template <class Base>
class OpsAccess : public Base {
  public:
    using Base::Base;
    // Sets the state directly: StartCamera below returns E_NOTIMPL and changes nothing, so a test
    // that needs a started camera must use this.
    void SetStarted(bool on) { this->started_ = on ? 1 : 0; }
    void SetResolution(uint32_t index) { this->resIndex_ = index; }
    void MarkLost() { this->cameraLost_ = 1; }
    HRESULT StartCamera(int32_t) override { return E_NOTIMPL; }
    void StopCamera() override {}
    void StillCapture(int32_t, uint8_t, uint8_t) override {}
    void StillFrame(StillFrameResult& result, void*, void*, uint8_t, const RunFlag*,
                    uint32_t) override {
        result.status = 0;
    }
};

// Over the generic camera of the simulated bus.
class UsbOpsCameraBase : public BaseImpl {
  public:
    UsbOpsCameraBase(const char* id, std::unique_ptr<Implcfg> cfg, const OrvixcamModelInfo* model)
        : BaseImpl(RawSizeOf(*model), model, std::move(cfg)),
          usb(&pipeline.resIndex, 0x10000, 1, model, Settings(), id, 4, 0) {
        // The wiring waits for the constructor body because BaseImpl is built before the members
        // it is to point at. The member order matters too: usb takes the address of
        // pipeline.resIndex, so pipeline is declared first.
        pipeline.device = &usb;
        pipeline.usb = &usb;
        SetDevice(&usb, &usb);
        SetPipeline(&pipeline);
    }
    ScriptedPipeline pipeline;
    CUsb usb;
};
using UsbOpsCamera = OpsAccess<UsbOpsCameraBase>;

// Over the recording device (no USB device: the network camera's rules).
class ScriptedOpsCameraBase : public BaseImpl {
  public:
    ScriptedOpsCameraBase(std::unique_ptr<Implcfg> cfg, const OrvixcamModelInfo* model)
        : BaseImpl(RawSizeOf(*model), model, std::move(cfg)), device(model) {
        pipeline.device = &device;
        pipeline.networkOpenResult = S_OK;
        // The device counts into the camera's own member, so the count can be read only while the
        // camera object exists.
        device.closes = &closes;
        // The null second argument leaves the camera without a USB device, which is why
        // get_Revision and get_UsbIds answer E_NOTIMPL here.
        SetDevice(&device, nullptr);
        SetPipeline(&pipeline);
    }
    ScriptedPipeline pipeline;
    RecordingDevice device;
    int closes = 0;
};
using ScriptedOpsCamera = OpsAccess<ScriptedOpsCameraBase>;

// ---- I/O controller ----

class RecordingIo : public IoLines {
  public:
    struct Call {
        uint32_t line, type;
        int32_t value;
        // Tells whether the caller passed an output pointer, which separates a read from a plain
        // write.
        bool withOut;
    };
    void SetTriggerSource(uint8_t) override {}
    HRESULT IoControl(uint32_t line, uint32_t command, uint32_t value) override {
        return IoDispatch(line, command, static_cast<int32_t>(value), nullptr);
    }
    HRESULT IoDispatch(uint32_t line, uint32_t type, int32_t value, int32_t* out) override {
        calls.push_back({line, type, value, out != nullptr});
        // The output is written even when result is set to a failure, so a test must look at the
        // returned code before the value.
        if (out) *out = 77;
        return result;
    }
    HRESULT IoUartWrite(const uint8_t*, uint32_t count) override {
        uartWritten += count;
        return static_cast<HRESULT>(count);
    }
    HRESULT IoUartRead(uint16_t* out) override {
        *out = 0xBEEF;
        return 2;
    }
    bool IoCapability() override { return capability; }

    std::vector<Call> calls;
    HRESULT result = S_OK;
    bool capability = false;
    uint32_t uartWritten = 0;
};

// ---- Lens controller ----

class RecordingLens : public LensPort {
  public:
    // The constructor and destructor keep a count of living controllers, which lets a test prove
    // that one was made once and deleted.
    RecordingLens() { ++Live(); }
    ~RecordingLens() override { --Live(); }
    void SetMode(uint32_t mode) override { state.mode = mode; }
    void GetState(OrvixcamAFState& out) const override { out = state; }
    void SetAperture(uint8_t aperture) override { info.reqaperture = aperture; }
    void SetFocusPosition(int32_t position) override { info.reqfocuspos = position; }
    void SetFocusWindow(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override {
        window = {x, y, width, height};
        // An explicit window switches automatic off, while SetAutomaticWindow leaves the last
        // window in place. A test must therefore check the flag before it trusts the window.
        automatic = false;
    }
    void SetAutomaticWindow() override { automatic = true; }
    void GetInfo(OrvixcamLensInfo& out) const override { out = info; }
    void PutLensRecord(const uint8_t* record, size_t length) override {
        records.emplace_back(record, record + length);
    }
    void PutFocusMeasure(uint32_t count, uint32_t, double) override { focusCounts += count; }

    static int& Live() {
        // Shared by the whole test program and not reset between tests, so a suite that checks the
        // count sets it to 0 in its SetUp.
        static int live = 0;
        return live;
    }
    // The controller the last maker call built.
    static RecordingLens*& Last() {
        static RecordingLens* last = nullptr;
        return last;
    }
    static std::unique_ptr<LensPort> Make(IAF&, const OrvixcamModelInfo*) {
        auto lens = std::make_unique<RecordingLens>();
        // A plain pointer beside the owning one that is returned. The destructor does not clear
        // it, so it dangles once the camera has deleted the controller.
        Last() = lens.get();
        return lens;
    }

    OrvixcamAFState state{5, 0, {0, 0}};
    OrvixcamLensInfo info{};
    std::array<uint32_t, 4> window{};
    bool automatic = false;
    std::vector<std::vector<uint8_t>> records;
    uint32_t focusCounts = 0;
};

// ---- Fixture ----

class DeviceOpsTest : public ::testing::Test {
  protected:
    static constexpr uint16_t kProductId = 0x1001;

    void SetUp() override {
        usbsim::Reset();
        usbsim::PlugSpec spec;
        spec.bus = 1;
        spec.address = 7;
        spec.productId = kProductId;
        cam = usbsim::Plug(spec);
        // Bus 1 and address 7 are written into the text by hand and must match the spec above. The
        // ids are printed in decimal, so product 0x1001 appears as 4097.
        std::snprintf(id_, sizeof id_, "zx-1-7-%u-%u", spec.vendorId, spec.productId);
    }
    void TearDown() override {
        // release gives up ownership before Close, so the smart pointer does not delete the object
        // as well. A camera the test has already released leaves null here and is skipped.
        if (usbCamera) usbCamera.release()->Close();
        if (scripted) scripted.release()->Close();
        // Put back after the cameras are closed, so that a test's own lens maker does not carry
        // over into the next test.
        SetLensMaker(&MakeLensController);
        usbsim::Reset();
    }

    // The model the next camera is built for.
    OrvixcamModelInfo& Model(uint64_t flags = kCameraFlags, uint32_t ioLines = 0) {
        // Overwrites the model in place. A camera built earlier points at this same object and
        // would see its data change, so close it first.
        model = MakeModel("Ops T", flags, 2, 1, {{640, 480}, {320, 240}});
        model.ioctrol = ioLines;
        model.maxfanspeed = 3;
        return model;
    }
    UsbOpsCamera& BuildUsb(const char* params = "") {
        // Assigning over a camera that is still held would delete it without Close, so a test that
        // builds twice releases and closes the first one itself.
        usbCamera = std::make_unique<UsbOpsCamera>(
            id_, std::make_unique<Implcfg>(model.name, params), &model);
        return *usbCamera;
    }
    ScriptedOpsCamera& BuildScripted(const char* params = "") {
        scripted = std::make_unique<ScriptedOpsCamera>(
            std::make_unique<Implcfg>(model.name, params), &model);
        return *scripted;
    }

    OrvixcamModelInfo model{};
    usbsim::Device cam;
    std::unique_ptr<UsbOpsCamera> usbCamera;
    std::unique_ptr<ScriptedOpsCamera> scripted;

  private:
    char id_[64] = {};
};

}  // namespace vandrel::test
