// The measurement tool bar: tool order and icons, drop-down sub-tools
// remembered and re-reported, the layer/burn switch, clamped boxes, the
// calibration refill and the two enabling calls kept apart.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "common/build_constants.h"
#include "common/icon_proxy_style.h"
#include "common/map_loader.h"
#include "measure/measure_bar.h"
#include "measure/zx_action.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// The types the bar reports through clicked.
struct ClickedTypes {
    // The connection captures this and has no context object, so it outlasts the recorder; the bar
    // must not emit clicked once the recorder is gone.
    explicit ClickedTypes(ZxMeasureBar& bar) {
        QObject::connect(&bar, &ZxMeasureBar::clicked, [this](eActType t) { types << t; });
    }
    QList<int> types;
};

TEST(MeasureBarTest, ToolsInTheirOrderWithDropDowns) {
    ZxMeasureBar bar;
    EXPECT_FALSE(bar.isEnabled()) << "created disabled";
    EXPECT_EQ(bar.iconSize(), QSize(22, 22));
    EXPECT_FALSE(bar.isFloatable());
    const QList<ZxAction*> tools = bar.tools();
    QList<int> types;
    QList<int> menus;
    for (ZxAction* tool : tools) {
        types << tool->m_actType;
        menus << tool->subActions().size();
        EXPECT_TRUE(tool->isCheckable());
        EXPECT_FALSE(tool->icon().isNull());
        EXPECT_FALSE(tool->toolTip().isEmpty()) << tool->m_actType;
    }
    // Both lists run by position in the bar, not by type: tools[11] has type 16 and three
    // sub-tools, and tools[9] has type 14. The later tests reach the circle and the rectangle
    // through these positions, so reordering the tools breaks them too.
    EXPECT_EQ(types, (QList<int>{0, 1, 4, 2, 5, 8, 10, 12, 13, 14, 15, 16, 19, 21, 22, 23}));
    EXPECT_EQ(menus, (QList<int>{0, 0, 0, 2, 3, 2, 2, 0, 0, 0, 0, 3, 2, 0, 0, 0}));
    EXPECT_NE(dynamic_cast<IconProxyStyle*>(tools[11]->subMenu()->style()), nullptr);
    // The bar reads: units, calibrations | select | point ... text, scale
    // bar | calibration | layer/burn, export |.
    QStringList layout;
    // The four named actions are matched by pointer before the cast, so each gets its own word
    // even if it is a ZxAction as well. Whatever matches nothing counts as a box.
    for (QAction* a : bar.actions()) {
        if (a->isSeparator())
            layout << QStringLiteral("|");
        else if (a == bar.scaleBarAction())
            layout << QStringLiteral("scale");
        else if (a == bar.calibrationAction())
            layout << QStringLiteral("calib");
        else if (a == bar.layerAction())
            layout << QStringLiteral("layer");
        else if (a == bar.exportAction())
            layout << QStringLiteral("export");
        else if (qobject_cast<ZxAction*>(a))
            layout << QString::number(static_cast<ZxAction*>(a)->m_actType);
        else
            layout << QStringLiteral("box");
    }
    EXPECT_EQ(
        layout.join(' '),
        QStringLiteral("box box | 0 | 1 4 2 5 8 10 12 13 14 15 16 19 21 22 23 scale | calib | "
                       "layer export |"));
    EXPECT_EQ(bar.unitBox()->count(), 7);
    EXPECT_EQ(bar.unitBox()->itemText(0), QStringLiteral("Pixel"));
    EXPECT_EQ(bar.unitBox()->itemText(6), g_ml->value("ids_in") + QStringLiteral("(in)"));
    EXPECT_EQ(bar.magnifyBox()->width(), 90);
}

TEST(MeasureBarTest, SubToolsAreRememberedAndReportedAgain) {
    ZxMeasureBar bar;
    bar.setEnabled(true);
    ClickedTypes clicked(bar);
    ZxAction* circle = bar.tools()[11];
    const QIcon shown = circle->icon();
    circle->subActions()[1]->trigger();  // the two-point circle
    circle->trigger();                   // the button itself
    bar.tools()[9]->trigger();           // the rectangle
    // The first 17 comes from the sub-tool and the second from the button, which repeats the last
    // chosen sub-tool instead of its own type 16. The 14 is the rectangle.
    EXPECT_EQ(clicked.types, (QList<int>{17, 17, 14}));
    EXPECT_EQ(circle->icon().cacheKey(), shown.cacheKey()) << "the button keeps circle.svg";
    EXPECT_TRUE(circle->subActions()[1]->isChecked());
    EXPECT_TRUE(bar.tools()[9]->isChecked());
    bar.setSelectMode();
    EXPECT_TRUE(bar.selectToolChecked());
    EXPECT_FALSE(bar.tools()[9]->isChecked());
    EXPECT_EQ(clicked.types.size(), 3) << "setSelectMode emits nothing";
}

TEST(MeasureBarTest, LayerSwitchBoxesAndEnabling) {
    ZxMeasureBar bar;
    QSignalSpy layer(&bar, &ZxMeasureBar::saveWithLayer);
    // A cache key identifies an icon's contents, not its looks. After two switches the mode is the
    // starting one again, yet the key must differ, which shows that the icon was assigned anew.
    const qint64 normIcon = bar.layerAction()->icon().cacheKey();
    EXPECT_TRUE(bar.withLayer());
    bar.layerAction()->trigger();
    EXPECT_EQ(bar.layerAction()->toolTip(), QStringLiteral("Burn Mode"));
    bar.layerAction()->trigger();
    EXPECT_EQ(bar.layerAction()->toolTip(), QStringLiteral("Layer Mode"));
    ASSERT_EQ(layer.size(), 2);
    EXPECT_FALSE(layer[0][0].toBool());
    EXPECT_TRUE(layer[1][0].toBool());
    EXPECT_NE(bar.layerAction()->icon().cacheKey(), normIcon) << "set afresh";
    bar.setWithLayer(false);
    EXPECT_EQ(bar.layerAction()->toolTip(), QStringLiteral("Burn Mode"));
    EXPECT_FALSE(bar.withLayer());
    EXPECT_EQ(layer.size(), 2) << "setWithLayer emits nothing";

    // Each row gives the indexes asked for and those expected back. The seven units allow 0 to 6,
    // so 9 becomes 6 and -1 becomes 0; the last row is in range and must pass unchanged.
    const struct {
        int unit, magnify;
        int unitShown, magnifyShown;
    } clamps[] = {{9, -3, 6, 0}, {-1, 7, 0, 2}, {3, 1, 3, 1}};
    // Two calibrations after the leading NA entry make indexes 0 to 2, hence 7 ends at 2 in the
    // loop below.
    bar.addCalibrations(
        {{QStringLiteral("10X"), 1e6, UnitUm}, {QStringLiteral("40X"), 4e6, UnitMm}});
    for (const auto& c : clamps) {
        bar.setUnitIndex(c.unit);
        bar.setMagnifyIndex(c.magnify);
        EXPECT_EQ(bar.unitIndex(), c.unitShown) << c.unit;
        EXPECT_EQ(bar.magnifyIndex(), c.magnifyShown) << c.magnify;
    }

    // enableBtn and setEnable leave each other's controls alone.
    bar.setEnable(true);
    bar.enableBtn(false);
    EXPECT_FALSE(bar.toolsEnabled());
    // The bar is created disabled and stays so here, so isEnabled() on a child would be false in
    // either case. isEnabledTo(&bar) leaves the bar's own state out and shows what enableBtn did
    // to the box.
    EXPECT_FALSE(bar.unitBox()->isEnabledTo(&bar));
    EXPECT_FALSE(bar.calibrationAction()->isEnabled());
    EXPECT_TRUE(bar.exportAction()->isEnabled());
    EXPECT_TRUE(bar.layerAction()->isEnabled());
    EXPECT_TRUE(bar.deleteAllAction()->isEnabled());
    bar.enableBtn(true);
    // The opposite combination: the tools and boxes must stay enabled while the export action goes
    // off.
    bar.setEnable(false);
    EXPECT_TRUE(bar.toolsEnabled());
    EXPECT_TRUE(bar.magnifyBox()->isEnabledTo(&bar));
    EXPECT_FALSE(bar.exportAction()->isEnabled());
}

TEST(MeasureBarTest, CalibrationRefillKeepsTheIndexWhereItCan) {
    ZxMeasureBar bar;
    QSignalSpy magnify(&bar, &ZxMeasureBar::curMagnifyChanged);
    // An empty list still leaves the NA entry, so the box is never without a current item here.
    bar.addCalibrations({});
    EXPECT_EQ(bar.magnifyBox()->count(), 1);
    EXPECT_EQ(bar.magnifyBox()->currentText(), QStringLiteral("NA"));
    const QList<Calibration> three = {
        {QStringLiteral("4X"), 1, 1}, {QStringLiteral("10X"), 2, 2}, {QStringLiteral("40X"), 3, 3}};
    bar.addCalibrations(three);
    // NA holds index 0, so 3 is 40X. The refill with 4X alone leaves indexes 0 and 1, and 3 drops
    // to 1.
    bar.setMagnifyIndex(3);
    bar.addCalibrations(three.mid(0, 1));
    EXPECT_EQ(bar.magnifyIndex(), 1) << "a shorter list: its last entry";
    // Sets the index explicitly, so the next check does not depend on what the shorter list left
    // remembered. Growing from two entries to four must then keep 1 and not jump to the new last
    // entry, 3.
    bar.setMagnifyIndex(1);
    bar.addCalibrations(three);
    EXPECT_EQ(bar.magnifyIndex(), 1) << "a longer list: the remembered entry";
    EXPECT_EQ(bar.magnifyBox()->itemText(3), QStringLiteral("40X"));
    EXPECT_FALSE(magnify.isEmpty());
}

TEST(MeasureBarTest, EveryIconLoads) {
    int count = 0;
    QDirIterator it(QStringLiteral(":/images/measure"));
    while (it.hasNext()) {
        const QString path = it.next();
        // Reads the file directly first, then through QIcon at the bar's icon size, as the two can
        // fail separately.
        EXPECT_FALSE(QImageReader(path).read().isNull()) << path.toStdString();
        EXPECT_FALSE(QIcon(path).pixmap(22, 22).isNull()) << path.toStdString();
        ++count;
    }
    // If the resource directory were empty the loop would not run and the test would pass without
    // checking anything. Adding or removing an icon means changing this number.
    EXPECT_EQ(count, 34);
}

TEST(MeasureBarTest, Screenshot) {
    ZxMeasureBar bar;
    bar.setEnabled(true);
    bar.addCalibrations({{QStringLiteral("10X"), 1e6, UnitUm}});
    bar.setMagnifyIndex(1);
    bar.setUnitIndex(UnitUm);
    // setChecked marks the circle button without triggering it, so the picture shows it pressed
    // while no tool is reported.
    bar.tools()[11]->setChecked(true);
    // The bar was not laid out by a window, so it takes its preferred size before the picture; the
    // menu below needs the same.
    bar.resize(bar.sizeHint());
    EXPECT_FALSE(APPTEST_SHOOT(bar, "measure_bar.png").isEmpty());
    QMenu* menu = bar.tools()[11]->subMenu();
    // Highlights the second entry, as hovering would, so the picture includes the active look.
    menu->setActiveAction(menu->actions()[1]);
    menu->resize(menu->sizeHint());
    EXPECT_FALSE(APPTEST_SHOOT(*menu, "measure_bar_circle_menu.png").isEmpty());
}

}  // namespace
