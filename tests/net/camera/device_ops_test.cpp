// The network device's operations against the simulated camera: which
// parameter each sends with which value, which ones a camera without the
// parameter refuses, the description's answers, the region rule, camera
// memory, flash, the defect table, the raw access and the precise frame rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api/camera/base_impl.h"
#include "net/gimpl.h"
#include "tests/net/camera/network_camera_fixture.h"

namespace nettest {
namespace {

using vandrel::GImpl;

// A camera that describes every parameter the device rows use.
vandrel::GDesc FullDescription() {
    // Starts from the minimal description and only adds to it, so a test that opens with this one
    // and a test that opens with the minimal one differ just in the flags and parameters added
    // here.
    vandrel::GDesc d = netsim::MinimalDescription("NetFull");
    d.flags |= MF_TEC | MF_TEMPERATURE | MF_HEAT | MF_LIGHTSOURCE | MF_EVENT_HARDWARE |
               MF_LOWNOISE | MF_CG;
    // An operation that depends on the description answers E_NOTIMPL when its entry is absent, as
    // ACameraWithoutTheParameterRefuses shows, so a new row in the table below may need its id or
    // its flag added here first.
    const int32_t described[] = {
        18, 20, 21, 22, 23,     25,     26,     27,     32,     33,     38,     54,     55,    56,
        63, 64, 67, 71, 0x101C, 0x101D, 0x101E, 0x101F, 0x2050, 0x2051, 0x2053, 0x2054, 0x206C};
    // The fields are the id, the lower limit, the upper limit and the starting value. The limit of
    // 10 is why overclock 10 passes and 11 is refused below. Not every operation is held to it:
    // sharpening sends 300 and the cooler target -55.
    for (int32_t id : described) d.paras.push_back({id, 0, 10, 1});
    d.paras.push_back({0x1023, -3000, 1000, -2731});  // no reading yet
    return d;
}

// Opens one simulated camera per test and reaches behind the C handle to its device, so that a
// test can call device operations directly and then look in the camera's journal for what arrived.
class NetworkDeviceTest : public NetworkCameraTest {
  protected:
    // Discovers and opens the camera; `device` is the handle's device.
    void OpenCamera(vandrel::GDesc desc, const std::string& suffix = "") {
        Discover(std::move(desc));
        // A fatal failure inside a helper leaves only that helper, so it has to be asked for here.
        // The tests repeat the same check after OpenCamera for the same reason.
        if (HasFatalFailure() || IsSkipped()) return;
        handle = Open(suffix);
        ASSERT_NE(handle, nullptr);
        auto* object = static_cast<vandrel::BaseImpl*>(vandrel::CameraOf(handle));
        // The cast gives null if the handle belongs to some other kind of device, and the
        // assertion then stops the test before the pointer is used.
        device = dynamic_cast<GImpl*>(object->Device());
        ASSERT_NE(device, nullptr);
        ASSERT_GE(device->OpenResult(), 0);
    }
    void TearDown() override {
        // The handle is closed before the base fixture is torn down. A test that closes the handle
        // itself must set it to null or to a newly opened one, otherwise it would be closed a
        // second time here.
        if (handle) Vandrelcam_Close(handle);
        NetworkCameraTest::TearDown();
    }
    // A waited request: every request queued before it has reached the camera.
    void Barrier() {
        // The one-byte read waits for its answer, and requests reach the camera in order, so its
        // return means the earlier ones have arrived. The read enters the journal too, which
        // matters to a test that counts EEPROM reads.
        uint8_t byte = 0;
        ASSERT_EQ(device->ReadEEPROM(0, &byte, 1), 1);
    }
    // Requests of `para` of any type, in order.
    std::vector<netsim::Request> Sent(uint32_t para) const {
        // Works on what the journal holds at the moment of the call. A request still in the queue
        // is missing from the result, so call Barrier first. Requests of type 'H' are left out.
        std::vector<netsim::Request> picked;
        for (const netsim::Request& r : camera->Journal())
            if (r.para == para && r.type != 'H') picked.push_back(r);
        return picked;
    }

    HVandrelcam handle = nullptr;
    // Set by OpenCamera only and not owned here: it belongs to the object behind the handle and
    // must not be used once that handle is closed.
    GImpl* device = nullptr;
};

// One operation with the request it must cause. Only the first value word is compared, so for a
// call with several arguments, such as white balance 7, 8, 9, the row vouches for the 7 alone.
struct PutRow {
    const char* what;
    std::function<HRESULT(GImpl&)> call;
    uint32_t para;
    uint32_t value;  // the request's first value word
};

TEST_F(NetworkDeviceTest, EachOperationSendsItsParameter) {
    OpenCamera(FullDescription());
    if (HasFatalFailure() || IsSkipped()) return;
    const OrvixcamVendorCommand vendor{{0x11, 0x22, 0x33, 0x44}};
    // Some values differ from the argument. The cooler target -55 travels as the unsigned word
    // 4294967241, time-out mode 2 is sent as 1, and IoControl sends the line number 2 for a
    // per-line setting but the setting's value 7 for a global one. The bin/skip row supplies S_OK
    // itself, so only its request is tested.
    const PutRow rows[] = {
        {"device reset", [](GImpl& d) { return d.ResetDevice(); }, 3, 1},
        {"exposure time", [](GImpl& d) { return d.SetExpoTimeInternal(4321); }, 11, 4321},
        {"gain, 16 bits", [](GImpl& d) { return d.SetExpoAGainInternal(0x2345); }, 12, 0x2345},
        {"time and gain", [](GImpl& d) { return d.SetExpoBothInternal(5000, 150); }, 47, 5000},
        {"speed", [](GImpl& d) { return d.SetSpeedInternal(3); }, 15, 3},
        {"software trigger", [](GImpl& d) { return d.TriggerInternal(4); }, 0x2029, 4},
        {"first push", [](GImpl& d) { return d.StartCapture(); }, 0x10000002, 1},
        {"bin/skip", [](GImpl& d) { return d.SetBinSkipInternal(1), S_OK; }, 25, 1},
        {"heat", [](GImpl& d) { return d.bSetHeat(2); }, 32, 2},
        {"cooler", [](GImpl& d) { return d.bSetTec(1); }, 0x101D, 1},
        {"cooler target", [](GImpl& d) { return d.bSetTecTarget(-55); }, 0x101E, uint32_t(-55)},
        {"fan", [](GImpl& d) { return d.bSetFan(3); }, 0x101C, 3},
        {"conversion gain", [](GImpl& d) { return d.SetConversionGain(2); }, 19, 2},
        {"black level", [](GImpl& d) { return d.SetBlackLevelInternal(9); }, 18, 9},
        {"white balance",
         [](GImpl& d) {
             const int32_t g[3] = {7, 8, 9};
             return d.IspSetWB(g);
         },
         48, 7},
        {"exposure window", [](GImpl& d) { return d.IspSetAERect(1, 2, 3, 4); }, 45, 1},
        {"pause", [](GImpl& d) { return d.Pause(1); }, 8, 1},
        {"flush", [](GImpl& d) { return d.DdrFlush(); }, 42, 1},
        {"real time on", [](GImpl& d) { return d.bSetDdrRealtime(1); }, 43, 1},
        {"sharpening", [](GImpl& d) { return d.SetSharpening(300, 0, 0); }, 20, 300},
        {"denoise", [](GImpl& d) { return d.SetDenoiseInternal(5); }, 21, 5},
        {"exposure post-delay", [](GImpl& d) { return d.SetExpoPostDelay(11); }, 0x2050, 11},
        {"exposure pre-delay", [](GImpl& d) { return d.SetExpoPreDelay(12); }, 0x2051, 12},
        {"line post-delay", [](GImpl& d) { return d.SetLinePostDelay(13); }, 0x2053, 13},
        {"line pre-delay", [](GImpl& d) { return d.SetLinePreDelay(14); }, 0x2053, 14},
        {"global reset", [](GImpl& d) { return d.SetGlobalResetInternal(1); }, 23, 1},
        {"sequencer number", [](GImpl& d) { return d.SetSequencerNumber(3); }, 0x2055, 3},
        {"sequencer time", [](GImpl& d) { return d.SetSequencerExpoTime(2, 900); }, 0x2056, 2},
        {"hardware event", [](GImpl& d) { return d.SetHwEvent(5, 1); }, 51, 5},
        {"test pattern", [](GImpl& d) { return d.SetTestPattern(1); }, 38, 1},
        {"cooler voltage", [](GImpl& d) { return d.SetTecVoltageMax(8); }, 0x101F, 8},
        {"light source", [](GImpl& d) { return d.SetLightSourceInternal(6); }, 33, 6},
        {"overclock", [](GImpl& d) { return d.SetOverclockInternal(10); }, 63, 10},
        {"sensor reset", [](GImpl& d) { return d.ResetSensor(); }, 64, 1},
        {"x/y", [](GImpl& d) { return d.SetXY(31, 32); }, 65, 31},
        {"low power", [](GImpl& d) { return d.SetLowPowerInternal(1); }, 67, 1},
        {"lens pair", [](GImpl& d) { return d.PutCtrlReg(5, 6); }, 68, 5},
        {"readout mode", [](GImpl& d) { return d.SetReadoutModeInternal(2); }, 71, 2},
        {"vendor record", [&](GImpl& d) { return d.GigeVendor(vendor, 0); }, 70, 0x11},
        {"LED", [](GImpl& d) { return d.SetLedState(1, 2, 3); }, 27, 1},
        {"time-out mode", [](GImpl& d) { return d.SetGigeTimeoutMode(2); }, 60, 1},
        {"I/O per line", [](GImpl& d) { return d.IoControl(2, 4, 7); }, 0x2059, 2},
        {"I/O global", [](GImpl& d) { return d.IoControl(2, 10, 7); }, 0x205C, 7},
    };
    // All rows run on one open camera, so a row sees the state left by those before it.
    for (const PutRow& r : rows) {
        EXPECT_GE(r.call(*device), 0) << r.what;
        // The operation may return while its request is still queued; without the wait the journal
        // could be read too early.
        Barrier();
        const std::vector<netsim::Request> sent = Sent(r.para);
        ASSERT_FALSE(sent.empty()) << r.what;
        // The newest request is compared because the parameter may have been sent before. Line
        // post-delay sends 13 and line pre-delay then sends 14, both to 0x2053, so the second row
        // finds two requests there.
        EXPECT_EQ(sent.back().value, r.value) << r.what;
    }
    // Both line delays share one parameter; 0x2052 is not used.
    EXPECT_TRUE(Sent(0x2052).empty());
    EXPECT_EQ(device->SetOverclockInternal(11), E_INVALIDARG) << "above the maximum";
}

// Refusal has two halves here: the caller gets E_NOTIMPL, and nothing goes out to the camera.
TEST_F(NetworkDeviceTest, ACameraWithoutTheParameterRefuses) {
    OpenCamera(netsim::MinimalDescription());
    if (HasFatalFailure() || IsSkipped()) return;
    const std::pair<const char*, std::function<HRESULT(GImpl&)>> rows[] = {
        {"heat", [](GImpl& d) { return d.bSetHeat(1); }},
        {"cooler", [](GImpl& d) { return d.bSetTec(1); }},
        {"cooler target", [](GImpl& d) { return d.bSetTecTarget(1); }},
        {"fan", [](GImpl& d) { return d.bSetFan(1); }},
        {"conversion gain", [](GImpl& d) { return d.SetConversionGain(1); }},
        {"black level", [](GImpl& d) { return d.SetBlackLevelInternal(1); }},
        {"temperature",
         [](GImpl& d) {
             int16_t t = 0;
             return d.bGetTemperature(&t);
         }},
        {"low noise", [](GImpl& d) { return d.ApplyLowNoise(); }},
        {"LED", [](GImpl& d) { return d.SetLedState(0, 1, 0); }},
        {"sequencer", [](GImpl& d) { return d.SetSequencerOn(1); }},
        {"hardware event", [](GImpl& d) { return d.SetHwEvent(1, 1); }},
        {"test pattern", [](GImpl& d) { return d.SetTestPattern(1); }},
        {"cooler voltage", [](GImpl& d) { return d.SetTecVoltageMax(1); }},
        {"light source", [](GImpl& d) { return d.SetLightSourceInternal(1); }},
        {"HDR", [](GImpl& d) { return d.SetHdrKbInternal(1, 1); }},
        {"overclock", [](GImpl& d) { return d.SetOverclockInternal(0); }},
        {"sensor reset", [](GImpl& d) { return d.ResetSensor(); }},
        {"defect reset", [](GImpl& d) { return d.ResetDefect(); }},
        {"serial line", [](GImpl& d) { return d.WriteUart("x", 1); }},
        {"precise frame rate", [](GImpl& d) { return d.SetPreciseFrameRate(10); }},
    };
    for (const auto& r : rows) EXPECT_EQ(r.second(*device), E_NOTIMPL) << r.first;
    // Without this wait a request sent by mistake could still be in the queue, and the check for
    // empty journals below would pass too soon.
    Barrier();
    EXPECT_FALSE(device->HasHdr());
    EXPECT_FALSE(device->HasDelays());
    EXPECT_EQ(device->GetOverclockMax(), 0u);
    EXPECT_EQ(device->CoolerVoltageRange(), 0u);
    // The search covers the journal since the camera was found, so it also shows that opening the
    // camera sent none of these parameters.
    for (uint32_t para : {32u, 0x101Du, 19u, 18u, 27u, 38u, 33u, 64u, 66u, 0x206Fu})
        EXPECT_TRUE(Sent(para).empty()) << std::hex << para;
}

TEST_F(NetworkDeviceTest, TemperatureReadings) {
    OpenCamera(FullDescription());
    if (HasFatalFailure() || IsSkipped()) return;
    int16_t tenths = 0;
    // The starting value -2731 from FullDescription counts as no reading, so the call fails
    // instead of handing that number to the caller.
    EXPECT_EQ(device->bGetTemperature(&tenths), E_FAIL) << "-2731: no reading";
    camera->Notify(0x1023, 215);
    // The notified value is not taken to be there at once, so the reading is polled until it
    // succeeds or the wait runs out.
    EXPECT_TRUE(WaitUntil([&] { return device->bGetTemperature(&tenths) == S_OK; }, 2000));
    EXPECT_EQ(tenths, 215);
}

TEST_F(NetworkDeviceTest, DescriptionAnswersAndTheRegionRule) {
    vandrel::GDesc d = netsim::MinimalDescription("NetRegion");
    // The description holds a two-digit year; the device puts the century in front, so 261221 is
    // answered as 20261221.
    d.pdate = "261221";
    d.flags |= 0x40000;  // the description lists offsets
    d.ispoffset = {4, 8, 12, 16};
    d.roifactor = {4, 4, 4, 4};
    OpenCamera(d);
    if (HasFatalFailure() || IsSkipped()) return;
    char date[16] = {};
    ASSERT_EQ(device->GetProductionDate(date, sizeof date), S_OK);
    EXPECT_STREQ(date, "20261221");
    char fw[16] = {};
    ASSERT_EQ(device->GetFwVersion(fw), S_OK);
    EXPECT_STREQ(fw, "1.2.3");
    EXPECT_EQ(device->DefectOffsets(), (std::vector<uint16_t>{4, 8, 12, 16}));
    EXPECT_EQ(device->QueryRevision(), 1);

    using vandrel::DeviceRect;
    // Rectangles are given by their edges, not by width and height. With steps of 4, left and top
    // round down and right and bottom round up; a side shorter than 16 is then widened. For 630 to
    // 631 the steps give 628 to 632. Sixteen pixels from 628 would end at 644, past the width of
    // 640, so the right edge stays and the left moves to 616.
    struct Row {
        DeviceRect asked, got;
    } rows[] = {
        {{0, 0, 0, 0}, {0, 0, 640, 480}},              // all zero: the full frame
        {{630, 0, 631, 20}, {616, 0, 632, 20}},        // grows to the left near the right edge
        {{3, 5, 4, 7}, {0, 4, 16, 20}},                // steps, then the minimum to the right
        {{101, 201, 301, 401}, {100, 200, 304, 404}},  // right and bottom round up
        {{1, 1, 3, 3}, {0, 0, 16, 16}},
    };
    for (const Row& r : rows) {
        const DeviceRect got = device->AlignRoi(r.asked);
        EXPECT_EQ(got.left, r.got.left);
        EXPECT_EQ(got.top, r.got.top);
        EXPECT_EQ(got.right, r.got.right);
        EXPECT_EQ(got.bottom, r.got.bottom);
    }
}

TEST_F(NetworkDeviceTest, EepromInChunksAndItsRangeChecks) {
    OpenCamera(netsim::MinimalDescription());
    if (HasFatalFailure() || IsSkipped()) return;
    std::vector<uint8_t> written(2500);
    for (size_t i = 0; i < written.size(); ++i) written[i] = uint8_t(i * 13);
    ASSERT_EQ(device->WriteEEPROM(0, written.data(), 2500), 2500);
    std::vector<uint8_t> read(2500);
    // Earlier requests of this parameter stay in the journal, so the chunks of this read are
    // counted from here on.
    const size_t before = Sent(0x4010).size();
    ASSERT_EQ(device->ReadEEPROM(0, read.data(), 2500), 2500);
    EXPECT_EQ(read, written);
    const std::vector<netsim::Request> chunks = Sent(0x4010);
    // A read is split into pieces of at most 1024 bytes, and the request's value is the piece's
    // length: 2500 = 1024 + 1024 + 452.
    ASSERT_EQ(chunks.size() - before, 3u);
    EXPECT_EQ(chunks[before].value, 1024u);
    EXPECT_EQ(chunks[before + 1].value, 1024u);
    EXPECT_EQ(chunks[before + 2].value, 452u);
    // The last chunk's time-out: 190 + 3 x floor(15 x 452 / 128) ms.
    EXPECT_EQ(GImpl::BlockTimeoutMs(452, 128), 346u);

    uint8_t byte[16] = {};
    // The memory ends at 8192. Eleven bytes from 8182 would reach 8193, one too many, and the
    // whole call is refused rather than shortened.
    EXPECT_EQ(device->ReadEEPROM(8192 - 10, byte, 11), E_INVALIDARG);
    EXPECT_EQ(device->WriteEEPROM(8192 - 10, byte, 11), E_INVALIDARG);
    EXPECT_EQ(device->ReadEEPROM(8192, byte, 1), E_INVALIDARG);
    // A length of zero is no error: the answer is 0 bytes, and no request is made for it either.
    EXPECT_EQ(device->ReadEEPROM(0, byte, 0), 0);
    EXPECT_EQ(Sent(0x4010).size(), chunks.size()) << "no packet for a refused range";
}

TEST_F(NetworkDeviceTest, FlashChecksAndTheDefectTable) {
    OpenCamera(netsim::MinimalDescription());
    if (HasFatalFailure() || IsSkipped()) return;
    std::vector<uint8_t> page(1024);
    // The operation word carries the flash area in its top byte and the kind of access in its low
    // bits, here area 1 and kind 4.
    const uint32_t area1Read = (1u << 24) | 4;
    // Each of the next four calls breaks one rule: the offset must lie on a 1024-byte page, the
    // length must not exceed a page, the offset must lie inside the 65536-byte area, and the
    // buffer must not be null.
    EXPECT_EQ(device->FlashOp(area1Read, 100, page.data(), 1024), E_INVALIDARG);
    EXPECT_EQ(device->FlashOp(area1Read, 0, page.data(), 1025), E_INVALIDARG);
    EXPECT_EQ(device->FlashOp(area1Read, 65536, page.data(), 1024), E_INVALIDARG);
    EXPECT_EQ(device->FlashOp(area1Read, 0, nullptr, 1024), E_INVALIDARG);
    EXPECT_EQ(device->FlashOp((9u << 24) | 0, 0, nullptr, 0), E_INVALIDARG) << "no area 9";
    // Kind 0 asks for the size of the area and needs no buffer. The answer 65536 is the limit that
    // the refused offset above ran into.
    EXPECT_EQ(device->FlashOp((1u << 24) | 0, 0, nullptr, 0), 65536);
    EXPECT_EQ(device->FlashOp((1u << 24) | 6, 100, nullptr, 4096), E_INVALIDARG);
    EXPECT_EQ(device->FlashOp(0x54, 0, nullptr, 0), 3000);
    EXPECT_EQ(device->FlashOp(0x77, 0, nullptr, 0), E_INVALIDARG);

    // A table length outside 1 to 0x20000 is no table.
    std::vector<uint8_t> buffer(0x20000 + 1024);
    // One above the highest length allowed. The length is the table's first four bytes, so a head
    // of four bytes is enough to have the table rejected.
    const uint32_t tooLong = 0x20001;
    std::vector<uint8_t> head(4);
    std::memcpy(head.data(), &tooLong, 4);
    camera->WriteFlash(1, 0, head);
    EXPECT_EQ(device->ReadDefect(buffer.data()), 0u);

    // A 1500-byte table over two pages.
    std::vector<uint8_t> table(2048);
    for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(i * 5);
    const uint32_t length = 1500;
    // The length overwrites the start of the pattern and counts its own four bytes: 1500 covers
    // the table from offset 0. The device therefore needs the first page whole and 476 bytes of
    // the second.
    std::memcpy(table.data(), &length, 4);
    camera->WriteFlash(1, 0, table);
    ASSERT_EQ(device->ReadDefect(buffer.data()), 1500u);
    EXPECT_EQ(std::memcmp(buffer.data(), table.data(), 1500), 0);

    // The data the pipeline handed on is read back instead of the flash.
    const std::vector<uint8_t> pending = {9, 8, 7};
    // These bytes have no length in front; the count passed along is what ReadDefect returns.
    device->WriteDeviceData(pending.data(), 3);
    ASSERT_EQ(device->ReadDefect(buffer.data()), 3u);
    EXPECT_EQ(buffer[0], 9);
    // Null with length 0 drops the pending data, and the next read goes back to the flash.
    device->WriteDeviceData(nullptr, 0);
    EXPECT_EQ(device->ReadDefect(buffer.data()), 1500u);
}

TEST_F(NetworkDeviceTest, RawAccessByKind) {
    OpenCamera(netsim::MinimalDescription());
    if (HasFatalFailure() || IsSkipped()) return;
    uint8_t mac[6] = {};
    // A buffer that is too small is reported with its own code and is not filled in part: the
    // address needs 6 bytes.
    EXPECT_EQ(DllGigeRead(handle, 'M', 5, mac), VANDRELCAM_E_MORE_DATA);
    ASSERT_EQ(DllGigeRead(handle, 'M', 6, mac), 6);
    EXPECT_EQ(mac[4], 0x10);
    char ip[16] = {};
    // The text has nine characters and needs a tenth byte for its terminator, so 9 is just too
    // short. Success is S_OK for 'I', but for 'H' it is the length with the terminator, 10.
    EXPECT_EQ(DllGigeRead(handle, 'I', 9, ip), VANDRELCAM_E_MORE_DATA);
    ASSERT_EQ(DllGigeRead(handle, 'I', sizeof ip, ip), S_OK);
    EXPECT_STREQ(ip, "127.0.0.2");
    uint32_t payload = 0;
    EXPECT_EQ(DllGigeRead(handle, 'S', 4, &payload), E_UNEXPECTED) << "only while streaming";
    char host[16] = {};
    EXPECT_EQ(DllGigeRead(handle, 'H', 9, host), VANDRELCAM_E_MORE_DATA);
    EXPECT_EQ(DllGigeRead(handle, 'H', sizeof host, host), 10);
    EXPECT_STREQ(host, "127.0.0.1");
    EXPECT_EQ(DllGigeRead(handle, 'M', 6, nullptr), E_POINTER);
    EXPECT_EQ(DllGigeRead(handle, 'X', 6, mac), E_INVALIDARG);
    // Reading and writing accept different kinds: 'H' can be read above but not written, and
    // writing 'M' insists on its 6 bytes.
    EXPECT_EQ(DllGigeWrite(handle, 'H', 6, mac), E_INVALIDARG);
    EXPECT_EQ(DllGigeWrite(handle, 'M', 5, mac), E_INVALIDARG);
    char text[128] = {};
    EXPECT_GT(DllGigeRead(handle, 'O', sizeof text, text), 0);
    EXPECT_STREQ(text + 0, "text58") << "the camera's text of parameter 58";
}

TEST_F(NetworkDeviceTest, PreciseFrameRateIsClampedToItsLimits) {
    vandrel::GDesc d = netsim::MinimalDescription("NetPrecise");
    d.flags |= MF_PRECISE_FRAMERATE;
    d.vminmax = 10;
    OpenCamera(d);
    if (HasFatalFailure() || IsSkipped()) return;
    const uint32_t min = device->GetPreciseFrameRateMin();
    // The lower limit follows from vminmax: 72000000 / (100 x 10) is 72000, and one more makes
    // 72001.
    EXPECT_EQ(min, 72000000u / (100 * 10) + 1);
    // A rate that is too low is not an error. The call succeeds and 72001 is sent in place of 1,
    // so a caller cannot tell from the result that the value was raised.
    ASSERT_EQ(device->SetPreciseFrameRate(1), S_OK);
    Barrier();
    ASSERT_FALSE(Sent(0x1011).empty());
    EXPECT_EQ(Sent(0x1011).back().value, min) << "below the minimum: the minimum is sent";
    EXPECT_EQ(device->SetSpeedInternal(2), E_NOTIMPL) << "speed is the frame rate's here";
}

TEST_F(NetworkDeviceTest, CloseWaitsForACallbackInFlight) {
    OpenCamera(netsim::MinimalDescription());
    if (HasFatalFailure() || IsSkipped()) return;
    // This shared pointer keeps the camera object alive past the close, so its counter and session
    // id can still be used afterwards.
    const std::shared_ptr<vandrel::GCam> gcam = device->Camera();
    ASSERT_NE(gcam, nullptr);
    gcam->callbackUseCount().fetch_add(1);  // as the engine does around a callback
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        Vandrelcam_Close(handle);
        closed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // This must not become a fatal assertion: returning here would destroy a thread that has not
    // been joined, which ends the whole program, and the count would never be released.
    EXPECT_FALSE(closed.load()) << "close returned while a callback ran";
    gcam->callbackUseCount().fetch_sub(1);
    closer.join();
    // The other thread has closed the handle already, so TearDown must not do it again.
    handle = nullptr;
    EXPECT_TRUE(closed.load());
    EXPECT_EQ(gcam->sid(), 0);
}

// The settings image in the camera's EEPROM never covers the analogue-offset
// record at 72 to 91: an image placed over it is not written, one behind it is.
TEST_F(NetworkDeviceTest, TheSettingsImageLeavesTheAnalogueOffsetRecord) {
    OpenCamera(netsim::MinimalDescription(), ";eeprom=0");
    if (HasFatalFailure() || IsSkipped()) return;
    std::vector<uint8_t> record(20);
    for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(0xC0 + i);
    ASSERT_EQ(device->WriteEEPROM(72, record.data(), 20), 20);
    // The settings image is written when the stream stops, so one start and stop is enough to
    // trigger it.
    const auto streamOnce = [&] {
        ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(handle, nullptr, nullptr), S_OK);
        ASSERT_EQ(Vandrelcam_Stop(handle), S_OK);  // the settings are written here
    };
    streamOnce();
    std::vector<uint8_t> memory = camera->Eeprom();
    EXPECT_TRUE(std::equal(record.begin(), record.end(), memory.begin() + 72));
    // The image begins with the four letters CFBZ. Their absence at offset 0 shows that the image
    // was skipped as a whole, not merely cut around the record.
    EXPECT_NE(std::string(memory.begin(), memory.begin() + 4), "CFBZ");
    Vandrelcam_Close(handle);

    // The device pointer still refers to the first handle's device, so from here on only the
    // handle is used.
    handle = Open(";eeprom=1024");
    ASSERT_NE(handle, nullptr);
    streamOnce();
    memory = camera->Eeprom();
    EXPECT_EQ(std::string(memory.begin() + 1024, memory.begin() + 1028), "CFBZ");
    EXPECT_TRUE(std::equal(record.begin(), record.end(), memory.begin() + 72));
}

}  // namespace
}  // namespace nettest
