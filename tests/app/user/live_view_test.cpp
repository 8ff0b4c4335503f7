// A camera opened by a click on its line shows the scene as it is: upright,
// not mirrored, in its colours, with both flips off. Marker points of the
// live frame are compared with the same points of the scene file the
// simulated camera looks at.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "panels/capture/capture_panel.h"
#include "panels/flip_panel.h"
#include "panels/nav_bar.h"
#include "shell/tab_widget.h"
#include "tests/app/support/screenshot_support.h"
#include "tests/app/user/scene_window_fixture.h"

namespace {

using namespace usertest;

struct Colour {
    double r = 0, g = 0, b = 0;
    double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// Mean colour of the square of `half` pixels around (x, y).
Colour patchMean(const QImage& image, int x, int y, int half) {
    Colour sum;
    int n = 0;
    for (int py = std::max(0, y - half); py <= std::min(image.height() - 1, y + half); ++py)
        for (int px = std::max(0, x - half); px <= std::min(image.width() - 1, x + half); ++px) {
            const QRgb c = image.pixel(px, py);
            sum.r += qRed(c);
            sum.g += qGreen(c);
            sum.b += qBlue(c);
            ++n;
        }
    if (n) sum = {sum.r / n, sum.g / n, sum.b / n};
    return sum;
}

// Places of the scene, as fractions of its width and height, chosen far
// apart in brightness and colour; the top corner is dark wood, the bottom
// one bright wood, so a picture upside down swaps them.
struct Marker {
    const char* what;
    double fx, fy;
};
constexpr std::array<Marker, 7> kMarkers{{
    {"dark wood, top left", 0.03, 0.04},
    {"bright wood, top right", 0.97, 0.04},
    {"bright wood, bottom left", 0.03, 0.96},
    {"red saucer, left", 0.22, 0.54},
    {"crema", 0.47, 0.46},
    {"cup rim, right", 0.66, 0.21},
    {"shadow under the saucer", 0.47, 0.79},
}};
// Their colours: warm ones have red above green above blue; the cup's
// rim is near white.
constexpr size_t kWarm[] = {0, 1, 2, 3, 4};
constexpr size_t kSaucer = 3, kRim = 5;

QImage sceneFile() {
    return QImage(QStringLiteral(VANDREL_SOURCE_DIR "/sim/usb/scenes/coffee.png"))
        .convertToFormat(QImage::Format_RGB32);
}

double chroma(const Colour& c) {
    const double high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
    return high > 0 ? (high - low) / high : 0;
}

Colour at(const QImage& image, const Marker& m) {
    return patchMean(image, int(m.fx * image.width()), int(m.fy * image.height()),
                     std::max(2, image.width() / 64));
}

double correlation(const std::array<double, kMarkers.size()>& a,
                   const std::array<double, kMarkers.size()>& b) {
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) ma += a[i] / a.size(), mb += b[i] / b.size();
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The marker points of both, as text for a failure.
QString markerTable(const QImage& picture, const QImage& scene) {
    QString table;
    for (const Marker& m : kMarkers) {
        const Colour s = at(scene, m), p = at(picture, m);
        table += QString::asprintf("\n  %-26s scene %5.1f %5.1f %5.1f, picture %5.1f %5.1f %5.1f",
                                   m.what, s.r, s.g, s.b, p.r, p.g, p.b);
    }
    return table;
}

// The marker points' brightness follows the scene's: a picture upside down
// or mirrored swaps the wood's corners.
::testing::AssertionResult sameBrightness(const QImage& picture, const QImage& scene) {
    std::array<double, kMarkers.size()> sceneLuma{}, pictureLuma{};
    for (size_t i = 0; i < kMarkers.size(); ++i) {
        sceneLuma[i] = at(scene, kMarkers[i]).luma();
        pictureLuma[i] = at(picture, kMarkers[i]).luma();
    }
    const double r = correlation(sceneLuma, pictureLuma);
    if (r >= 0.9) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "brightness of the marker points correlates " << r << " with the scene's"
           << qPrintable(markerTable(picture, scene));
}

// The picture shows the scene as it is: its brightness, warm colours with
// red first and blue last (red and blue swapped puts blue first), the rim
// paler than the saucer.
::testing::AssertionResult showsScene(const QImage& picture, const QImage& scene) {
    const ::testing::AssertionResult brightness = sameBrightness(picture, scene);
    if (!brightness) return brightness;
    for (size_t i : kWarm) {
        const Colour c = at(picture, kMarkers[i]);
        if (!(c.r > c.g && c.g > c.b))
            return ::testing::AssertionFailure()
                   << kMarkers[i].what << " is not red before green before blue"
                   << qPrintable(markerTable(picture, scene));
    }
    if (!(chroma(at(picture, kMarkers[kRim])) + 0.2 < chroma(at(picture, kMarkers[kSaucer]))))
        return ::testing::AssertionFailure()
               << "the rim is not paler than the saucer" << qPrintable(markerTable(picture, scene));
    return ::testing::AssertionSuccess();
}

class LiveViewUserTest : public SceneWindowTest {
  protected:
    // Until automatic exposure (on at open) settled, then one more frame.
    void waitExposureSettled() {
        EXPECT_TRUE(apptest::waitFor(
            [&] {
                int stable = 0;
                return g_lib->Vandrelcam_get_Option(handle(), 0x50, &stable) >= 0 && stable == 1;
            },
            30000))
            << "automatic exposure did not settle";
        ASSERT_TRUE(waitFrames(2));
    }
    // The Snap button; the picture of the image tab it opens.
    QImage snap() {
        ZxTabWidget* tabs = Access::tabs(*window);
        const int before = tabs->count();
        QTest::mouseClick(panel->curCapturePanel()->captureButton(), Qt::LeftButton);
        if (!apptest::waitFor([&] { return tabs->count() == before + 1; })) return QImage();
        auto* view = qobject_cast<ZxView*>(tabs->widget(before));
        return view ? view->getCurImage().convertToFormat(QImage::Format_RGB32) : QImage();
    }
};

TEST_F(LiveViewUserTest, AClickedCameraShowsTheSceneUprightInItsColoursAsDoItsSnapshots) {
    plug("Model09");
    startProgram();
    ZxUCamera* camera = clickFirstCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(window->curView(), liveView());
    EXPECT_EQ(camera->curParams.vFlip.value, 0);
    EXPECT_EQ(camera->curParams.hFlip.value, 0);
    waitExposureSettled();
    const QImage scene = sceneFile();
    ASSERT_FALSE(scene.isNull());
    const QImage live = liveImage();
    ASSERT_EQ(live.size(), QSize(camera->width(), camera->height()));
    EXPECT_TRUE(showsScene(live, scene)) << "live view";
    APPTEST_SHOOT(*window, "user_live_view.png");

    // A snapshot at the live size is the next live frame; one at the other
    // size comes from the camera's still road.
    const QImage sameSize = snap();
    ASSERT_EQ(sameSize.size(), live.size());
    EXPECT_TRUE(showsScene(sameSize, scene)) << "snapshot at the live size";
    QComboBox* snapSize = panel->curCapturePanel()->snapResBox();
    ASSERT_EQ(snapSize->count(), 2);
    QTest::keyClick(snapSize, Qt::Key_End);
    ASSERT_EQ(snapSize->currentIndex(), 1);
    const QImage still = snap();
    ASSERT_EQ(still.size(), QSize(640, 480));
    EXPECT_TRUE(showsScene(still, scene)) << "snapshot from the still road";

    // Flip > Vertical turns the picture upside down.
    auto* flips = window->findChild<ZxFlipPanel*>();
    ASSERT_NE(flips, nullptr);
    if (!flips->groupBoxShown())
        QTest::mouseClick(flips->navBar()->collapseButton(), Qt::LeftButton);
    ASSERT_TRUE(flips->vFlipBox()->isVisible());
    QCheckBox* vertical = flips->vFlipBox();
    // On its box: a check box stretched across the panel takes clicks on its
    // box and label only.
    QTest::mouseClick(vertical, Qt::LeftButton, {}, QPoint(8, vertical->height() / 2));
    EXPECT_EQ(camera->curParams.vFlip.value, 1);
    // Frames already on their way come unturned; a loaded machine may hold
    // a few of them.
    const QImage upsideDown = scene.mirrored(false, true);
    apptest::waitFor([&] { return bool(sameBrightness(liveImage(), upsideDown)); }, 30000);
    EXPECT_TRUE(sameBrightness(liveImage(), upsideDown)) << "flipped vertically";
}

}  // namespace
