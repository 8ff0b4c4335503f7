/*
 * Gives the camera tests a complete open path without hardware. A catalog row leads to
 * TestFactory, which notes what it was given, builds a TestCamera around a simulated USB device
 * and runs its first open; for network cameras the engine looks up a scripted camera and builds a
 * TestNetworkCamera instead. In both, a FakePipeline sits where the real pipeline would and counts
 * the calls it gets. The record of the last factory call, the next pixel formats and the count of
 * live cameras are shared static state, which CameraTest resets before each test.
 */
#pragma once
// Test ground of the camera object: a model catalog of test rows whose
// factory builds a camera object over a simulated USB camera, a stand-in
// pipeline object that records what first open hands it, and a network engine
// with scripted cameras. Each fixture installs them and restores the
// library's own on tear-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/camera/base_impl.h"
#include "api/models/model_catalog.h"
#include "api/open/network_engine.h"
#include "base/private_flags.h"
#include "settings/implcfg.h"
#include "sim/usb/usbsim.h"
#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel::test {

// ---- Pipeline object stand-in ----

class FakePipeline : public PipelineOwner {
  public:
    void OpenDevice(const FrameHooks& frameHooks) override {
        ++openCalls;
        // The hooks are kept before any early return, so a test can use them even when the device
        // did not open.
        hooks = frameHooks;
        // E_UNEXPECTED is taken to mean that no open was tried yet. A device with any other result
        // is left alone, while openCalls still counts the call.
        if (!device || device->OpenResult() != E_UNEXPECTED) return;
        // Without a USB device the result comes from networkOpenResult, which a test can set to an
        // error to play a failed open.
        if (usb)
            device->SetOpenResult(usb->bOpenUSB(false));
        else
            device->SetOpenResult(networkOpenResult);
    }
    void FillFrameInfo(FrameRecord& record) override {
        ++fillCalls;
        // Only the pixel format is filled in; the other fields of the record stay as the caller
        // left them.
        record.pixelFormat = settings.pixelFormat;
    }
    std::vector<uint8_t> DevicePixelFormats() const override { return pixelFormats; }
    void GetCameraSettings(CameraSettings& out) const override { out = settings; }
    void PutCameraSettings(const CameraSettings& in) override {
        settings = in;
        // The USB device holds a pointer to resIndex, so it must follow the settings here.
        // Otherwise the device would go on working with the old resolution.
        resIndex = static_cast<uint8_t>(in.previewIndex);
        ++putCalls;
    }
    void SetSupportedPixelFormats(uint32_t formats) override { supportedFormats = formats; }
    void InitDefectOnce() override { ++defectCalls; }
    void CreatePipeline() override { ++createCalls; }
    bool IsUshortPipeline() const override { return ushort; }
    ExposureRange ExposureRangeOf(uint32_t) const override { return {100, 2000000, 10000}; }
    uint32_t PixelFormatBits(uint8_t format) const override { return format == 0 ? 8 : 12; }
    void ApplyBlackBalance(const std::array<uint16_t, 3>& offsets) override {
        blackBalance = offsets;
    }
    void SavePipelineKeys() override { ++saveKeysCalls; }
    void ReinitPipeline() override { ++reinitCalls; }
    void ResetFieldCorrections() override { ++correctionResets; }
    void ApplyModeExpoTime() override { ++modeTimeCalls; }
    bool UpsideDown() const override { return upsideDown; }

    // Neither pointer is owned. The camera object that contains this pipeline sets them, and usb
    // stays null for a network camera.
    Cam* device = nullptr;
    CUsb* usb = nullptr;
    HRESULT networkOpenResult = S_OK;
    uint8_t resIndex = 0;  // the device reads the current resolution here
    CameraSettings settings;
    std::vector<uint8_t> pixelFormats;
    bool ushort = false;
    uint32_t supportedFormats = 0;
    std::array<uint16_t, 3> blackBalance{0, 0, 0};
    FrameHooks hooks;
    bool upsideDown = false;
    int openCalls = 0, fillCalls = 0, putCalls = 0, defectCalls = 0, createCalls = 0;
    int saveKeysCalls = 0, reinitCalls = 0, correctionResets = 0, modeTimeCalls = 0;
};

// ---- USB camera object of a test model ----

class TestCamera : public BaseImpl {
  public:
    // The base takes over cfg first, so the USB device gets its settings from Settings() and not
    // from the emptied parameter.
    TestCamera(const char* id, std::unique_ptr<Implcfg> cfg, const OrvixcamModelInfo* model,
               uint32_t rawSize)
        : BaseImpl(rawSize, model, std::move(cfg)),
          usb(&pipeline.resIndex, 0x10000, 1, model, Settings(), id, 4, 0) {
        pipeline.device = &usb;
        pipeline.usb = &usb;
        SetDevice(&usb, &usb);
        SetPipeline(&pipeline);
        // Counted at the end of the constructor and taken back in the destructor, which lets the
        // fixture notice a camera that was never closed.
        ++Live();
    }
    ~TestCamera() override { --Live(); }

    // Streaming is not played here. Tests that need a started camera set the flag through
    // SetStarted.
    HRESULT StartCamera(int32_t) override { return E_NOTIMPL; }
    void StopCamera() override {}
    void StillCapture(int32_t, uint8_t, uint8_t) override {}
    void StillFrame(StillFrameResult& result, void*, void*, uint8_t, const RunFlag*,
                    uint32_t) override {
        result.status = 0;
    }

    void SetStarted(bool on) { started_ = on ? 1 : 0; }
    FrameRecord* TakeFromSource() {
        // Null means either that no source hook was given or that the source had no record.
        return pipeline.hooks.source ? pipeline.hooks.source() : nullptr;
    }

    static int& Live() {
        // A static inside an inline member function is one object for the whole program, so all
        // test files share the count.
        static int live = 0;
        return live;
    }

    // Must stay above usb: the device is built with the address of resIndex, and members are built
    // in the order they are declared.
    FakePipeline pipeline;
    CUsb usb;
};

// One byte per pixel, one extra row and 512 bytes more. For 640 x 480 this is 481 x 640 + 512 =
// 308352.
inline uint32_t RawSizeOf(const OrvixcamModelInfo& model) {
    return (model.res[0].height + 1) * model.res[0].width + 512;
}

// What the last factory call was given, for the open tests.
struct FactoryCall {
    std::string id;
    // Points at the catalog's own model, so a test can compare addresses to see which row was
    // chosen.
    const OrvixcamModelInfo* model = nullptr;
    std::string modelName;
    // The switches start out opposite to false, so a value of false in the record was really
    // handed over.
    bool temptint = true;
    bool aeEnable = true;
    bool god = false;
    char kind = 0;
    // Not owned; it must not be used once the camera is closed.
    TestCamera* camera = nullptr;
};

inline FactoryCall& LastFactoryCall() {
    static FactoryCall call;
    return call;
}

// Pixel formats the next factory call's device delivers.
inline std::vector<uint8_t>& NextPixelFormats() {
    static std::vector<uint8_t> formats;
    // The list is copied by the factory and not used up, so it applies to each later open until it
    // is changed or SetUp clears it.
    return formats;
}

inline std::unique_ptr<BaseImpl> TestFactory(const char* id, std::unique_ptr<Implcfg> cfg,
                                             const OrvixcamModelInfo* model) {
    FactoryCall& call = LastFactoryCall();
    // Starts from a fresh record, so nothing of an earlier open can be mistaken for this one.
    call = FactoryCall{};
    call.id = id;
    call.model = model;
    // cfg has to be read before it is moved into the camera below; afterwards the pointer here is
    // null. A missing model name is noted as an empty string.
    call.modelName = cfg->modelName ? cfg->modelName : "";
    call.temptint = cfg->temptint;
    call.aeEnable = cfg->aeEnable;
    call.god = cfg->god;
    call.kind = cfg->kind;
    auto camera = std::make_unique<TestCamera>(id, std::move(cfg), model, RawSizeOf(*model));
    // Set before FirstOpen, so that the formats are in place when the first open asks the pipeline
    // for them.
    camera->pipeline.pixelFormats = NextPixelFormats();
    camera->FirstOpen();
    call.camera = camera.get();
    return camera;
}

// ---- Model rows ----

inline OrvixcamModelInfo MakeModel(const char* name, uint64_t flags, uint32_t preview,
                                   uint32_t still,
                                   std::vector<OrvixcamResolution> resolutions = {}) {
    OrvixcamModelInfo model{};
    model.name = name;
    model.flag = flags;
    model.maxspeed = 3;
    model.preview = preview;
    model.still = still;
    model.xpixsz = model.ypixsz = 2.4f;
    // At most 16 resolutions are taken and further ones dropped. The preview count is not worked
    // out from this list, so the caller has to keep the two in step.
    for (size_t i = 0; i < resolutions.size() && i < 16; ++i) model.res[i] = resolutions[i];
    return model;
}

struct TestModel {
    // The row below holds pointers to info and legacy of this same object. A copy's row would
    // still point into the original, which is why the catalog keeps each model on the heap.
    OrvixcamModelInfo info;
    OrvixcamModelLegacy legacy{};
    ModelRow row;
    std::vector<uint16_t> productIds;
};

class FakeCatalog : public ModelCatalog {
  public:
    TestModel& Add(const OrvixcamModelInfo& info, std::vector<uint16_t> productIds,
                   const char* designation = "ModelT", uint32_t defaultResolution = 0) {
        auto model = std::make_unique<TestModel>();
        model->info = info;
        model->legacy.name = info.name;
        // The older record has room for the low 32 bits only: a flag such as 0x0000200000000000
        // becomes 0 in it.
        model->legacy.flag = static_cast<uint32_t>(info.flag);
        model->legacy.preview = info.preview;
        model->row.displayName = info.name;
        model->row.designation = designation;
        // Points at the stored copy and not at the argument, which may be a temporary.
        model->row.info = &model->info;
        model->row.legacy = &model->legacy;
        model->row.factory = &TestFactory;
        model->row.defaultResolution = defaultResolution;
        model->productIds = std::move(productIds);
        models_.push_back(std::move(model));
        // The reference stays good when more models are added, since the vector moves only the
        // pointers.
        return *models_.back();
    }

    // The model table's match rule: a non-zero product id of the row, with
    // the family's vendor id or 0.
    void Matching(uint16_t vendorId, uint16_t productId,
                  std::vector<ModelRow>& rows) const override {
        // Vendor id 0 matches on the product id alone. Matches are appended in the order the rows
        // were added, and what rows already holds is kept.
        if (productId == 0 || (vendorId != 0 && vendorId != usbproto::kVendorId)) return;
        for (const auto& m : models_) {
            if (std::find(m->productIds.begin(), m->productIds.end(), productId) !=
                m->productIds.end())
                rows.push_back(m->row);
        }
    }
    std::optional<ModelRow> RowOf(const OrvixcamModelInfo* info) const override {
        for (const auto& m : models_)
            if (&m->info == info) return m->row;
        return {};
    }

  private:
    std::vector<std::unique_ptr<TestModel>> models_;
};

// ---- Network engine stand-in ----

class FakeNetCamera : public NetCamera {
  public:
    std::string Address() const override { return address; }
    std::string ProductionDate() const override { return "20261221"; }
    std::string Oem() const override { return "oem"; }
    std::string ModelText() const override { return "net model"; }
    // The pointer belongs to modelName and is good only until that string changes.
    const char* ModelName() const override { return modelName.c_str(); }
    const OrvixcamModelInfo* Model() const override { return &model; }
    std::string StoredName() const override { return storedName; }

    std::string key;  // the identifier is "~" + key
    std::string address;
    std::string modelName = "NetCam";
    std::string storedName;
    std::string displayName = "NetCam";  // 64 bytes go into the record as they are
    OrvixcamModelInfo model{};
};

// A network device that answers the root device's way; its memory is a vector.
class FakeNetDevice : public Cam {
  public:
    explicit FakeNetDevice(const OrvixcamModelInfo* model) : Cam(nullptr, model, nullptr) {}
    bool IsOpen() const override { return true; }
    void GetLinkStats(LinkStats& out) const override { out = LinkStats{}; }
    DeviceRect AlignRoi(const DeviceRect&) const override { return DeviceRect{}; }
    // The counter lies outside the device, so the count can still be read after the device is
    // gone. BuildCamera connects it; it must be set before the first close.
    void close() override { ++*closes; }
    uint16_t QueryRevision() const override { return 0x0200; }
    HRESULT ReadEEPROM(uint16_t address, void* buffer, uint32_t length) override {
        // The sum is formed in 32 bits: address 0xFFFF with length 2 gives 0x10001 and is refused,
        // where 16 bits would have wrapped to 1. On success the answer is the number of bytes.
        if (address + length > memory.size()) return E_INVALIDARG;
        std::memcpy(buffer, memory.data() + address, length);
        return static_cast<HRESULT>(length);
    }
    HRESULT WriteEEPROM(uint16_t address, const void* buffer, uint32_t length) override {
        if (address + length > memory.size()) return E_INVALIDARG;
        std::memcpy(memory.data() + address, buffer, length);
        return static_cast<HRESULT>(length);
    }
    HRESULT ResetDevice() override { return E_NOTIMPL; }
    HRESULT IspEn(uint8_t) override { return E_NOTIMPL; }
    uint32_t ReadDefect(uint8_t*) override { return 0; }
    HRESULT SetLedState(uint8_t, uint8_t, uint16_t) override { return E_NOTIMPL; }
    HRESULT GetDeviceValue() override { return E_NOTIMPL; }
    // Copies three characters and the terminating zero, then answers S_OK through the comma
    // operator.
    HRESULT GetFwVersion(char text[16]) override { return std::memcpy(text, "1.0", 4), S_OK; }
    HRESULT GetHwVersion(char text[16]) override { return std::memcpy(text, "2.0", 4), S_OK; }
    HRESULT IspSetWB(const int32_t*) override { return E_NOTIMPL; }
    void IspSetBB(const uint16_t*) override {}
    HRESULT IspSetMatrix(const double*) override { return E_NOTIMPL; }
    HRESULT IspSetAWBRect(uint16_t, uint16_t, uint16_t, uint16_t) override { return E_NOTIMPL; }
    HRESULT IspSetAERect(uint16_t, uint16_t, uint16_t, uint16_t) override { return E_NOTIMPL; }
    void IspSetABBRect(uint16_t, uint16_t, uint16_t, uint16_t) override {}
    HRESULT IspSetGamma(const uint16_t*, uint32_t) override { return E_NOTIMPL; }
    bool IsNewIsp() const override { return false; }
    HRESULT Pause(uint8_t) override { return E_NOTIMPL; }
    HRESULT DdrFlush() override { return E_NOTIMPL; }
    HRESULT bSetDdrRealtime(uint8_t) override { return E_NOTIMPL; }
    HRESULT SetSequencerNumber(uint16_t) override { return E_NOTIMPL; }
    HRESULT GetHwEvent(uint16_t) override { return E_NOTIMPL; }
    HRESULT SetHwEvent(uint16_t, uint8_t) override { return E_NOTIMPL; }
    HRESULT SetTestPattern(uint16_t) override { return E_NOTIMPL; }
    HRESULT bEnableLevelRange(uint8_t) override { return E_NOTIMPL; }
    HRESULT bWriteLevelRange(int16_t, const DeviceRect*, const uint16_t*,
                             const uint16_t*) override {
        return E_NOTIMPL;
    }

    // 0x10000 bytes, so each 16-bit address has its place.
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x10000, 0);
    int* closes = nullptr;
};

class TestNetworkCamera : public BaseImpl {
  public:
    // The base reads the model while the camera pointer is still whole. The pointer is then moved
    // into net, so the device must ask net for the model, and net has to be declared before
    // device.
    TestNetworkCamera(std::shared_ptr<NetCamera> camera, std::unique_ptr<Implcfg> cfg,
                      uint32_t frameBytes)
        : BaseImpl(frameBytes, camera->Model(), std::move(cfg)),
          net(std::move(camera)),
          device(net->Model()) {
        pipeline.device = &device;
        // Null in the second place: there is no USB device behind this camera.
        SetDevice(&device, nullptr);
        SetPipeline(&pipeline);
    }
    HRESULT StartCamera(int32_t) override { return E_NOTIMPL; }
    void StopCamera() override {}
    void StillCapture(int32_t, uint8_t, uint8_t) override {}
    void StillFrame(StillFrameResult&, void*, void*, uint8_t, const RunFlag*, uint32_t) override {}

    // Calls the hook without a check, so the first open must have handed it over before.
    FrameRecord* TakeFromSource() { return pipeline.hooks.source(); }
    // Plays the end of a frame's way: the record goes back through the sink with a mark for good
    // or bad.
    void GiveToSink(FrameRecord* record, bool good) { pipeline.hooks.sink(record, good); }
    void SetRealTime(int32_t mode) { realTime_ = mode; }

    std::shared_ptr<NetCamera> net;
    FakeNetDevice device;
    FakePipeline pipeline;
};

class FakeNetworkEngine : public NetworkEngine {
  public:
    FakeNetCamera& Add(const std::string& key, const std::string& address, uint64_t flags) {
        auto camera = std::make_shared<FakeNetCamera>();
        camera->key = key;
        camera->address = address;
        camera->model.name = "NetCam";
        camera->model.flag = flags;
        camera->model.preview = 1;
        camera->model.res[0] = {1920, 1080};
        // The engine and the test share the same object, so a change made through the returned
        // reference shows in later lookups and lists.
        cameras.push_back(camera);
        return *camera;
    }

    void AppendGigeCameras(std::vector<OrvixcamDeviceV2>& list) override {
        for (const auto& c : cameras) {
            OrvixcamDeviceV2 record{};
            // Copies at most the size of the field and adds no zero. The record starts zeroed, so
            // a shorter name is terminated, while one that fills the field is not.
            std::memcpy(record.displayname, c->displayName.data(),
                        std::min(c->displayName.size(), sizeof record.displayname));
            // The same form that LookupCamera accepts, so an id from the list can be used to open
            // the camera.
            std::snprintf(record.id, sizeof record.id, "~%s", c->key.c_str());
            record.model = &c->model;
            list.push_back(record);
        }
    }
    std::shared_ptr<NetCamera> LookupCamera(const char* id) override {
        // Each lookup is noted, failed ones too, with null as an empty string.
        // GetGigeCameraAddress looks up through here and so leaves an entry as well.
        lookups.push_back(id ? id : "");
        std::shared_ptr<NetCamera> found;
        if (!id) return found;
        for (const auto& c : cameras) {
            if ((id[0] == '~' && c->key == id + 1) || (id[0] == '#' && c->address == id + 1))
                found = c;
        }
        return found;
    }
    HRESULT GetGigeCameraAddress(const char* id, std::string& address) override {
        const auto camera = LookupCamera(id);
        if (!camera) return E_INVALIDARG;
        address = camera->Address();
        return S_OK;
    }
    HRESULT ReadGigeId(NetCamera&, int32_t kind, void* buffer, uint32_t length,
                       uint32_t fixed) override {
        lastKind = kind;
        lastFixed = {fixed, 0};
        std::memset(buffer, 0x5A, length);
        // Kind 1 always answers 49, whatever the length; other kinds answer the length but no more
        // than 6. The buffer is filled over its full length in either case.
        return kind == 1 ? 49 : static_cast<HRESULT>(std::min<uint32_t>(length, 6));
    }
    HRESULT WriteGigeId(NetCamera&, uint32_t kind, const void*, uint32_t length, uint32_t first,
                        uint32_t second) override {
        // The arguments are kept for the test to check, the data itself is ignored, and the full
        // length is reported as written.
        lastKind = static_cast<int32_t>(kind);
        lastFixed = {first, second};
        return static_cast<HRESULT>(length);
    }
    std::unique_ptr<BaseImpl> BuildCamera(std::shared_ptr<NetCamera> camera,
                                          std::unique_ptr<Implcfg> cfg,
                                          uint32_t frameBytes) override {
        lastFrameBytes = frameBytes;
        // Read before cfg is moved into the camera object.
        lastParamsGod = cfg->god;
        auto object =
            std::make_unique<TestNetworkCamera>(std::move(camera), std::move(cfg), frameBytes);
        // The count is kept in the engine, so it outlives the camera, and the engine must outlive
        // the device in turn.
        object->device.closes = &closes;
        // Only borrowed: the caller owns the object, and the pointer is stale once the camera is
        // destroyed.
        built = object.get();
        return object;
    }

    std::vector<std::shared_ptr<FakeNetCamera>> cameras;
    std::vector<std::string> lookups;
    int32_t lastKind = -1;
    std::pair<uint32_t, uint32_t> lastFixed{0, 0};
    uint32_t lastFrameBytes = 0;
    bool lastParamsGod = false;
    TestNetworkCamera* built = nullptr;
    int closes = 0;
};

inline size_t CountKind(const usbsim::Device& device, usbsim::JournalKind kind) {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const usbsim::JournalEntry& e : device.Journal()) n += e.kind == kind;
    return n;
}

// ---- Fixture ----

// Model flags of an ordinary camera row of the tests.
constexpr uint64_t kCameraFlags = MF_SENSOR0 | MF_RAW8_DEFAULT;

class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        // The private flags are global, so they are saved here and put back in TearDown, whatever
        // the test does to them.
        savedFlags_ = PrivateFlags();
        // The library gets a pointer to this fixture's member, so TearDown must uninstall it
        // before the fixture goes away.
        InstallModelCatalog(&catalog);
        LastFactoryCall() = FactoryCall{};
        NextPixelFormats().clear();
        // Starts from zero, so a camera left open by one test does not fail the ones after it.
        TestCamera::Live() = 0;
    }
    // A derived fixture closes its cameras before calling this, or the check at the end fails.
    void TearDown() override {
        SetRunningNetworkEngine(nullptr);
        InstallModelCatalog(nullptr);
        g_privateFlags = savedFlags_;
        usbsim::Reset();
        EXPECT_EQ(TestCamera::Live(), 0) << "a camera object was not closed";
    }

    static usbsim::PlugSpec Spec(uint8_t bus, uint8_t address, uint16_t productId) {
        usbsim::PlugSpec spec;
        spec.bus = bus;
        spec.address = address;
        spec.productId = productId;
        return spec;
    }
    static std::string IdOf(const usbsim::PlugSpec& spec) {
        char id[64];
        // All four numbers are decimal: bus 1, address 5 and product id 0x1234 give an id that
        // begins with "zx-1-5-" and ends in "-4660".
        std::snprintf(id, sizeof id, "zx-%u-%u-%u-%u", spec.bus, spec.address, spec.vendorId,
                      spec.productId);
        return id;
    }

    FakeCatalog catalog;

  private:
    uint32_t savedFlags_ = 0;
};

}  // namespace vandrel::test
