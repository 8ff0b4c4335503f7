// Pictures of the drawing widget for a person to look at: the live view with
// both auxiliary rectangles, placed shapes and a watermark over a
// photograph, and an image view zoomed in and scrolled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include "files/raw_buffer.h"
#include "measure/measure_manager.h"
#include "tests/app/support/placed_shapes.h"
#include "tests/app/support/screenshot_support.h"
#include "views/present_widget.h"

namespace {

QImage photograph() {
    return QImage(QStringLiteral(VANDREL_SOURCE_DIR "/tests/data/isp/coffee.ppm"));
}

TEST(PresentWidgetScreenshotTest, TheLiveViewAndAnImageView) {
    const QImage picture = photograph();
    ASSERT_FALSE(picture.isNull());

    ZxPresentWidget live(true);
    live.resize(360, 300);
    live.setInitSize(picture.width(), picture.height());
    // The live road: the photograph as the camera's 24-bit rows.
    const QImage rows = picture.convertToFormat(QImage::Format_RGB888);
    live.present(rows.constBits(), rows.width(), rows.height());
    live.setAuxRect(AuxRectWhiteBalance, QRect(30, 40, 90, 70));
    live.hideAuxRect(AuxRectWhiteBalance, false);
    live.setAuxRect(AuxRectExposure, QRect(130, 150, 100, 80));
    live.hideAuxRect(AuxRectExposure, false);
    apptest::addPlacedShape(*live.getMManager(), {Rect, QPointF(200, 60)});
    apptest::addPlacedShape(*live.getMManager(),
                            {Circle, QPointF(252, 120)});  // cut at the image's edge
    live.setWatermark(QStringLiteral("Ostrivo 2026-12-27"));
    EXPECT_EQ(APPTEST_SHOOT(live, "present_widget_live.png"), QSize(360, 300));

    ZxPresentWidget still(false);
    still.resize(300, 240);
    still.present(picture.convertToFormat(QImage::Format_ARGB32));
    still.setScale(2.0);
    still.setXOffset(40);
    still.setYOffset(-30);
    apptest::addPlacedShape(*still.getMManager(), {Ellipse, QPointF(150, 100)});
    APPTEST_SHOOT(still, "present_widget_image_zoomed.png");
}

}  // namespace
