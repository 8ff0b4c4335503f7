// The device class tree: the defaults of every device operation, the region
// write with its level-range bracket and event, the alignment, the bridge
// class's legacy stream control and the Sony-sensor cooler operations.
#include <functional>
#include <memory>
#include <vector>

#include "usb/c2630.h"
#include "usb/ccmos.h"
#include "usb/csony.h"
#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using usbsim::RegisterSpace;
using usbsim::RegisterWrite;

// A device that supplies only what the root leaves without a body.
class RootOnly : public Cam {
  public:
    // The model is kept by pointer, not copied: a test changes its flags after construction and
    // the device sees the change. The model must therefore outlive the device.
    explicit RootOnly(const OrvixcamModelInfo* model) : Cam(nullptr, model, nullptr) {}
    bool IsOpen() const override { return false; }
    void GetLinkStats(LinkStats& out) const override { out = {}; }
    HRESULT ResetDevice() override { return S_OK; }
    HRESULT IspEn(uint8_t) override { return S_OK; }
    uint32_t ReadDefect(uint8_t*) override { return 0; }
    DeviceRect AlignRoi(const DeviceRect& r) const override { return r; }
    HRESULT SetLedState(uint8_t, uint8_t, uint16_t) override { return S_OK; }
    HRESULT ReadEEPROM(uint16_t, void*, uint32_t) override { return 0; }
    HRESULT WriteEEPROM(uint16_t, const void*, uint32_t) override { return 0; }
    HRESULT GetDeviceValue() override { return 0; }
    uint16_t QueryRevision() const override { return 0; }
    HRESULT GetFwVersion(char*) override { return S_OK; }
    HRESULT GetHwVersion(char*) override { return S_OK; }
    HRESULT IspSetWB(const int32_t*) override { return S_OK; }
    void IspSetBB(const uint16_t*) override {}
    HRESULT IspSetMatrix(const double*) override { return S_OK; }
    HRESULT IspSetAWBRect(uint16_t, uint16_t, uint16_t, uint16_t) override { return S_OK; }
    HRESULT IspSetAERect(uint16_t, uint16_t, uint16_t, uint16_t) override { return S_OK; }
    void IspSetABBRect(uint16_t, uint16_t, uint16_t, uint16_t) override {}
    HRESULT IspSetGamma(const uint16_t*, uint32_t) override { return S_OK; }
    bool IsNewIsp() const override { return false; }
    HRESULT Pause(uint8_t) override { return S_OK; }
    HRESULT DdrFlush() override { return S_OK; }
    HRESULT bSetDdrRealtime(uint8_t) override { return S_OK; }
    HRESULT SetSequencerNumber(uint16_t) override { return S_OK; }
    HRESULT GetHwEvent(uint16_t) override { return 0; }
    HRESULT SetHwEvent(uint16_t, uint8_t) override { return S_OK; }
    HRESULT SetTestPattern(uint16_t) override { return S_OK; }
    HRESULT bEnableLevelRange(uint8_t) override { return S_OK; }
    HRESULT bWriteLevelRange(int16_t, const DeviceRect*, const uint16_t*,
                             const uint16_t*) override {
        return S_OK;
    }
};

// One operation and the answer it gives when no class overrides it. The int64_t holds negative
// HRESULTs, counts and flags alike, so one comparison serves every row. A row marked
// transportHasItsOwn is checked on the root device alone, because CUsb would answer it with a real
// transfer or a check of its own.
struct DefaultCase {
    const char* name;
    std::function<int64_t(Cam&)> call;
    int64_t expected;
    bool transportHasItsOwn;  // CUsb supplies a body of its own
};

// Adapts a call that returns nothing to the table's signature. The constant 0 means such a row
// proves only that the default can be called and comes back.
template <class F>
std::function<int64_t(Cam&)> Void(F f) {
    return [f](Cam& c) {
        f(c);
        return int64_t{0};
    };
}

// The table is built on first use and then shared by reference, so the loop and the size check in
// the test look at the same rows.
const std::vector<DefaultCase>& DefaultCases() {
    // Static storage lets the capture-free lambdas below name these two objects; as plain locals
    // they would need a capture and would be gone once this function returned.
    static const OrvixcamSelfTriggerSettings trigger{};
    static const OrvixcamVendorCommand vendor{};
    // Operations mostly answer E_NOTIMPL and capability queries 0. The exceptions deserve care
    // when a row is added: SetStreaming, StartCapture, GetGrabRetries and GetPreciseFrameRateMin
    // answer 1, and GetLevelRangeAlign answers 4. A new virtual operation needs a row here, with
    // the flag set to true if CUsb overrides it.
    static const std::vector<DefaultCase> cases = {
        {"open", [](Cam& c) { return c.open(); }, E_NOTIMPL, false},
        {"close", Void([](Cam& c) { c.close(); }), 0, false},
        {"SetStreaming", [](Cam& c) { return c.SetStreaming(1); }, 1, false},
        {"SetExpoTimeInternal", [](Cam& c) { return c.SetExpoTimeInternal(1000); }, E_NOTIMPL,
         false},
        {"SetExpoAGainInternal", [](Cam& c) { return c.SetExpoAGainInternal(100); }, E_NOTIMPL,
         false},
        {"SetExpoBothInternal", [](Cam& c) { return c.SetExpoBothInternal(1000, 100); }, E_NOTIMPL,
         false},
        {"SetSpeedInternal", [](Cam& c) { return c.SetSpeedInternal(1); }, E_NOTIMPL, false},
        {"StartCapture", [](Cam& c) { return c.StartCapture(); }, 1, false},
        {"GetGrabRetries", [](Cam& c) { return c.GetGrabRetries(); }, 1, false},
        {"SetBitDepthInternal", Void([](Cam& c) { c.SetBitDepthInternal(1); }), 0, false},
        {"ReservedA", Void([](Cam& c) { c.ReservedA(); }), 0, false},
        {"ApplyTriggerMode", Void([](Cam& c) { c.ApplyTriggerMode(0); }), 0, false},
        {"TriggerInternal", [](Cam& c) { return c.TriggerInternal(1); }, E_NOTIMPL, false},
        {"ReservedB", [](Cam& c) { return c.ReservedB(); }, E_NOTIMPL, false},
        {"FlashOp", [](Cam& c) { return c.FlashOp(1, 0, nullptr, 0); }, E_NOTIMPL, false},
        {"GetProductionDate",
         [](Cam& c) {
             // The buffer stays uninitialised because only the return code is compared; the same
             // goes for the other text rows.
             char t[32];
             return c.GetProductionDate(t, sizeof t);
         },
         E_NOTIMPL, false},
        {"GetFpgaVersionText",
         [](Cam& c) {
             char t[32];
             return c.GetFpgaVersionText(t, sizeof t);
         },
         E_NOTIMPL, false},
        {"SetBinSkipInternal", Void([](Cam& c) { c.SetBinSkipInternal(1); }), 0, false},
        {"bSetHeat", [](Cam& c) { return c.bSetHeat(1); }, E_NOTIMPL, false},
        {"bSetTec", [](Cam& c) { return c.bSetTec(1); }, E_NOTIMPL, false},
        {"bSetTecTarget", [](Cam& c) { return c.bSetTecTarget(-100); }, E_NOTIMPL, false},
        {"bSetFan", [](Cam& c) { return c.bSetFan(1); }, E_NOTIMPL, false},
        {"SetConversionGain", [](Cam& c) { return c.SetConversionGain(1); }, E_NOTIMPL, false},
        {"SetBlackLevelInternal", [](Cam& c) { return c.SetBlackLevelInternal(5); }, E_NOTIMPL,
         false},
        {"bGetTemperature",
         [](Cam& c) {
             int16_t t = 0;
             return c.bGetTemperature(&t);
         },
         E_NOTIMPL, false},
        {"ApplyLowNoise", [](Cam& c) { return c.ApplyLowNoise(); }, E_NOTIMPL, false},
        {"ApplyHighFullwell", [](Cam& c) { return c.ApplyHighFullwell(); }, E_NOTIMPL, false},
        {"GetPreciseFrameRateMax", [](Cam& c) { return c.GetPreciseFrameRateMax(); }, 0, false},
        {"GetPreciseFrameRateMin", [](Cam& c) { return c.GetPreciseFrameRateMin(); }, 1, false},
        {"SetPreciseFrameRate", [](Cam& c) { return c.SetPreciseFrameRate(100); }, E_NOTIMPL,
         false},
        {"SetBandwidth", [](Cam& c) { return c.SetBandwidth(50, 1); }, E_NOTIMPL, false},
        {"QueryDeviceA", [](Cam& c) { return c.QueryDeviceA(); }, 0, false},
        {"HasHwSharpening", [](Cam& c) { return c.HasHwSharpening(); }, 0, false},
        {"SetSharpening", [](Cam& c) { return c.SetSharpening(100, 2, 0); }, E_NOTIMPL, false},
        {"HasDenoise", [](Cam& c) { return c.HasDenoise(); }, 0, false},
        {"SetDenoiseInternal", [](Cam& c) { return c.SetDenoiseInternal(1); }, E_NOTIMPL, false},
        {"HasReload", [](Cam& c) { return c.HasReload(); }, 0, false},
        {"Reload", [](Cam& c) { return c.Reload(); }, E_NOTIMPL, true},
        {"HasSequencer", [](Cam& c) { return c.HasSequencer(); }, 0, false},
        {"QueryDeviceFlag", [](Cam& c) { return c.QueryDeviceFlag(); }, 0, false},
        {"QueryHwPercent", [](Cam& c) { return c.QueryHwPercent(); }, 0, false},
        {"SetHwPercent", [](Cam& c) { return c.SetHwPercent(50); }, E_NOTIMPL, false},
        {"HasAntiShutter", [](Cam& c) { return c.HasAntiShutter(); }, 0, false},
        {"SetAntiShutter", [](Cam& c) { return c.SetAntiShutter(1); }, E_NOTIMPL, false},
        {"HasDelays", [](Cam& c) { return c.HasDelays(); }, 0, false},
        {"SetExpoPostDelay", [](Cam& c) { return c.SetExpoPostDelay(5); }, E_NOTIMPL, false},
        {"SetExpoPreDelay", [](Cam& c) { return c.SetExpoPreDelay(5); }, E_NOTIMPL, false},
        {"SetLinePostDelay", [](Cam& c) { return c.SetLinePostDelay(5); }, E_NOTIMPL, false},
        {"SetLinePreDelay", [](Cam& c) { return c.SetLinePreDelay(5); }, E_NOTIMPL, false},
        {"GetExtraInfo",
         [](Cam& c) {
             // Starts with five words so that the expected size of 0 proves that the default
             // empties the vector, not merely that it adds nothing.
             std::vector<uint32_t> words(5, 7);
             c.GetExtraInfo(words);
             return static_cast<int64_t>(words.size());
         },
         0, false},
        {"GetNetParam22",
         [](Cam& c) {
             uint32_t v = 0;
             return c.GetNetParam22(&v);
         },
         E_NOTIMPL, false},
        {"SetGlobalResetInternal", [](Cam& c) { return c.SetGlobalResetInternal(1); }, E_NOTIMPL,
         false},
        {"HasGlobalReset", [](Cam& c) { return c.HasGlobalReset(); }, 0, false},
        {"GetSequencerOn",
         [](Cam& c) {
             uint8_t on = 0;
             return c.GetSequencerOn(&on);
         },
         E_NOTIMPL, true},
        {"SetSequencerOn", [](Cam& c) { return c.SetSequencerOn(1); }, E_NOTIMPL, false},
        {"SetSequencerExpoTime", [](Cam& c) { return c.SetSequencerExpoTime(1, 1000); }, E_NOTIMPL,
         false},
        {"SetSequencerExpoGain", [](Cam& c) { return c.SetSequencerExpoGain(1, 100); }, E_NOTIMPL,
         false},
        {"GetHeartbeat",
         [](Cam& c) {
             uint16_t ms = 0;
             return c.GetHeartbeat(&ms);
         },
         E_NOTIMPL, true},
        {"SetHeartbeat", [](Cam& c) { return c.SetHeartbeat(500); }, E_NOTIMPL, true},
        {"CalcLevelRangeExtra",
         [](Cam& c) {
             // Both words go in non-zero and come back as 3 * 10 + 4 = 34, which shows the default
             // leaves each one in place. Cleared words would give 0, and swapped ones 43.
             uint32_t out[2] = {3, 4};
             c.CalcLevelRangeExtra({}, out, 640);
             return int64_t{out[0] * 10 + out[1]};
         },
         34, false},
        {"GetLevelRangeAlign", [](Cam& c) { return c.GetLevelRangeAlign(); }, 4, false},
        {"GetNetParam1024",
         [](Cam& c) {
             uint32_t v = 0;
             return c.GetNetParam1024(&v);
         },
         E_NOTIMPL, false},
        {"GetNetParam1025",
         [](Cam& c) {
             uint32_t v = 0;
             return c.GetNetParam1025(&v);
         },
         E_NOTIMPL, false},
        {"bGetTecVoltage", [](Cam& c) { return c.bGetTecVoltage(); }, E_NOTIMPL, false},
        {"SetTecVoltageMax", [](Cam& c) { return c.SetTecVoltageMax(61); }, E_NOTIMPL, false},
        {"SetLightSourceInternal", [](Cam& c) { return c.SetLightSourceInternal(10); }, E_NOTIMPL,
         false},
        {"WriteName", [](Cam& c) { return c.WriteName("x"); }, E_NOTIMPL, true},
        {"ReadName",
         [](Cam& c) {
             char name[64];
             return c.ReadName(name);
         },
         E_NOTIMPL, true},
        {"FeedPipe", [](Cam& c) { return c.FeedPipe(2); }, E_NOTIMPL, true},
        {"ReadPipe",
         [](Cam& c) {
             uint8_t b[4];
             return c.ReadPipe(2, b, sizeof b, nullptr);
         },
         E_NOTIMPL, true},
        {"WritePipe",
         [](Cam& c) {
             const uint8_t b[4] = {};
             return c.WritePipe(2, b, sizeof b);
         },
         E_NOTIMPL, true},
        {"WriteUart",
         [](Cam& c) {
             const uint8_t b[4] = {};
             return c.WriteUart(b, sizeof b);
         },
         E_NOTIMPL, true},
        {"ReadUart",
         [](Cam& c) {
             uint8_t b[4];
             return c.ReadUart(b, sizeof b);
         },
         E_NOTIMPL, true},
        {"ST4PlusGuide", [](Cam& c) { return c.ST4PlusGuide(1, 100); }, E_NOTIMPL, true},
        {"ST4PlusGuideState", [](Cam& c) { return c.ST4PlusGuideState(); }, 0, true},
        {"SetFocusPos", [](Cam& c) { return c.SetFocusPos(10); }, E_NOTIMPL, false},
        {"GetFocusPos",
         [](Cam& c) {
             int32_t p = 0;
             return c.GetFocusPos(&p);
         },
         E_NOTIMPL, false},
        {"QueryFocusPos", [](Cam& c) { return c.QueryFocusPos(); }, 0, false},
        {"GetDigitalGain",
         [](Cam& c) {
             uint16_t g = 0;
             return c.GetDigitalGain(&g);
         },
         E_NOTIMPL, false},
        {"SetDigitalGain", [](Cam& c) { return c.SetDigitalGain(2); }, E_NOTIMPL, false},
        {"HasHdr", [](Cam& c) { return c.HasHdr(); }, 0, false},
        {"SetHdrKbInternal", [](Cam& c) { return c.SetHdrKbInternal(1, 2); }, E_NOTIMPL, true},
        {"SetHdrThresholdInternal", [](Cam& c) { return c.SetHdrThresholdInternal(3); }, E_NOTIMPL,
         true},
        {"ReservedD", [](Cam& c) { return c.ReservedD(); }, E_NOTIMPL, false},
        {"GigeWrite", [](Cam& c) { return c.GigeWrite('I', 0, nullptr); }, E_NOTIMPL, false},
        {"GigeRead", [](Cam& c) { return c.GigeRead('I', 0, nullptr); }, E_NOTIMPL, false},
        {"WriteDefect",
         [](Cam& c) {
             const uint8_t b[8] = {};
             return c.WriteDefect(sizeof b, b);
         },
         E_NOTIMPL, true},
        {"ReadDefect (length)",
         [](Cam& c) {
             // This is the overload that takes a length. RootOnly overrides the one with a single
             // pointer, which hides this one in RootOnly's own scope, so the call has to go
             // through Cam.
             uint8_t b[8];
             return c.ReadDefect(sizeof b, b);
         },
         E_NOTIMPL, true},
        {"SetGigeTimeoutMode", [](Cam& c) { return c.SetGigeTimeoutMode(1); }, E_NOTIMPL, false},
        {"IsSequencerLocked", [](Cam& c) { return c.IsSequencerLocked(); }, 0, false},
        {"SetOverclockInternal", [](Cam& c) { return c.SetOverclockInternal(1); }, E_NOTIMPL,
         false},
        {"GetOverclockMax", [](Cam& c) { return c.GetOverclockMax(); }, 0, false},
        {"GetVersionDate",
         [](Cam& c) {
             char t[32];
             return c.GetVersionDate(t, sizeof t);
         },
         E_NOTIMPL, true},
        {"ResetSensor", [](Cam& c) { return c.ResetSensor(); }, E_NOTIMPL, false},
        {"GetDeviceTableByte", [](Cam& c) { return c.GetDeviceTableByte(3); }, 0, false},
        {"GetMotorNumber",
         [](Cam& c) {
             uint32_t n = 0;
             return c.GetMotorNumber(&n);
         },
         E_NOTIMPL, false},
        {"SetMotorPos", [](Cam& c) { return c.SetMotorPos(0, 10); }, E_NOTIMPL, false},
        {"SetSelfTrigger", [](Cam& c) { return c.SetSelfTrigger(trigger); }, E_NOTIMPL, false},
        {"SetXY", [](Cam& c) { return c.SetXY(1, 2); }, E_NOTIMPL, false},
        {"ResetDefect", [](Cam& c) { return c.ResetDefect(); }, E_NOTIMPL, false},
        {"HasLowPower", [](Cam& c) { return c.HasLowPower(); }, 0, false},
        {"SetLowPowerInternal", [](Cam& c) { return c.SetLowPowerInternal(1); }, E_NOTIMPL, false},
        {"PutCtrlReg", [](Cam& c) { return c.PutCtrlReg(0x100, 1); }, E_NOTIMPL, true},
        {"GetCtrlReg",
         [](Cam& c) {
             uint16_t v = 0;
             return c.GetCtrlReg(0x100, &v);
         },
         E_NOTIMPL, true},
        {"HasHwDefect", [](Cam& c) { return c.HasHwDefect(); }, 0, false},
        {"SetHwDefect", [](Cam& c) { return c.SetHwDefect(1); }, E_NOTIMPL, false},
        {"GigeVendor", [](Cam& c) { return c.GigeVendor(vendor, 0); }, E_NOTIMPL, false},
        {"HasReadoutMode", [](Cam& c) { return c.HasReadoutMode(); }, 0, false},
        {"SetReadoutModeInternal", [](Cam& c) { return c.SetReadoutModeInternal(1); }, E_NOTIMPL,
         false},
    };
    return cases;
}

// Adds nothing to the base fixture; it exists to give these tests a suite of their own. They build
// devices directly and do not open them on a camera.
class DeviceTree : public test::UsbTest {};

// A device class that overrides nothing answers every default: the root's
// through the root, and the same through the USB classes where the transport
// keeps the root's default.
TEST_F(DeviceTree, EveryOperationAnswersItsDefault) {
    OrvixcamModelInfo model{};
    // No capability flag is set, so the capability rows see a model that offers none of them.
    // MF_HW_DEFECT is added only after the loop, since the table expects HasHwDefect to answer 0.
    model.flag = MF_SENSOR0;
    RootOnly root(&model);
    // Built with a null first argument and with no camera plugged in this test, so the answers
    // have to come from the class defaults and not from a transfer.
    CCmos cmos(nullptr, 0x10000, 1, &model, nullptr, "zx-1-1-1351-4097", 4, 0);
    C2630 bridge(nullptr, 0x80000, 1, &model, nullptr, "zx-1-1-1351-4097", 14, 1);
    CSonyCmos sony(nullptr, 0x40000, 1, &model, nullptr, "zx-1-1-1351-4097", 4, 0);
    for (const DefaultCase& c : DefaultCases()) {
        SCOPED_TRACE(c.name);
        // The root is checked against every row, including those the USB classes skip below.
        EXPECT_EQ(c.call(root), c.expected);
        if (c.transportHasItsOwn) continue;
        EXPECT_EQ(c.call(cmos), c.expected);
        EXPECT_EQ(c.call(bridge), c.expected);
        // A std::string compares the characters; comparing the const char pointers with the
        // literals would compare addresses.
        const std::string name = c.name;
        if (name == "bSetFan" || name == "bGetTecVoltage") continue;  // the Sony class's own
        EXPECT_EQ(c.call(sony), c.expected);
    }
    // Guards against rows being dropped from the table unnoticed, which would make the loop pass
    // while checking less.
    EXPECT_GE(DefaultCases().size(), 100u);

    // All four devices share this model by pointer, so the new flag reaches the existing objects
    // without building them again.
    model.flag |= MF_HW_DEFECT;
    EXPECT_TRUE(root.HasHwDefect()) << "the defect capability follows the model flag";
    EXPECT_TRUE(cmos.HasHwDefect());
}

TEST_F(DeviceTree, TransportAdditionsAndTheirDefaults) {
    OrvixcamModelInfo model{};
    CCmos cmos(nullptr, 0x10000, 1, &model, nullptr, "", 4, 0);
    EXPECT_EQ(cmos.QueryVariant(), 0);
    uint16_t version = 7;
    EXPECT_EQ(cmos.GetFpgaVersion(&version), E_NOTIMPL);
    EXPECT_EQ(cmos.ReservedF(), E_NOTIMPL);
    // The request codes come from virtual getters, so a device class can use others. The 0x0B for
    // register writes is the code the frame memory flush test finds around its flush request.
    EXPECT_EQ(cmos.GetEepromWriteReq(), 0xEE);
    EXPECT_EQ(cmos.GetEepromReadReq(), 0xEF);
    EXPECT_EQ(cmos.GetReadRegReq(), 0x0A);
    EXPECT_EQ(cmos.GetWriteRegReq(), 0x0B);
    LinkStats stats;
    // A non-zero start value makes sure that GetLinkStats really overwrites the counter instead of
    // leaving the caller's structure alone.
    stats.netBytes = 9;
    cmos.GetLinkStats(stats);
    EXPECT_EQ(stats.netBytes, 0u);
    EXPECT_EQ(stats.resyncs, 0u);
    EXPECT_FALSE(cmos.IsOpen());
    // Before any attempt to open, the stored result is already a failure, so a device that was
    // never opened cannot be mistaken for one that opened well.
    EXPECT_EQ(cmos.OpenResult(), E_UNEXPECTED);
    EXPECT_EQ(cmos.Binning(), 1);
}

TEST_F(DeviceTree, AlignRoiRoundsOutwardToEvenValuesOnlyWithHardwareRoi) {
    OrvixcamModelInfo model{};
    model.flag = MF_HW_ROI;
    CCmos cmos(nullptr, 0x10000, 1, &model, nullptr, "", 4, 0);
    // Left and top go down from 1 to 0, right and bottom go up from 5 to 6, so the aligned
    // rectangle still contains the requested one. Edges that are already even, as in the next
    // case, stay put.
    EXPECT_EQ(cmos.AlignRoi({1, 1, 5, 5}), (DeviceRect{0, 0, 6, 6}));
    EXPECT_EQ(cmos.AlignRoi({2, 4, 6, 8}), (DeviceRect{2, 4, 6, 8}));
    model.flag = 0;
    // Without the hardware region flag the answer is an empty rectangle, not the unaligned input.
    // The flag is read at each call, which is why clearing it on the shared model is enough.
    EXPECT_EQ(cmos.AlignRoi({1, 1, 5, 5}), DeviceRect{});
}

// Records the region writes it is handed.
template <class Base>
class RegionDevice : public Base {
  public:
    using Base::Base;
    // Stands in for the model's window write. The rectangle is recorded and the marker written
    // even when the preset result is a failure, so a test can tell a failed write from one that
    // was not attempted.
    HRESULT SetRoiInternal(const DeviceRect& rect) override {
        writes.push_back(rect);
        // Marks the moment in the journal.
        this->WriteCtrlReg(0x7777, static_cast<uint16_t>(rect.right));
        return result;
    }
    HRESULT SetRoiNInternal(const DeviceRect* list, uint32_t count, const DeviceRect&) override {
        listCount = count;
        // The list may be empty, and then there is no first rectangle to take the marker value
        // from. The explicit this is needed because the base class depends on the template
        // parameter.
        if (count) this->WriteCtrlReg(0x7778, static_cast<uint16_t>(list[0].right));
        return result;
    }
    std::vector<DeviceRect> writes;
    uint32_t listCount = 0;
    HRESULT result = S_OK;  // what the window write answers
};

class RegionWrite : public test::UsbTest {
  protected:
    // Opens a device of the requested class on a matching simulated camera. The flags go into the
    // shared model before the open, and the opening traffic is cleared from the journal so that
    // Sequence sees only what the test causes. A second call in one test reuses both model and
    // cam, so the earlier device has to be released first.
    template <class D>
    std::unique_ptr<D> Open(uint64_t flags, uint8_t bridge = 0) {
        model.flag = flags;
        // One preview size of 640 by 480, the size the tests later pass to ApplyRoi.
        model.preview = 1;
        model.res[0] = {640, 480};
        // The second argument is 4 for the plain class and 5 for the bridge, the same 5 that
        // BridgeLegacy uses.
        auto spec = test::Spec(1, static_cast<uint8_t>(4 + bridge), 0x1001);
        cam = usbsim::Plug(spec);
        // Set between plugging and opening, so the bridge's opening already meets the configured
        // length.
        if (bridge) cam.Access([](usbsim::CameraCore& core) { core.Config().selfCheckLength = 4; });
        test::DeviceShape shape;
        shape.model = &model;
        shape.bridge = bridge;
        auto device = test::OpenDevice<D>(spec, shape);
        cam.ClearJournal();
        return device;
    }
    // The marked region writes and the level-range block writes, in order.
    std::vector<uint16_t> Sequence() const {
        std::vector<uint16_t> out;
        // Zero stands for no block seen yet, which relies on journal sequence numbers starting
        // above it.
        uint64_t lastSeq = 0;
        for (const RegisterWrite& w : cam.RegisterWrites()) {
            // A block write yields several register writes with one sequence number. Without this
            // skip the level-range entries would repeat once per register and the expected
            // sequences would not match.
            if (w.seq == lastSeq) continue;  // one block, one entry
            lastSeq = w.seq;
            // Writes that are neither a marker nor part of a pair block are left out, so unrelated
            // register traffic does not disturb the order being checked.
            if (w.reg == 0x7777 || w.reg == 0x7778)
                out.push_back(w.reg);
            else if (w.request == proto::kReqPairBlock)
                out.push_back(0xDA);
        }
        return out;
    }

    // A member of the fixture, so it outlives the devices, which the tests hold as locals and
    // which read it through a pointer.
    OrvixcamModelInfo model{};
    usbsim::Device cam;
};

TEST_F(RegionWrite, PostsEventElevenAfterTheModelsWindowWrite) {
    auto device = Open<RegionDevice<CCmos>>(MF_HW_ROI);
    ASSERT_TRUE(device);
    std::vector<uint32_t> events;
    // This write still has to reach the window, hence two recorded writes below but only one
    // event.
    device->bWriteRoi({0, 0, 320, 240});  // no sink: nothing to call
    device->SetEventSink([&](uint32_t code) { events.push_back(code); });
    device->bWriteRoi({8, 8, 328, 248});
    ASSERT_EQ(device->writes.size(), 2u);
    EXPECT_EQ(device->writes[1], (DeviceRect{8, 8, 328, 248}));
    EXPECT_EQ(events, std::vector<uint32_t>{kEventRoiRewritten});
    // Two markers and no pair blocks: without MF_HW_LEVELRANGE there is nothing to switch off and
    // on around the window write.
    EXPECT_EQ(Sequence(), (std::vector<uint16_t>{0x7777, 0x7777})) << "no level-range traffic";

    const DeviceRect list[2] = {{0, 0, 64, 64}, {64, 64, 128, 128}};
    device->bWriteRoi(list, 2, {0, 0, 128, 128});
    EXPECT_EQ(device->listCount, 2u);
    // The event is posted once per call, not once per rectangle: two rectangles raise the count
    // from 1 to 2.
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back(), kEventRoiRewritten);
}

TEST_F(RegionWrite, HardwareLevelRangePausesAroundTheWindowWrite) {
    auto device = Open<RegionDevice<CCmos>>(MF_HW_ROI | MF_HW_LEVELRANGE);
    ASSERT_TRUE(device);
    int events = 0;
    device->SetEventSink([&](uint32_t) { ++events; });
    device->bWriteRoi({0, 0, 320, 240});
    // Disable, window, level-range block, enable.
    EXPECT_EQ(Sequence(), (std::vector<uint16_t>{0xDA, 0x7777, 0xDA, 0xDA}));
    // Clears the first sequence so that the list form is compared on its own.
    cam.ClearJournal();
    const DeviceRect list[1] = {{0, 0, 64, 64}};
    device->bWriteRoi(list, 1, {0, 0, 64, 64});
    // The list form gets the same bracket as the single rectangle; only the marker differs. If the
    // enable came before the window write, the second and last entries would trade places.
    EXPECT_EQ(Sequence(), (std::vector<uint16_t>{0xDA, 0x7778, 0xDA, 0xDA}));
    // One event for each of the two calls, although each call sends three level-range blocks.
    EXPECT_EQ(events, 2);
}

TEST_F(RegionWrite, ApplyRoiWritesAlwaysButOnTheBridgeOnlyANewSize) {
    auto cmos = Open<RegionDevice<CCmos>>(MF_HW_ROI);
    ASSERT_TRUE(cmos);
    cmos->SetRegionRect({0, 0, 640, 480});
    cmos->SetTransferRect({0, 0, 640, 480});
    cmos->SetPendingRegion(true);
    // The region and transfer rectangles equal the full 640 by 480 here, so nothing has changed in
    // size, and the plain class writes all the same.
    EXPECT_EQ(cmos->ApplyRoi(640, 480), S_OK);
    EXPECT_EQ(cmos->writes.size(), 1u);
    EXPECT_FALSE(cmos->PendingRegion());
    // The plain device goes away before Open rewrites the shared model and replaces the camera.
    cmos.reset();

    auto bridge = Open<RegionDevice<C2630>>(MF_HW_ROI, 1);
    ASSERT_TRUE(bridge);
    bridge->SetRegionRect({0, 0, 640, 480});
    bridge->SetTransferRect({0, 0, 640, 480});
    bridge->SetPendingRegion(true);
    // Same rectangles as above, but the bridge answers S_FALSE, which counts as success and tells
    // the caller that nothing was written.
    EXPECT_EQ(bridge->ApplyRoi(640, 480), S_FALSE);
    EXPECT_TRUE(bridge->writes.empty()) << "the bridge already sends that size";
    // The pending mark is cleared even when the write is skipped; left standing, it would call for
    // the same needless work again.
    EXPECT_FALSE(bridge->PendingRegion());
    // The aligned transfer rectangle is written, not the requested one: the
    // frame read asks for the aligned size.
    bridge->SetRegionRect({2, 0, 322, 480});
    // The requested region is 320 wide, from 2 to 322, while the aligned transfer is 328 wide. The
    // differing widths let the recorded rectangle show which of the two was used.
    bridge->SetTransferRect({0, 0, 328, 480});
    EXPECT_EQ(bridge->ApplyRoi(640, 480), S_OK);
    ASSERT_EQ(bridge->writes.size(), 1u);
    EXPECT_EQ(bridge->writes[0], (DeviceRect{0, 0, 328, 480}));
}

TEST_F(RegionWrite, AFailedWindowWriteIsReturnedAndPostsNoRewriteEvent) {
    auto device = Open<RegionDevice<C2630>>(MF_HW_ROI, 1);
    ASSERT_TRUE(device);
    std::vector<uint32_t> events;
    device->SetEventSink([&](uint32_t code) { events.push_back(code); });
    // Every window write from here on fails after it has been recorded and marked.
    device->result = VANDRELCAM_E_GEN_FAILURE;
    EXPECT_EQ(device->bWriteRoi({0, 0, 320, 240}), VANDRELCAM_E_GEN_FAILURE);
    const DeviceRect list[1] = {{0, 0, 64, 64}};
    // The list form passes its failure on in the same way, so a caller can rely on the return code
    // of either form.
    EXPECT_EQ(device->bWriteRoi(list, 1, {0, 0, 64, 64}), VANDRELCAM_E_GEN_FAILURE);
    EXPECT_TRUE(events.empty()) << "the region was not rewritten";

    // After a still the write runs on the pipeline thread: its failure
    // reaches the host as a stream error.
    device->SetTransferRect({0, 0, 320, 240});
    // The direct calls above only returned the failure. ApplyRoi returns it too and also posts an
    // error event.
    EXPECT_EQ(device->ApplyRoi(640, 480), VANDRELCAM_E_GEN_FAILURE);
    // Exactly one event: the error takes the place of the rewrite event and does not come on top
    // of it.
    EXPECT_EQ(events, std::vector<uint32_t>{VANDRELCAM_EVENT_ERROR});

    // A failure leaves nothing behind; the next successful write on the same device posts its
    // event again.
    device->result = S_OK;
    EXPECT_EQ(device->bWriteRoi({0, 0, 320, 240}), S_OK);
    EXPECT_EQ(events.back(), kEventRoiRewritten);
}

// Runs the bridge class's legacy start and stop on a camera whose revision the test picks, because
// the revision decides whether a stop is polled for or not. The tests judge the outcome by the
// return code and by how many requests of each kind were journalled.
class BridgeLegacy : public test::UsbTest {
  protected:
    std::unique_ptr<C2630> Open(uint16_t revision) {
        auto spec = test::Spec(1, 5, 0x1001, revision);
        cam = usbsim::Plug(spec);
        cam.Access([](usbsim::CameraCore& core) { core.Config().selfCheckLength = 4; });
        test::DeviceShape shape;
        shape.bridge = 1;
        auto device = test::OpenDevice<C2630>(spec, shape);
        cam.ClearJournal();
        return device;
    }
    // Counts since the journal was last cleared, so the numbers add up over several calls within a
    // test.
    size_t Count(uint8_t request) const { return cam.Requests(request).size(); }
    usbsim::Device cam;
};

TEST_F(BridgeLegacy, ModesZeroAndOneSendNothing) {
    auto device = Open(0x0100);
    ASSERT_TRUE(device);
    // S_FALSE marks a mode with nothing to do. The empty journal below covers both calls, and the
    // first traffic comes with mode 2.
    EXPECT_EQ(device->bLegacyInit(1), S_FALSE);
    EXPECT_EQ(device->bLegacyInit(0), S_FALSE);
    EXPECT_TRUE(cam.Journal().empty());
    EXPECT_EQ(device->bLegacyInit(2), S_OK);
    EXPECT_EQ(Count(proto::kReqLegacyStream), 1u);
    // Mode 2 starts the stream without asking about a bulk stop, unlike mode 4 in the next test.
    EXPECT_EQ(Count(proto::kReqBulkStop), 0u);
}

TEST_F(BridgeLegacy, StoppingPollsTheBulkStopAnswerAtMostAHundredTimes) {
    auto device = Open(0x0100);
    ASSERT_TRUE(device);
    // Not streaming: the first poll says stopped.
    EXPECT_EQ(device->bLegacyInit(4), S_OK);
    EXPECT_EQ(Count(proto::kReqBulkStop), 1u);
    // The answer is a flag and not an HRESULT: 1 when the camera reported the stop, 0 when the
    // polling ran out.
    EXPECT_EQ(device->bLegacyFini(), 1);
    // The journal was not cleared in between, so 2 means one poll from mode 4 and one from
    // bLegacyFini.
    EXPECT_EQ(Count(proto::kReqBulkStop), 2u);

    // A camera that never reports the stop: the poll gives up.
    cam.ClearJournal();
    ASSERT_EQ(device->bLegacyInit(3), S_OK);  // streams now
    // The fault is set only after the stream has started, and it spoils the answers to the bulk
    // stop request alone.
    cam.Inject({usbsim::ControlFault::kShortReply, proto::kReqBulkStop, 0, -1, 0});
    EXPECT_EQ(device->bLegacyFini(), 0);
    // The journal was cleared before mode 3 started, and the total equals the limit exactly, so
    // every poll belongs to bLegacyFini and the start itself sent none. Using the class constant
    // keeps the test in step with a changed limit.
    EXPECT_EQ(Count(proto::kReqBulkStop), static_cast<size_t>(C2630::kBulkStopPolls));
}

TEST_F(BridgeLegacy, OldBridgesPauseInsteadOfPolling) {
    // Revision 1 selects the path without polls, while 0x0100 in the tests above selects polling.
    auto device = Open(1);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->bLegacyInit(4), S_OK);
    // On this path the result is S_OK, which is 0, with no poll behind it; the count below
    // confirms that the camera was not asked.
    EXPECT_EQ(device->bLegacyFini(), S_OK);
    EXPECT_EQ(Count(proto::kReqBulkStop), 0u);
}

// The cooler's voltage converter: 61 at the new register, 58 at the old one.
class VoltageProfile : public usbsim::CameraProfile {
  public:
    // Answers the two voltage registers itself and returns false for everything else, including
    // the same addresses in another register space. The two values differ so that a test can tell
    // from the result alone which register was read.
    bool ReadRegister(const usbsim::CameraCore&, RegisterSpace space, uint16_t reg,
                      uint16_t& value) const override {
        if (space != RegisterSpace::kControl || (reg != 0x4600 && reg != 0x7200)) return false;
        value = reg == 0x4600 ? 61 : 58;
        return true;
    }
};

class SonyCooler : public test::UsbTest {
  protected:
    // The profile has to be part of the spec before the camera is plugged, and the same spec then
    // opens the device. The revision decides which voltage register the device reads.
    std::unique_ptr<CSonyCmos> Open(uint16_t revision) {
        auto spec = test::Spec(1, 8, 0x1001, revision);
        spec.profile = std::make_shared<VoltageProfile>();
        cam = usbsim::Plug(spec);
        auto device = test::OpenDevice<CSonyCmos>(spec);
        cam.ClearJournal();
        return device;
    }
    // Pairs of register and value in the order sent, since the cooler tests check the order of
    // steps as well as their content.
    std::vector<std::pair<uint16_t, uint16_t>> Writes() const {
        std::vector<std::pair<uint16_t, uint16_t>> out;
        for (const RegisterWrite& w : cam.RegisterWrites()) out.emplace_back(w.reg, w.value);
        return out;
    }
    usbsim::Device cam;
};

TEST_F(SonyCooler, FanOffPowersTheCoolerDownFirst) {
    auto device = Open(0x0100);
    ASSERT_TRUE(device);
    // The cooler must be running first, or there would be nothing for the fan call to power down.
    ASSERT_EQ(device->SetCoolerPower(1), S_OK);
    EXPECT_TRUE(device->CoolerPowered());
    // Drops the writes of the power-up, leaving only those made by switching the fan off.
    cam.ClearJournal();
    EXPECT_EQ(device->bSetFan(0), S_OK);
    EXPECT_FALSE(device->CoolerPowered());
    using W = std::vector<std::pair<uint16_t, uint16_t>>;
    // The comparison is strict about order and count, so moving the fan write ahead of the
    // cooler's power-down would fail here.
    EXPECT_EQ(Writes(), (W{{0x2700, 0}, {0xE000, 0}, {0xF000, 0}}));
    cam.ClearJournal();
    EXPECT_EQ(device->bSetFan(2), S_OK);
    // With the fan kept on there is no power-down, just one write, and its value is 0 although the
    // argument is 2.
    EXPECT_EQ(Writes(), (W{{0xB000, 0}}));
}

TEST_F(SonyCooler, TecVoltageWakesTheConverterWhenUnpoweredAndFailsWithMinusOne) {
    auto device = Open(0x0100);
    ASSERT_TRUE(device);
    // The cooler has not been powered yet, so this call takes the path that wakes the converter
    // first. The 61 shows that the new register was read.
    EXPECT_EQ(device->bGetTecVoltage(), 61);
    using W = std::vector<std::pair<uint16_t, uint16_t>>;
    // Waking the converter takes two writes of 0 to the very register that is then read. The read
    // itself is no write and so does not appear here.
    EXPECT_EQ(Writes(), (W{{0x4600, 0}, {0x4600, 0}}));
    ASSERT_EQ(device->SetCoolerPower(1), S_OK);
    cam.ClearJournal();
    EXPECT_EQ(device->bGetTecVoltage(), 61);
    EXPECT_TRUE(Writes().empty()) << "a powered cooler answers at once";
    // The stall is set on the register read while the cooler is powered, so the failing step is
    // the voltage read itself and not the waking.
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqReadReg, 0, -1, 0});
    // Failure is a plain -1, so callers should test for a negative value and not expect a
    // particular HRESULT.
    EXPECT_EQ(device->bGetTecVoltage(), -1);
}

TEST_F(SonyCooler, OldFirmwareReadsTheVoltageElsewhere) {
    auto device = Open(0x0004);
    ASSERT_TRUE(device);
    // Powering the cooler first leaves the waking step out, so the result depends only on which
    // register is read.
    ASSERT_EQ(device->SetCoolerPower(1), S_OK);
    // 58 is what the profile holds at 0x7200; a read from the newer register 0x4600 would give 61.
    EXPECT_EQ(device->bGetTecVoltage(), 58);
}

}  // namespace
}  // namespace vandrel
