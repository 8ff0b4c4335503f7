/*
 * Checks the steps that bring a raw frame from the device into a FrontBuffer: telling a partial
 * window from a whole frame, choosing the read timeout, stamping geometry and format on the frame,
 * and handing back the read result. A test sets fields on a FakeOwner, runs one function and
 * inspects the frame or what the device recorded. FillFrameInfo also changes device state, so the
 * order of its calls matters.
 */
#include "pipeline/pl_intake.h"

#include <gtest/gtest.h>

#include "pipeline_fixture.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::FakeOwner;

TEST(IsSubRect, ZeroRectanglesAndWholeFramesAreNotParts) {
    struct Case {
        PlRect rect;
        bool sub;
    };
    // Size decides, not position: {10, 0, 650, 480} is 640 wide and counts as whole. For {100, 0,
    // 50, 480} the width wraps to 4294967246, which is not below 640.
    const Case cases[] = {
        {{0, 0, 0, 0}, false},      {{0, 0, 640, 480}, false},  {{0, 0, 320, 480}, true},
        {{0, 0, 640, 479}, true},   {{10, 0, 650, 480}, false}, {{0, 0, 700, 500}, false},
        {{100, 0, 50, 480}, false},  // a negative width is a huge unsigned one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSubRect(c.rect, 640, 480), c.sub)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
}

TEST(GetGrabTimeout, LongestExposurePlusThreeSecondsOrNone) {
    FakeOwner owner(ColourModel());
    EXPECT_EQ(GetGrabTimeout(owner), 5000u);  // 2000000 us
    // The division to milliseconds truncates: 999 us becomes 0, leaving the bare 3000 ms. In
    // trigger mode a frame may come at any time, so the wait has no limit.
    owner.limits.max = 999;
    EXPECT_EQ(GetGrabTimeout(owner), 3000u);
    owner.device.trigger = true;
    EXPECT_EQ(GetGrabTimeout(owner), 0xFFFFFFFFu);
}

TEST(FillFrameInfo, GeometryFormatAndThePendingSensorWindow) {
    FakeOwner owner(ColourModel());
    owner.pixelFormat = 13;
    owner.device.region = {0, 0, 320, 240};
    owner.device.sensor = {8, 8, 328, 248};
    owner.device.pending = true;
    FrontBuffer frame;
    FillFrameInfo(owner, frame);
    EXPECT_EQ(frame.pixelFormat, 13);
    EXPECT_EQ(frame.roi.right, 320);
    EXPECT_EQ(frame.roiPresent, 1);
    EXPECT_EQ(frame.sensorRoiPresent, 1);
    ASSERT_EQ(owner.device.written.size(), 1u);
    EXPECT_EQ(owner.device.written[0].left, 8);
    EXPECT_FALSE(owner.device.pending);
    // The first call cleared the pending mark, so this one must not write the window again.
    FillFrameInfo(owner, frame);
    EXPECT_EQ(owner.device.written.size(), 1u);  // written once

    owner.device.region = {0, 0, 640, 480};
    FrontBuffer whole;
    FillFrameInfo(owner, whole);
    EXPECT_EQ(whole.roiPresent, 0);
    EXPECT_EQ(whole.sensorRoiPresent, 0);  // only tested with a region
}

TEST(PlbGrabFrame, ReturnsTheDevicesResult) {
    FakeOwner owner(ColourModel());
    owner.rawFrame.assign(640 * 480 * 2, 0x11);
    std::vector<uint8_t> buffer(640 * 480 * 2);
    FrontBuffer frame;
    frame.pixelFormat = 2;
    frame.data = buffer.data();
    // Two results are queued. The third read finds none left and returns the fake's own value of
    // 1.
    owner.readResults = {0, -5};
    EXPECT_EQ(PlbGrabFrame(owner, frame, 640, 480, nullptr, nullptr), 0);
    EXPECT_EQ(PlbGrabFrame(owner, frame, 640, 480, nullptr, nullptr), -5);
    EXPECT_EQ(PlbGrabFrame(owner, frame, 640, 480, nullptr, nullptr), 1);
    EXPECT_EQ(buffer[640 * 480 * 2 - 1], 0x11);
    EXPECT_EQ(owner.reads, 3);

    // Overrides nothing that reads a frame, so PlbGrabFrame ends in PlOwner's own answer, -1.
    class Base : public PlOwner {
        PlExposureLimits ExposureLimits() const override { return {}; }
        PlCallbacks Callbacks() override { return {}; }
        HRESULT InitPipeLineStep2() override { return S_OK; }
    } base;
    EXPECT_EQ(PlbGrabFrame(base, frame, 1, 1, nullptr, nullptr), -1);  // no device read
}

}  // namespace
}  // namespace vandrel
