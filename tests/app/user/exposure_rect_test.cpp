// The exposure rectangle measures where the user puts it on the live view:
// dragged with the mouse onto the bright cup rim at the top of the picture
// or onto the dark shadow at its bottom, automatic exposure brings the
// picture inside it to the target, not the picture at its mirror image.
#include <QImage>
#include <QLineF>
#include <QPushButton>

#include "panels/exposure/exp_panel.h"
#include "panels/nav_bar.h"
#include "tests/app/user/scene_window_fixture.h"
#include "views/aux_rect.h"

namespace {

using namespace usertest;

class ExposureRectUserTest : public SceneWindowTest {
  protected:
    // The exposure rectangle dragged by its body until its centre is at
    // `centre` (image pixels): the mouse comes over it from aside (the hover
    // picks the part a press takes), press, move, release.
    void dragExposureRect(const QPointF& centre) {
        ZxPresentWidget* w = liveView()->presentWidget();
        const auto at = [&](QPointF p) { return widgetPoint(*w, p); };
        const QPointF grip = QRectF(w->aeRect()->getAuxRect()).center();
        QTest::mouseMove(w, at(grip + QPointF(40, 40)));
        QTest::mouseMove(w, at(grip));
        QTest::mousePress(w, Qt::LeftButton, {}, at(grip));
        const QPointF step = (centre - grip) / 4;
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(w, at(grip + step * i));
        QTest::mouseRelease(w, Qt::LeftButton, {}, at(centre));
    }
};

TEST_F(ExposureRectUserTest, AutomaticExposureMeasuresWhereTheRectangleIsDragged) {
    plug("Model09");
    startProgram();
    ZxUCamera* camera = clickFirstCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(settleExposure(10, 60).settled);
    // The exposure panel opened shows the rectangle while automatic
    // exposure is on.
    ZxExpPanel* exposurePanel = panel->curExpPanel();
    ASSERT_NE(exposurePanel, nullptr);
    if (!exposurePanel->groupBoxShown())
        QTest::mouseClick(exposurePanel->navBar()->collapseButton(), Qt::LeftButton);
    ZxAuxRect* rect = liveView()->presentWidget()->aeRect();
    ASSERT_FALSE(rect->m_hidden);
    const double wanted = exposureTarget();
    ASSERT_GT(wanted, 0);

    struct Place {
        const char* what;
        QPointF centre;  // of the 320 x 240 rectangle on the 1280 x 960 frame
        const char* shot;
    };
    // The cup's rim above and the shadow below, at each other's mirror place.
    for (const Place& place :
         {Place{"bright rim at the top", {640, 150}, "user_exposure_rect_top.png"},
          Place{"dark shadow at the bottom", {640, 810}, "user_exposure_rect_bottom.png"}}) {
        SCOPED_TRACE(place.what);
        dragExposureRect(place.centre);
        const QRect shown = rect->getAuxRect();
        ASSERT_LT(QLineF(QRectF(shown).center(), place.centre).length(), 4.0)
            << "the rectangle did not follow the mouse";
        const Settling s = settleExposure(10, 60);
        ASSERT_TRUE(s.settled) << s.held.time << " us, gain " << s.held.gain;
        const double luma = meanLuma(liveImage(), shown);
        EXPECT_GT(luma, 0.75 * wanted) << s.held.time << " us, gain " << s.held.gain;
        EXPECT_LT(luma, 1.75 * wanted) << s.held.time << " us, gain " << s.held.gain;
        shoot(place.shot);
    }
}

}  // namespace
