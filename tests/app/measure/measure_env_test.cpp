// The main window as the shapes' environment: installed while it lives, it
// answers the current view's zoom and manager resolution, the measurement
// tool bar's unit, its default pens (cross-hairs included), the translated
// texts and its message box; before and after it the plain environment
// answers uncalibrated, without a view.
#include <gtest/gtest.h>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "measure/measure_bar.h"
#include "measure/shapes/box_shapes.h"
#include "measure/shapes/cross_hair_shapes.h"
#include "measure/shapes/line_shapes.h"
#include "measure/shapes/measure_env.h"
#include "shell/tab_widget.h"
#include "tests/app/support/app_test_support.h"

namespace {

using Access = MainWindowTestAccess;

class ZoomedView : public apptest::TestView {
  public:
    double getScale() const override { return 2.5; }
};

void expectPlain(const MeasureEnv& env) {
    EXPECT_EQ(env.getResolution(), 0);
    EXPECT_EQ(env.getUnit(), UnitPx);
    EXPECT_FALSE(env.viewScale().has_value());
    EXPECT_EQ(env.measureText("ids_sheet5"), g_ml->value("ids_sheet5"));
    EXPECT_EQ(env.shapeProperty(CrossVLine).color, crossHairColor());
    EXPECT_EQ(env.shapeProperty(Rect).color, QColor(QLatin1String("blue")));
}

class MeasureEnvTest : public ::testing::Test {
  protected:
    void SetUp() override { apptest::clearStore(); }
    void TearDown() override { apptest::clearStore(); }
};

TEST_F(MeasureEnvTest, TheMainWindowAnswersWhileItLives) {
    expectPlain(measureEnv());
    {
        MainWindow window;
        EXPECT_EQ(&measureEnv(), static_cast<MeasureEnv*>(&window));
        EXPECT_FALSE(measureEnv().viewScale().has_value());

        // The stored default pen of a type; the cross-hairs' own colour.
        Access::shapeProps(window)[Rect].color = Qt::darkMagenta;
        Access::shapeProps(window)[Rect].penWidth = 3;
        const ZxRect rect;
        EXPECT_EQ(rect.m_color, QColor(Qt::darkMagenta));
        EXPECT_EQ(rect.m_penWidth, 3);
        const ZxCrossHLine cross;
        EXPECT_TRUE(cross.m_color.isValid());
        EXPECT_EQ(cross.m_color, crossHairColor());

        // An image view whose manager holds 0.5 micrometres a pixel.
        auto* view = new ZoomedView;
        view->m_manager->setResolution(2e6);
        ZxTabWidget* tabs = Access::tabs(window);
        tabs->setCurrentIndex(tabs->addTab(view, QStringLiteral("view")));
        ASSERT_EQ(window.curView(), view);
        Access::measureBar(window)->setUnitIndex(UnitUm);
        EXPECT_EQ(measureEnv().viewScale(), 2.5);
        EXPECT_EQ(measureEnv().getResolution(), 2e6);
        EXPECT_EQ(measureEnv().getUnit(), UnitUm);

        ZxArbLine line;
        line.setPt(0, QPointF(0, 0));
        line.setPt(1, QPointF(100, 0));
        EXPECT_EQ(line.getLabelText(LabelLength, 0),
                  g_ml->value("ids_sheet5") + ":50.00" + g_ml->value("ids_abbrum") + " ");
        EXPECT_EQ(line.handleRect(QPointF(10, 10)).width(), 2);  // int(int(8 / 2.5) / 2) = 1
        EXPECT_DOUBLE_EQ(line.getPen().widthF(), Access::shapeProps(window)[ArbLine].penWidth
                                                     ? Access::shapeProps(window)[ArbLine].penWidth
                                                     : 1 / 2.5);

        apptest::ModalResponder responder(apptest::pressButton(MsgOk));
        EXPECT_EQ(
            measureEnv().showMeasureMessage(QStringLiteral("measured"), MsgOk | MsgCancel, MsgOk),
            unsigned(MsgOk));
        ASSERT_EQ(responder.texts().size(), 1);
        EXPECT_EQ(responder.texts()[0], QStringLiteral("measured"));
        EXPECT_EQ(responder.buttons()[0], QList<unsigned>({MsgCancel, MsgOk}));
    }
    expectPlain(measureEnv());
}

}  // namespace
