// The canvas's threads together: a producer at 30 frames per second doing
// what the engine does (report, grow, queue) over a path that leaves the
// canvas at the left and the top, the blend worker, and a viewer copying the
// canvas out all the while. Run under ThreadSanitizer: ctest -R Stress.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "canvas_fixture.h"
#include "fylmora/support/synth.h"
#include "fylmora/support/testdata.h"

namespace fylmora {
namespace {

TEST(CanvasStress, ProducerAtThirtyFramesPerSecondBesideAViewer) {
    const cv::Mat scene = testkit::loadScene();
    const cv::Size frameSize(160, 120);
    const cv::Point2d start(400, 300);
    std::vector<cv::Mat> frames;
    std::vector<cv::Point> views;
    for (int i = 0; i < 36; ++i) {
        const cv::Point2d offset = start + cv::Point2d(-10.0 * i, -7.5 * i);
        frames.push_back(testkit::cameraFrame(scene, offset, frameSize, {2.0, 0.06, 100u + i}));
        views.emplace_back(static_cast<int>(offset.x - start.x),
                           static_cast<int>(offset.y - start.y));
    }

    CanvasGeometry g;
    g.frameWidth = frameSize.width;
    g.frameHeight = frameSize.height;
    g.canvasWidth = 3 * frameSize.width;
    g.canvasHeight = 3 * frameSize.height;
    Canvas c(g);

    std::atomic<bool> producing{true};
    std::atomic<size_t> queued{0};
    std::thread producer([&] {
        const auto period = std::chrono::microseconds(33333);
        auto next = std::chrono::steady_clock::now();
        for (size_t i = 0; i < frames.size(); ++i) {
            std::this_thread::sleep_until(next);
            next += period;
            int x = views[i].x, y = views[i].y;
            bool far = false, outside = false;
            c.blend->offsetToView(x, y, far, outside);
            if (!far && outside) c.blend->expandImg(x, y);
            // Every frame is offered; the proximity test takes about every other one.
            if (c.blend->pushFrameToBlend(frames[i], x, y)) ++queued;
        }
        producing = false;
    });

    size_t views_copied = 0;
    std::vector<uchar> view(static_cast<size_t>(defaultStride(320, 24)) * 240);
    while (producing) {
        const CZxBlend::CanvasLayout layout = c.blend->canvasLayout();
        views_copied += c.blend->getData(view.data(), 320, 240, 0, 0, 0, 0);
        views_copied += c.blend->getData(view.data(), 320, 240, layout.width / 4, layout.height / 4,
                                         layout.width / 2, layout.height / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    producer.join();

    ASSERT_TRUE(c.events.waitFor(StitchEventBlended, queued.load()));
    EXPECT_GT(queued.load(), 10u);
    EXPECT_GT(views_copied, 10u);
    EXPECT_EQ(c.events.count(StitchEventError), 0u);
    const cv::Point grown = c.blend->growOffset();
    EXPECT_GT(grown.x, 0);
    EXPECT_GT(grown.y, 0);
    EXPECT_GE(cv::countNonZero(c.blend->coverageMask()), frameSize.area() * 4);
}

}  // namespace
}  // namespace fylmora
