// The camera base: exposure slider mapping, largest resolution, temperature
// text, the stored parameters and images made from padded frame buffers.
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <vector>

#include "camera/base/camera.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "tests/app/support/app_test_support.h"

namespace {

// The expected values follow a cube curve: time = 5000000 * (position / 5000)^3. Position 2500 is
// half the slider, so 0.125 of the top time, 625000. This gives short times far more of the slider
// than a straight line would.
TEST(CameraSlider, MappingTable) {
    ZxCamera camera;
    int lo = 0, hi = 0;
    camera.getExpSliderRange(100, 5000000, &lo, &hi);
    // The cube root of 100 / 5000000 is about 0.02714, which times 5000 is 135.7, rounded to 136.
    EXPECT_EQ(lo, 136);
    EXPECT_EQ(hi, 5000);
    const struct {
        qint64 time;
        // 10000000 lies above the range and stops at the slider's end, 5000.
        int position;
    } toSlider[] = {{100, 136}, {10000000, 5000}, {625000, 2500}, {5000000, 5000}};
    for (const auto& c : toSlider) EXPECT_EQ(camera.real2Slider(c.time), c.position) << c.time;
    const struct {
        int position;
        // Times are cut to whole numbers, not rounded: position 136 works out at about 100.6 and
        // gives 100, and 137 at about 102.85 and gives 102.
        qint64 time;
    } toTime[] = {{136, 100}, {5000, 5000000}, {1000, 40000}, {2500, 625000}, {137, 102}};
    for (const auto& c : toTime) EXPECT_EQ(camera.slider2Real(c.position), c.time) << c.position;
}

TEST(CameraBase, LargestResolution) {
    ZxCamera camera;
    // Without a resolution list the answer is 0 x 0, not an invalid QSize.
    EXPECT_EQ(camera.getMaxRes(), QSize(0, 0));
    // Two entries share the greatest width and the smaller of them comes last, so neither width
    // alone nor list order can give the right answer.
    camera.setResList({{1920, 1080}, {2592, 1944}, {2592, 1000}});
    EXPECT_EQ(camera.getMaxRes(), QSize(2592, 1944));
}

struct WarmCamera : ZxCamera {
    // Starts with the value that stands for no reading, for which the text must be null.
    float temp = kNoTemperature;
    float getTemp() const override { return temp; }
};

TEST(CameraBase, TemperatureText) {
    WarmCamera camera;
    EXPECT_TRUE(camera.tempInfo(true).isNull());
    camera.temp = 23.46f;
    // The map is dereferenced below, so a missing one has to end the test here.
    ASSERT_NE(g_ml, nullptr);
    // The flag adds the label and colon; both forms round to one decimal, 23.46 to 23.5.
    EXPECT_EQ(camera.tempInfo(true),
              g_ml->value("ids_stemp") + ": 23.5" + g_ml->value("ids_ucelsius"));
    EXPECT_EQ(camera.tempInfo(false), "23.5" + g_ml->value("ids_ucelsius"));
}

// The store outlives a camera object, so it is emptied on both sides of each test to keep saved
// groups from leaking into the next.
struct CameraParamsTest : ::testing::Test {
    void SetUp() override { apptest::clearStore(); }
    void TearDown() override { apptest::clearStore(); }
};

TEST_F(CameraParamsTest, AllKeysRoundTripWithClamping) {
    ZxCamera camera;
    // Each key stores its own place in the table, counted from 1, so a value loaded into the wrong
    // slot shows up as a wrong number. The 0 to 0 range set here does not limit what is saved.
    long long v = 1;
    for (const StoredParamKey& k : kStoredParamKeys)
        camera.curParams.*k.slot = stParam{v++, 0, 0, false};
    camera.saveParams("Cam One");

    const QMap<QString, QString> stored = apptest::readStoreFile();
    // The space in the group name may be written as it is or as %20; either form is accepted.
    for (const StoredParamKey& k : kStoredParamKeys)
        EXPECT_TRUE(stored.contains(QString("Cam One/") + k.key) ||
                    stored.contains(QString("Cam%20One/") + k.key))
            << k.key;
    // The numbers expected below are places in the table, so a key inserted before them shifts
    // them.
    EXPECT_EQ(kStoredParamKeys.size(), 34u);

    CameraParam loaded{};
    // The fields are value, lowest, highest and enabled. Loading clamps to the range of the
    // target, and -5 lies outside it, so a slot that was not filled would stand out.
    for (const StoredParamKey& k : kStoredParamKeys) loaded.*k.slot = stParam{-5, 0, 1000, true};
    loaded.expTime = stParam{0, 10, 2};  // below the stored 3 ("ExposureTime" is third)
    loaded.autoExp = stParam{0, 5, 9};   // above the stored 1
    camera.loadParams("Cam One", &loaded);
    // The stored 3 is above the highest value 2 and comes down to it; the stored 1 for autoExp is
    // raised to 5 in the same way.
    EXPECT_EQ(loaded.expTime.value, 2);
    EXPECT_EQ(loaded.autoExp.value, 5);
    EXPECT_EQ(loaded.sharpness.value, 27);  // "Sharpnesss"
    EXPECT_EQ(loaded.tecTarget.value, 29);  // "TargetTempture"
    EXPECT_EQ(loaded.convGain.value, 34);
    // The flag was saved as false but stays true, so loading replaces the value and leaves the
    // flag alone.
    EXPECT_TRUE(loaded.convGain.enabled);

    CameraParam absent{};
    absent.expTime = stParam{777, 0, 1000};
    camera.loadParams("Another", &absent);
    // Nothing is stored for this camera, so the caller's value is kept.
    EXPECT_EQ(absent.expTime.value, 777);
}

// Slashes would split a name into nested settings groups, so they are escaped. The percent sign is
// escaped too, otherwise a camera named "a%2Fb" would share a group with "a/b". PanelStatus has no
// such character, so its first letter is written as its code, %50, to keep it apart from the group
// of that name.
TEST_F(CameraParamsTest, GroupNamesCannotReachOtherGroups) {
    const struct {
        const char* name;
        const char* group;
    } cases[] = {
        {"USB Camera 1", "USB Camera 1"}, {"a/b", "a%2Fb"}, {"a\\b", "a%5Cb"}, {"50%", "50%25"},
        {"PanelStatus", "%50anelStatus"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cameraSettingsGroup(c.name), QByteArray(c.group)) << c.name;

    ZxCamera camera;
    camera.curParams.expTime.value = 42;
    camera.saveParams("PanelStatus");
    camera.saveParams("x/ExposureTime");
    QSettings s(QString::fromLatin1(get__APP_ORG_NAME()), QString::fromLatin1(get__CFG_NAME()));
    EXPECT_FALSE(s.childGroups().contains("PanelStatus"));
    // Unescaped, the second name would have created a group "x" here.
    EXPECT_FALSE(s.childGroups().contains("x"));
}

TEST(CameraImage, DeepCopyOfPaddedRows) {
    // Width 5: 15 bytes a row in a 16-byte stride.
    std::vector<uchar> buffer(16 * 3, 0);
    // Each byte holds 10 * row + index, so pixel (4, 2) starts at index 12 and reads 32, 33, 34.
    // Reading rows as 15 bytes without the padding would give 30, 31, 32 instead.
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 15; ++i) buffer[16 * y + i] = static_cast<uchar>(10 * y + i);
    QImage image = ZxCamera::createImage(buffer.data(), 5, 3, QImage::Format_RGB888);
    // Wiping the source before the checks exposes an image that still points into the buffer.
    buffer.assign(buffer.size(), 0);
    ASSERT_EQ(image.size(), QSize(5, 3));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 1, 2));
    EXPECT_EQ(image.pixel(4, 2), qRgb(32, 33, 34));
    EXPECT_TRUE(ZxCamera::createImage(nullptr, 5, 3, QImage::Format_RGB888).isNull());
}

TEST(CameraDarkField, CaptureReportsProgressThenFinishesAndDroppingTellsThePanels) {
    ZxCamera camera("cam", QSize(8, 6), QSize(8, 6));
    QSignalSpy progress(&camera, SIGNAL(dfcCaptureCallback(int, int)));
    QSignalSpy events(&camera, &ZxCamera::sendEvent);
    // False is the good result here: the capture of two frames is set up.
    ASSERT_FALSE(camera.initDfc(2));
    std::vector<uchar> frame(ZxDfc::frameStride(8) * 6, 12);
    camera.darkField()->dfcRender(frame.data());
    camera.darkField()->dfcRender(frame.data());
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress[0], (QList<QVariant>{1, 2}));
    // The last frame reports 0, 0 as the end mark instead of 2, 2.
    EXPECT_EQ(progress[1], (QList<QVariant>{0, 0}));
    ASSERT_TRUE(camera.darkField()->isDfcReady());
    // Both frames are filled with 12, so their average is 12 as well.
    EXPECT_EQ(camera.darkField()->darkFrame()[0], 12);

    camera.dropDfc();
    // The dark field is gone after the drop, so callers must check the pointer again; the single
    // event tells them.
    EXPECT_EQ(camera.darkField(), nullptr);
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events[0][0].value<eEvent>(), EventDfcLost);
}

// A camera kind as the wrappers make one: it sets the frame size and the
// library's counters the way its frame handling does.
struct CountingCamera : ZxCamera {
    using ZxCamera::ZxCamera;
    // Opens the base's frame size step to the test, which otherwise only derived cameras reach.
    void stream(int w, int h) { setFrameSize(w, h); }
    void libraryCounts(quint32 frames, float fps) {
        totalFrames = frames;
        libFps = fps;
    }
    const BITMAPINFOHEADER& header() const { return frameHeader; }
    size_t bufferSize() const { return frameBuf.size(); }
};

TEST(CameraBase, FrameHeaderDescribesThePaddedBuffer) {
    const struct {
        int w, h;
        // Rows of three bytes a pixel are padded to a multiple of 4: width 5 needs 15 bytes and
        // takes 16, width 3 needs 9 and takes 12.
        uint32_t image;
    } cases[] = {{0, 0, 0}, {1, 1, 4}, {5, 3, 16 * 3}, {1920, 1080, 5760u * 1080}, {3, 2, 12 * 2}};
    // One camera goes through all the sizes, so the buffer must also shrink, as from 1920 x 1080
    // to 3 x 2.
    CountingCamera camera;
    for (const auto& c : cases) {
        camera.stream(c.w, c.h);
        const BITMAPINFOHEADER& h = camera.header();
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, 24);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biWidth, c.w);
        EXPECT_EQ(h.biHeight, c.h);
        EXPECT_EQ(h.biSizeImage, c.image) << c.w << "x" << c.h;
        EXPECT_EQ(camera.bufferSize(), c.image);
        EXPECT_EQ(camera.width(), c.w);
    }
}

TEST(CameraBase, FrameRateTextShowsTheLibraryRateOnceFramesAreCounted) {
    CountingCamera camera;
    const QString rate = g_ml->value("ids_framerate"), frames = g_ml->value("ids_frame");
    EXPECT_EQ(camera.fpsInfo(), rate + ": 0.0, " + frames + ": 0");  // 25 at first, not shown
    camera.libraryCounts(1234, 29.96f);
    EXPECT_EQ(camera.fpsInfo(), rate + ": 30.0, " + frames + ": 1234");
    // With no frames counted the rate reads 0.0 even though the library gives 12.
    camera.libraryCounts(0, 12.0f);
    EXPECT_EQ(camera.fpsInfo(), rate + ": 0.0, " + frames + ": 0");
}

// Closing and stopping must work on a camera that was never opened and is not recording, and
// opening the plain base answers 1.
TEST(CameraBase, BaseOperationsAreHarmlessDefaults) {
    ZxCamera camera;
    QSignalSpy events(&camera, &ZxCamera::sendEvent);
    EXPECT_EQ(camera.camType(), 0);
    EXPECT_TRUE(camera.displayName().isEmpty());
    EXPECT_EQ(camera.openDevice(), 1);
    EXPECT_FALSE(camera.isWBSupp() || camera.isWBROISupp() || camera.isEXPROISupp());
    EXPECT_DOUBLE_EQ(camera.getResolutionRatio(3), 1.0);
    camera.closeDevice();
    camera.stopRec();
    EXPECT_FALSE(camera.isRecording());
    EXPECT_TRUE(camera.recordInfo().isNull());
    camera.onEventUsbError();
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events[0][0].value<eEvent>(), EventError);
    EXPECT_EQ(events[0][1].toInt(), int(ErrorDevice));
}

}  // namespace

// Hands the test's own schedule to the base, which asks for it through the virtual call.
struct ScheduledCamera : ZxCamera {
    CaptureSchedule schedule;
    CaptureSchedule captureSchedule() const override { return schedule; }
};

// The light, on for twice the compensation around each image, must be off
// again before the next one; every frame (no interval) switches no light.
TEST(CameraBase, ATimedCaptureStartsOnlyWhenTheLightFitsTheInterval) {
    const struct {
        double interval, light;
        bool starts;
    } cases[] = {
        {10, 5, false},    // the light would still be on at the next image
        {10, 6, false},    // and past it
        {10, 4.9, true},   // off 0.2 s before the next light-on
        {10, 0, true},     // no light
        {10, -1, true},    // none asked
        {0, 5, true},      // every frame: no light is switched
        {0.8, 0.4, false}  // the same rule below a second
    };
    // The light is on for twice its value, which must be strictly less than the interval: 2 * 4.9
    // = 9.8 fits into 10, while 2 * 5 = 10 is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " s, light " << c.light << " s");
        ScheduledCamera camera;
        camera.schedule = {0, c.interval, 0, c.light};
        QSignalSpy images(&camera, &ZxCamera::imageAutoCaptured);
        camera.enableAutoCapture(true);
        EXPECT_EQ(camera.isAutoCapture(), c.starts);
        if (!c.starts) {
            ASSERT_EQ(images.count(), 1) << "the refused series ends at once";
            // A null image is how listeners learn that the series is over, so a refused start
            // sends one too.
            EXPECT_TRUE(images[0][0].value<QImage>().isNull());
        } else {
            EXPECT_EQ(images.count(), 0);
        }
        // Ends a started series before its camera and spy go out of scope; refused cases pass here
        // as well.
        camera.enableAutoCapture(false);
    }
}
