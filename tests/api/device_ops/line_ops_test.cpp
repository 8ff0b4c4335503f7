// The serial line, the data pipes, the guide port and the device value, on
// the simulated camera and on a device that records what reaches it.
#include <chrono>
#include <cstring>
#include <thread>

#include "api/exports/export_table.h"
#include "tests/api/device_ops/device_ops_fixture.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

using test::DeviceOpsTest;

using LineOps = DeviceOpsTest;

// Drives the serial, pipe, guide and device-value calls of the camera object and checks both the
// returned code and what arrived underneath. Tests that use BuildUsb() run against the simulated
// camera `cam` and look at its requests or state, while those that use BuildScripted() look at the
// call list of a recording device. Model() comes first because it fixes the flags the camera is
// then built with. The call list also shows what did not happen: a refused argument must leave no
// call behind.
TEST_F(LineOps, TheSerialLineOfACameraWithoutIoLinesIsTheDevicesOwn) {
    Model();
    BaseImpl& camera = BuildUsb();
    const uint8_t out[5] = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(camera.write_UART(out, sizeof out), 5);
    uint8_t in[8] = {};
    EXPECT_EQ(camera.read_UART(in, sizeof in), 5) << "the simulated line loops back";
    EXPECT_EQ(std::memcmp(in, out, 5), 0);
    EXPECT_EQ(camera.read_UART(nullptr, 4), E_POINTER);
    // 0x10000 is one more than a 16-bit length can hold. `out` has only five bytes, so the refusal
    // has to come before the data is touched.
    EXPECT_EQ(camera.write_UART(out, 0x10000), E_INVALIDARG) << "16-bit lengths";
}

// With I/O lines the line belongs to the I/O controller, which only a device
// with the sequencer drives.
TEST_F(LineOps, TheSerialLineOfACameraWithIoLinesNeedsTheSequencer) {
    Model(MF_NETWORK, 4);
    test::ScriptedOpsCamera& camera = BuildScripted();
    test::RecordingIo io;
    camera.SetIo(&io);
    uint8_t buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(camera.read_UART(buffer, 4), E_NOTIMPL);
    EXPECT_EQ(camera.write_UART(buffer, 4), E_NOTIMPL);
    // The same camera now accepts the calls it has just refused, so the sequencer flag is looked
    // up at each call and not fixed when the camera is built.
    camera.device.sequencer = true;
    EXPECT_EQ(camera.write_UART(buffer, 3), 3);
    EXPECT_EQ(io.uartWritten, 3u);
    EXPECT_TRUE(camera.device.CallsOf("WriteUart").empty());
    // The second byte is a guard: a read of length 1 must leave 0x11 in place although the
    // controller has two bytes, 0xEF and 0xBE, to give. The read of length 4 below then returns 2,
    // not 4.
    uint8_t one[2] = {0, 0x11};
    EXPECT_EQ(camera.read_UART(one, 1), 1) << "the controller's two bytes, as far as they fit";
    EXPECT_EQ(one[0], 0xEF);
    EXPECT_EQ(one[1], 0x11);
    EXPECT_EQ(camera.read_UART(buffer, 4), 2);
    EXPECT_EQ(buffer[1], 0xBE);
    // The sequencer flag is still set here, so the refusal that follows comes from the absent
    // controller alone: the line needs both.
    camera.SetIo(nullptr);
    EXPECT_EQ(camera.read_UART(buffer, 4), E_NOTIMPL);
}

TEST_F(LineOps, PipesCheckTheirArgumentsAndReachTheDevice) {
    Model(MF_NETWORK);
    test::ScriptedOpsCamera& camera = BuildScripted();
    uint8_t buffer[16] = {};
    EXPECT_EQ(camera.read_Pipe(2, nullptr, 16), E_POINTER);
    EXPECT_EQ(camera.read_Pipe(2, buffer, 0), E_INVALIDARG);
    EXPECT_EQ(camera.write_Pipe(1, nullptr, 16), E_POINTER);
    EXPECT_EQ(camera.write_Pipe(1, buffer, 0), E_INVALIDARG);
    // All four refusals above were decided in the camera object, before any device call.
    EXPECT_TRUE(camera.device.calls.empty());
    EXPECT_EQ(camera.read_Pipe(3, buffer, 16), 16);
    // The buffer started as zeros, so a filled last byte shows that the whole length was written.
    EXPECT_EQ(buffer[15], 0xA5);
    const auto reads = camera.device.CallsOf("ReadPipe");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].a, 3);
    EXPECT_EQ(reads[0].c, 1) << "the read is told to go on";
    EXPECT_EQ(camera.write_Pipe(1, buffer, 9), 9);
    EXPECT_EQ(camera.feed_Pipe(2), E_NOTIMPL) << "no pipe feed on a network camera";
    EXPECT_TRUE(camera.device.CallsOf("FeedPipe").empty());
}

TEST_F(LineOps, APipeReadReturnsTheCamerasEventRecordAndAFeedReachesTheCamera) {
    Model(test::kCameraFlags | MF_EVENT_HARDWARE);
    BaseImpl& camera = BuildUsb();
    ASSERT_EQ(camera.EnsureOpen(), S_OK);
    cam.PostEvent(4, 0x01020304);
    uint8_t record[256] = {};
    const HRESULT read = camera.read_Pipe(2, record, sizeof record);
    // The result is a byte count when positive and an error when negative, so the test asks for
    // more than 0 and not for S_OK.
    ASSERT_GT(read, 0);
    EXPECT_EQ(record[0], 4);
    EXPECT_EQ(camera.feed_Pipe(2), S_OK);
    uint32_t feeds = 0;
    // The counter is copied out inside the callback and compared afterwards, so the simulator's
    // state is touched only within Access().
    cam.Access([&](usbsim::CameraCore& core) { feeds = core.Io().feeds; });
    EXPECT_EQ(feeds, 1u);
}

TEST_F(LineOps, GuidePulsesNeedADurationBelowTheStopDirection) {
    Model(MF_NETWORK);
    test::ScriptedOpsCamera& camera = BuildScripted();
    struct Case {
        uint32_t direction, duration;
        // Directions 0 to 3 need a duration of at least 1, direction 4 passes with 0 as well as
        // with 50, and 5 is out of range whatever its duration.
        bool sent;
    } cases[] = {{4, 0, true},   {0, 0, false}, {3, 0, false}, {5, 10, false},
                 {0, 100, true}, {3, 1, true},  {4, 50, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.direction << " " << c.duration);
        // Without clearing, the calls of earlier rows would add to the count expected for this
        // one.
        camera.device.calls.clear();
        const HRESULT hr = camera.ST4PlusGuide(c.direction, c.duration);
        EXPECT_EQ(hr, c.sent ? S_OK : E_INVALIDARG);
        const auto calls = camera.device.CallsOf("ST4PlusGuide");
        ASSERT_EQ(calls.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(calls[0].a, c.direction);
            EXPECT_EQ(calls[0].b, c.duration);
        }
    }
    // The secondary interface passes any pulse on and answers the state the
    // other way round.
    void* found = nullptr;
    ASSERT_EQ(camera.QueryInterface(kIidIST4, &found), S_OK);
    IST4& st4 = *static_cast<IST4*>(found);
    camera.device.calls.clear();
    // Direction 0 with duration 0 is what ST4PlusGuide refused in the table above; through this
    // interface it reaches the device.
    EXPECT_EQ(st4.ST4Guide(0, 0), S_OK);
    EXPECT_EQ(camera.device.CallsOf("ST4PlusGuide").size(), 1u);
    // A direction the device's byte cannot hold is not sent as another one.
    EXPECT_EQ(st4.ST4Guide(256, 10), E_INVALIDARG);
    // The count is still 1, from the pulse before: cut to a byte, 256 would be 0 and would have
    // gone out as a second pulse in direction 0.
    EXPECT_EQ(camera.device.CallsOf("ST4PlusGuide").size(), 1u);
    camera.device.guiding = 1;
    EXPECT_EQ(camera.ST4PlusGuideState(), 1);
    EXPECT_EQ(st4.ST4GuideState(), 0);
    camera.device.guiding = 0;
    EXPECT_EQ(camera.ST4PlusGuideState(), 0);
    EXPECT_EQ(st4.ST4GuideState(), 1);
}

TEST_F(LineOps, AGuidePulseRunsOnTheSimulatedCameraForItsDuration) {
    Model();
    BaseImpl& camera = BuildUsb();
    ASSERT_EQ(camera.ST4PlusGuide(1, 100), S_OK);
    // The direction travels in the request code, added to the base code, so direction 1 is looked
    // up as base + 1.
    const auto pulses = cam.Requests(usbproto::kReqGuidePulse + 1);
    ASSERT_EQ(pulses.size(), 1u);
    EXPECT_EQ(pulses[0].value, 3);   // 100 ms in units of 30 ms
    EXPECT_EQ(pulses[0].index, 10);  // and the rest
    HVandrelcam h = HandleOf(&camera);
    EXPECT_EQ(Vandrelcam_ST4PlusGuideState(h), S_OK) << "0 while a pulse runs";
    // The wait outlasts the 100 ms pulse by 50 ms; one shorter than the pulse would still find it
    // running.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(Vandrelcam_ST4PlusGuideState(h), S_FALSE) << "1 once it ended";
    EXPECT_EQ(camera.ST4PlusGuide(4, 0), E_INVALIDARG)
        << "a USB camera has no request for the stop direction";
}

TEST_F(LineOps, TheDeviceValueOfAUsbCameraCountsFrom193) {
    Model();
    BaseImpl& camera = BuildUsb();
    camera.EnsureOpen();
    struct Case {
        uint16_t reported;
        // The answer is the reported value less 192, and never below 0: 193 gives 1, 200 gives 8,
        // and both 150 and 192 give 0.
        HRESULT answer;
    } cases[] = {{150, 0}, {192, 0}, {193, 1}, {200, 8}, {0xFFFF, 0xFFFF - 192}};
    for (const Case& c : cases) {
        // The value changes while the camera stays open, so an answer remembered from an earlier
        // row would fail.
        cam.Access([&](usbsim::CameraCore& core) { core.Config().deviceValue = c.reported; });
        EXPECT_EQ(camera.get_DeviceValue(), c.answer) << c.reported;
    }
    // The error code must bypass the subtraction and its floor, which would turn a negative code
    // into a plausible 0.
    cam.Inject({usbsim::ControlFault::kStall, usbproto::kReqDeviceValue, 0, 1});
    EXPECT_LT(camera.get_DeviceValue(), 0) << "a failed read is returned as it is";
}

TEST_F(LineOps, TheDeviceValueOfANetworkCameraIsItsOwn) {
    Model(MF_NETWORK);
    test::ScriptedOpsCamera& camera = BuildScripted();
    // 150 is a value for which a USB camera answers 0, so getting it back shows that no offset is
    // applied here.
    camera.device.deviceValue = 150;
    EXPECT_EQ(camera.get_DeviceValue(), 150);
}

}  // namespace
}  // namespace vandrel
