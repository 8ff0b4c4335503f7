// The measurement column page and the default-pen page: fixed entries,
// clicks toggling, flag lists of the right and the wrong length; pens
// loaded without echo, one editor's change replacing its entry alone, and
// the defaults.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "measure/measure_item.h"
#include "measure/option_panel.h"
#include "measure/prop_tree_item.h"
#include "measure/shape_set_panel.h"
#include "measure/shapes/measure_vocabulary.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// Drives the column page and the pen page through their own widgets, then compares what
// getStates() and props() return with lists built here. flags() makes uniform lists that serve
// both as expected states and as input of a wrong length. loadedPens() makes one entry per shape
// type with values that change with the index, so an entry in the wrong place shows up. Each test
// keeps one panel throughout, and every step starts from the state the step before left, so the
// steps cannot be reordered freely.
QList<bool> flags(int count, bool value) {
    QList<bool> list;
    for (int i = 0; i < count; ++i) list << value;
    return list;
}

TEST(OptionPanelTest, FixedEntriesClicksAndFlagLists) {
    ZxOptionPanel panel;
    auto* list = panel.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    const QStringList columns = getInfoList(true);
    ASSERT_EQ(list->count(), columns.size());
    EXPECT_EQ(panel.getStates(), flags(columns.size(), true));
    // Finds a column by its translated text. The list rows, the columns and the states share one
    // order, so the same index serves all three; an unknown text gives -1, which the ASSERT_GE
    // checks stop before item(row) is used.
    const auto rowOf = [&](const char* id) { return int(columns.indexOf(g_ml->value(id))); };
    for (const char* fixed : {"ids_layer0", "ids_lock", "ids_type"}) {
        const int row = rowOf(fixed);
        ASSERT_GE(row, 0) << fixed;
        // Emitting the signal by hand runs the page's click handling without a mouse event, so the
        // panel need not be shown.
        emit list->itemClicked(list->item(row));
        EXPECT_TRUE(panel.getStates()[row]) << fixed << " stays shown";
    }
    const int name = rowOf("ids_name");
    ASSERT_GE(name, 0);
    emit list->itemClicked(list->item(name));
    EXPECT_FALSE(panel.getStates()[name]);
    emit list->itemClicked(list->item(name));
    EXPECT_TRUE(panel.getStates()[name]);

    QList<bool> lastOff = flags(columns.size(), true);
    // One entry off makes this state differ from the all-true start and from the all-false lists
    // below, so an ignored list can be told from an applied one.
    lastOff.last() = false;
    panel.setStates(lastOff);
    EXPECT_EQ(panel.getStates(), lastOff);
    panel.setStates(flags(columns.size() - 1, false));  // one short: ignored
    EXPECT_EQ(panel.getStates(), lastOff);
    panel.setStates(flags(columns.size() + 1, false));
    EXPECT_EQ(panel.getStates(), lastOff);
    panel.resize(300, 420);
    EXPECT_FALSE(APPTEST_SHOOT(panel, "option_columns_page.png").isEmpty());
}

QList<tagShapeProperty> loadedPens() {
    QList<tagShapeProperty> pens;
    for (int i = 0; i < kDefaultPenCount; ++i) {
        tagShapeProperty p;
        p.type = i;
        p.penWidth = i % 9;
        p.penStyle = i % 5;
        // The index is shifted by three, so each entry takes the default colour of another type:
        // entry 7 gets that of type 10.
        p.color = getDefColor(static_cast<eShapeType>((i + 3) % kDefaultPenCount));
        pens << p;
    }
    return pens;
}

TEST(ShapeSetPanelTest, LoadEditAndDefaults) {
    ZxShapeSetPanel panel;
    ASSERT_EQ(panel.tree()->topLevelItemCount(), kDefaultPenCount);
    EXPECT_EQ(panel.tree()->topLevelItem(1)->text(0), typeToStringFull(Ellipse));
    EXPECT_TRUE(panel.tree()->topLevelItem(24)->isExpanded());

    const QList<tagShapeProperty> pens = loadedPens();
    panel.setProps(pens);
    // Filling the editors must not write back into the entries, or the loaded type would already
    // be lost here.
    EXPECT_EQ(panel.props(), pens) << "loading is no edit";
    EXPECT_EQ(panel.editor(7)->getWidth(), 7);
    // Entry 7 was loaded with style 7 % 5 = 2, which has to be PenDot; adding 0 turns the
    // enumerator into a plain integer for the comparison.
    EXPECT_EQ(panel.editor(7)->getStyle(), PenDot + 0);
    EXPECT_EQ(panel.editor(7)->getColor(), pens[7].color);

    // Only the ellipse's colour changes: its entry is replaced whole.
    auto* colours = qobject_cast<QComboBox*>(panel.editor(Ellipse)->colorItem()->editor());
    ASSERT_NE(colours, nullptr);
    // The modulo wraps from the last colour to the first, so the index moves wherever the
    // selection stood.
    colours->setCurrentIndex((colours->currentIndex() + 1) % colours->count());
    QList<tagShapeProperty> expected = pens;
    // Starting from a default entry means the type set by loadedPens() is not expected to survive
    // the edit; only width, style and colour come from the editor.
    expected[Ellipse] = tagShapeProperty{};
    expected[Ellipse].penWidth = pens[Ellipse].penWidth;
    expected[Ellipse].penStyle = pens[Ellipse].penStyle;
    expected[Ellipse].color = panel.editor(Ellipse)->getColor();
    EXPECT_NE(expected[Ellipse].color, pens[Ellipse].color);
    EXPECT_EQ(panel.props(), expected);
    panel.resize(360, 520);
    EXPECT_FALSE(APPTEST_SHOOT(panel, "option_pens_page.png").isEmpty());

    panel.defaultButton()->click();
    ASSERT_EQ(panel.props().size(), kDefaultPenCount);
    for (int i = 0; i < kDefaultPenCount; ++i) {
        EXPECT_EQ(panel.props()[i].penWidth, 0);
        EXPECT_EQ(panel.props()[i].penStyle, PenSolid);
        EXPECT_EQ(panel.props()[i].color, getDefColor(static_cast<eShapeType>(i))) << i;
        EXPECT_EQ(panel.editor(i)->getWidth(), 0);
    }
    // Two literal colours pin the defaults down, as the loop only compares them with getDefColor()
    // itself.
    EXPECT_EQ(panel.props()[Rect].color, QColor(Qt::blue));
    EXPECT_EQ(panel.props()[Point].color, QColor(0, 128, 0));
}

}  // namespace
