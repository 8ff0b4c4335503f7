// Recording as a user makes one: a camera opened from the list, the record
// button pressed, two seconds, pressed again; the file decoded with
// libavcodec holds every frame the camera delivered meanwhile, stamped as
// they came, in the colours the live view showed.
#include <QPainter>
#include <QPointer>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "camera/base/camera.h"
#include "panels/capture/capture_panel.h"
#include "tests/app/user/user_window_fixture.h"
#include "tests/vandrelnam/video_file_reader.h"
#include "vandrelcam.h"

namespace usertest {
namespace {

// The mean difference of each channel over a grid of blocks between the
// live frame and a decoded frame (packed RGB), as it is and with red and
// blue exchanged.
struct ColourDistance {
    double asIs = 0;
    double swapped = 0;
};

ColourDistance colourDistance(const QImage& live, const std::vector<uint8_t>& rgb, int width,
                              int height) {
    ColourDistance d;
    int samples = 0;
    const int stepX = std::max(1, width / 12), stepY = std::max(1, height / 12);
    for (int y = stepY / 2; y < height; y += stepY)
        for (int x = stepX / 2; x < width; x += stepX) {
            const QRgb shown = live.pixel(x, y);
            const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            const int r = p[0], g = p[1], b = p[2];
            d.asIs += std::abs(qRed(shown) - r) + std::abs(qGreen(shown) - g) +
                      std::abs(qBlue(shown) - b);
            d.swapped += std::abs(qRed(shown) - b) + std::abs(qGreen(shown) - g) +
                         std::abs(qBlue(shown) - r);
            ++samples;
        }
    d.asIs /= 3.0 * samples;
    d.swapped /= 3.0 * samples;
    return d;
}

QImage fromRgb(const std::vector<uint8_t>& rgb, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), &rgb[size_t(y) * width * 3], size_t(width) * 3);
    return image;
}

// The live frame and the last frame of the file side by side.
void saveBeside(const QImage& live, const QImage& recorded, const char* name) {
    QImage both(live.width() + recorded.width() + 8, std::max(live.height(), recorded.height()),
                QImage::Format_RGB888);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, live);
    painter.drawImage(live.width() + 8, 0, recorded);
    painter.end();
    const QString path =
        apptest::screenshotDir(QStringLiteral(VANDREL_SCREENSHOT_DIR)) + QLatin1Char('/') + name;
    EXPECT_TRUE(both.save(path)) << path.toStdString();
}

struct RecordCase {
    const char* camera;
    const char* picture;
    bool countsFrames;  // the camera library's cameras announce each frame
};

class RecordTest : public UserWindowTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTest, TwoSecondsHoldEveryDeliveredFrameInTheLiveColours) {
    const RecordCase& c = GetParam();
    plugCamera(c.camera, 1);
    startWindow();
    ZxVideoView* live = openCamera();
    ASSERT_NE(live, nullptr);
    ZxCamera* camera = ctrlPanel().camera();
    ASSERT_NE(camera, nullptr);
    apptest::spin(1000);  // the frame rate measured, as a user waits a moment

    // Each frame the camera hands over while recording, with when it came;
    // the count outlives the test body, since queued events may still come.
    struct Count {
        std::vector<qint64> delivered;
        QElapsedTimer clock;
        QPointer<ZxCamera> camera;
    };
    auto count = std::make_shared<Count>();
    count->clock.start();
    count->camera = camera;
    QObject::connect(
        camera, &ZxCamera::eventOccurred, window.get(),
        [count](uint event, uint) {
            if (event == VANDRELCAM_EVENT_IMAGE && count->camera && count->camera->isRecording())
                count->delivered.push_back(count->clock.elapsed());
        },
        Qt::QueuedConnection);
    const std::vector<qint64>& delivered = count->delivered;

    QPushButton* record = ctrlPanel().curCapturePanel()->recordButton();
    click(record);
    ASSERT_TRUE(camera->isRecording());
    QElapsedTimer recording;
    recording.start();
    apptest::spin(2000);
    // A loaded machine delivers fewer frames: record on until enough have come.
    while (c.countsFrames && delivered.size() < 12 && recording.elapsed() < 20000)
        apptest::spin(100);
    const QImage shown = liveFrame(*live);
    const double recordedMs = double(recording.elapsed());
    click(record);
    // Frames still handled while the click is made are recorded too.
    const double stoppedMs = double(recording.elapsed());
    ASSERT_FALSE(camera->isRecording());
    const quint32 dropped = camera->recordDroppedFrames();
    settle();

    const QStringList made = filesIn(videoDir(), QStringLiteral("*.mp4"));
    ASSERT_EQ(made.size(), 1);
    const vntest::VideoFile video =
        vntest::ReadMp4(QDir(videoDir()).filePath(made[0]).toStdString());
    ASSERT_TRUE(video.ok);
    ASSERT_GT(video.frames.size(), 10u);
    EXPECT_EQ(video.width, shown.width() & ~1);
    EXPECT_EQ(video.height, shown.height() & ~1);

    if (c.countsFrames) {
        // A loaded machine's encoder may fall behind: the frames its queue
        // could not take are counted, never silently lost. The click that
        // stops the recording may come between a frame's recording and its
        // count here.
        EXPECT_NEAR(double(video.frames.size() + dropped), double(delivered.size()), 1.0)
            << "every delivered frame is in the file or counted as dropped (" << dropped << ")";
        // The file plays at the rate the frames came: it spans the time they
        // came in, less a frame's time for each one dropped at most. The
        // times here are taken when the window handles each frame's queued
        // event, which a loaded machine delays: a fraction of a second at
        // either end is allowed beside the tenth.
        ASSERT_GE(delivered.size(), 2u);
        const double deliveredSpan = double(delivered.back() - delivered.front());
        const double fileSpan = double(video.stamps.back() - video.stamps.front());
        const double period = deliveredSpan / double(delivered.size() - 1);
        EXPECT_NEAR(fileSpan, deliveredSpan, deliveredSpan * 0.1 + 300.0 + dropped * period)
            << "file " << fileSpan << " ms, frames came over " << deliveredSpan << " ms";
    }
    for (size_t i = 1; i < video.stamps.size(); ++i)
        EXPECT_GT(video.stamps[i], video.stamps[i - 1]) << "frame " << i;
    // The file spans the time recorded, give or take a frame at either end.
    const double span = double(video.stamps.back() - video.stamps.front());
    const double framePeriod = recordedMs / double(video.frames.size());
    EXPECT_GE(span, recordedMs - 400.0 - 2 * framePeriod) << "the time recorded";
    EXPECT_LE(span, stoppedMs + 2 * framePeriod) << "the time recorded";

    // The scene stands still: the last frame looks like the live one.
    const ColourDistance d = colourDistance(shown, video.frames.back(), video.width, video.height);
    EXPECT_LT(d.asIs, 12.0) << "swapped: " << d.swapped;
    EXPECT_LT(d.asIs * 2, d.swapped) << "red and blue in their places";
    saveBeside(shown, fromRgb(video.frames.back(), video.width, video.height), c.picture);
}

INSTANTIATE_TEST_SUITE_P(Cameras, RecordTest,
                         ::testing::Values(RecordCase{"Model09", "user_record_model09.png", true},
                                           RecordCase{"Model21", "user_record_model21.png", true},
                                           RecordCase{"uvc-0547ab01", "user_record_uvc.png",
                                                      false}),
                         [](const ::testing::TestParamInfo<RecordCase>& info) {
                             std::string name = info.param.camera;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace usertest
