// The codes and records that travel between the cameras, the panels and the
// main window.
#include <gtest/gtest.h>

#include <QMetaType>

#include "camera/base/camera.h"
#include "camera/base/camera_events.h"
#include "common/io_param.h"

namespace {

// The rejected codes are both ends, -1 and 34, and two gaps inside, 8 and 11, so a plain range
// check would fail here.
TEST(CameraEvents, OnlyTheUsedCodesAreEvents) {
    const struct {
        int code;
        bool event;
    } cases[] = {{-1, false}, {0, true},   {2, true},  {7, true},  {8, false},
                 {9, true},   {11, false}, {12, true}, {33, true}, {34, false}};
    for (const auto& c : cases) EXPECT_EQ(isCameraEvent(c.code), c.event) << c.code;
    EXPECT_EQ(EventGain, 9);
    EXPECT_EQ(EventAutoWhiteBalance, 12);
    EXPECT_EQ(EventCountdown, 33);
}

// The camera is built for its side effect alone: QMetaType::type gives UnknownType for a name not
// yet registered.
TEST(CameraEvents, ACameraRegistersTheEventTypeForQueuedSignals) {
    ZxCamera camera;
    EXPECT_NE(QMetaType::type("eEvent"), QMetaType::UnknownType);
}

TEST(IoParam, FifteenFieldsAndAValidCounterByDefault) {
    const IOParam p;
    // Fails when a field is added or padding creeps in: 15 * 4 = 60 bytes.
    EXPECT_EQ(sizeof(IOParam), 15 * sizeof(int32_t));
    EXPECT_EQ(p.counterValue, 1);
    EXPECT_EQ(p.lineSelect, 0);
    EXPECT_EQ(p.pwmSource, 0);
    IOParam q;
    q.counterValue = 3;
    EXPECT_NE(p, q);
}

}  // namespace
