// Pictures for a person to look at: an image view with shapes drawn through
// the manager (one selected, with its handles and labels), the measurement
// table filled from it, and the property dialog of the selected shape.
#include <QImage>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "measure/info_dialog.h"
#include "measure/info_table.h"
#include "measure/measure_info.h"
#include "tests/app/measure/manager_fixture.h"
#include "tests/app/support/screenshot_support.h"
#include "views/present_widget.h"

namespace measuretest {
namespace {

// The fake environment with the program's own English texts.
class EnglishEnv : public FakeMeasureEnv {
  public:
    QString measureText(const char* id) const override { return g_ml->value(id); }
};

TEST(MeasureUiScreenshotTest, AViewWithShapesItsTableAndAPropertyDialog) {
    EnglishEnv env;
    env.calibrate(2e6, UnitUm);
    const QImage photo(QStringLiteral(VANDREL_SOURCE_DIR "/sim/usb/scenes/coffee.png"));
    ASSERT_FALSE(photo.isNull());
    const QImage image = photo.scaled(800, 600).convertToFormat(QImage::Format_ARGB32);

    ZxPresentWidget view(false);
    view.resize(800, 600);
    view.present(image);
    view.setScale(1.0);
    ZxMeasureManager& manager = *view.getMManager();
    const auto draw = [&](eMMode mode, const QList<QPointF>& presses) {
        manager.setMeasureMode(mode);
        for (const QPointF& p : presses) {
            QMouseEvent e(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
            manager.mouseMove(p);
            manager.mousePress(&e, p);
        }
    };
    draw(ModeRect, {{80, 80}, {300, 220}});
    draw(ModeCircle, {{520, 160}, {600, 160}});
    draw(ModeAngle, {{120, 520}, {220, 360}, {360, 520}});
    draw(ModeArbLine, {{420, 420}, {720, 540}});
    manager.setMeasureMode(ModeSelect);
    for (ZxShape* s : manager.m_shapes) s->m_showLabel = s->m_shapeLabel;
    manager.choseShape(1, false);
    manager.updateAll();
    APPTEST_SHOOT(view, "measure_view_with_shapes.png");

    ZxMeasureInfo table;
    table.resize(1500, 220);
    QList<tagShapeItem> rows;
    manager.getShapeItemList(rows);
    for (const tagShapeItem& row : rows) table.addShapeItem(row);
    table.choseShapeItem(1, true);
    EXPECT_EQ(table.rowCount(), 4);
    APPTEST_SHOOT(table, "measure_table.png");

    InfoDialog dialog(nullptr);
    dialog.setShapeItem(manager.getInfo(1));
    APPTEST_SHOOT(dialog, "measure_property_dialog.png");
}

}  // namespace
}  // namespace measuretest
