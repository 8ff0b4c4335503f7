// The exposure rectangle measures where the user puts it on the live view:
// dragged with the mouse onto the bright cup rim at the top of the picture
// or onto the dark shadow at its bottom, automatic exposure brings the
// picture inside it to the target, not the picture at its mirror image.
#include <QApplication>
#include <QImage>
#include <QLibrary>
#include <QMouseEvent>
#include <QPushButton>

#include "panels/exposure/exp_panel.h"
#include "panels/nav_bar.h"
#include "tests/app/user/scene_window_fixture.h"
#include "views/aux_rect.h"

namespace {

using namespace usertest;

class ExposureRectUserTest : public SceneWindowTest {
  protected:
    // Where image point `p` of the live view is on its drawing widget.
    QPoint onWidget(const QPointF& p) const {
        ZxPresentWidget* w = liveView()->presentWidget();
        const QPointF centre = w->centerToImageCrood();
        const double scale = w->getScale();
        return QPoint(qRound((w->width() - 1) / 2 + (p.x() - centre.x()) * scale),
                      qRound((w->height() - 1) / 2 + (p.y() - centre.y()) * scale));
    }
    // A move of the mouse over the widget with `buttons` held, as the window
    // system sends it (QTest only moves the cursor, which sends no move on
    // the offscreen screen).
    static void moveMouse(QWidget* w, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    // The exposure rectangle dragged by its body until its centre is at
    // `centre` (image pixels): over it, press, move, release.
    void dragExposureRect(const QPointF& centre) {
        ZxPresentWidget* w = liveView()->presentWidget();
        const QPointF from = QRectF(w->aeRect()->getAuxRect()).center();
        moveMouse(w, onWidget(from), Qt::NoButton);
        QTest::mousePress(w, Qt::LeftButton, {}, onWidget(from));
        const QPointF step = (centre - from) / 4;
        for (int i = 1; i <= 4; ++i) moveMouse(w, onWidget(from + step * i), Qt::LeftButton);
        QTest::mouseRelease(w, Qt::LeftButton, {}, onWidget(centre));
    }
    unsigned short target() const {
        using Target = decltype(&Vandrelcam_get_AutoExpoTarget);
        auto get =
            reinterpret_cast<Target>(g_lib->camLib->resolve("Vandrelcam_get_AutoExpoTarget"));
        unsigned short t = 0;
        if (get) get(handle(), &t);
        return t;
    }
};

TEST_F(ExposureRectUserTest, AutomaticExposureMeasuresWhereTheRectangleIsDragged) {
    plug("Model09");
    startProgram();
    ZxUCamera* camera = clickFirstCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(settle(10, 60).settled);
    // The exposure panel opened shows the rectangle while automatic
    // exposure is on.
    ZxExpPanel* exposurePanel = panel->curExpPanel();
    ASSERT_NE(exposurePanel, nullptr);
    if (!exposurePanel->groupBoxShown())
        QTest::mouseClick(exposurePanel->navBar()->collapseButton(), Qt::LeftButton);
    ZxAuxRect* rect = liveView()->presentWidget()->aeRect();
    ASSERT_FALSE(rect->m_hidden);
    const double wanted = target();
    ASSERT_GT(wanted, 0);

    struct Place {
        const char* what;
        QPointF centre;  // of the 320 x 240 rectangle on the 1280 x 960 frame
    };
    // The cup's rim above and the shadow below, at each other's mirror place.
    for (const Place& place : {Place{"bright rim at the top", {640, 150}},
                               Place{"dark shadow at the bottom", {640, 810}}}) {
        SCOPED_TRACE(place.what);
        dragExposureRect(place.centre);
        const QRect shown = rect->getAuxRect();
        ASSERT_LT(QLineF(QRectF(shown).center(), place.centre).length(), 4.0)
            << "the rectangle did not follow the mouse";
        const Settling s = settle(10, 60);
        ASSERT_TRUE(s.settled) << s.held.time << " us, gain " << s.held.gain;
        const double luma = meanLuma(liveImage(), shown);
        EXPECT_GT(luma, 0.75 * wanted) << s.held.time << " us, gain " << s.held.gain;
        EXPECT_LT(luma, 1.75 * wanted) << s.held.time << " us, gain " << s.held.gain;
    }
}

}  // namespace
