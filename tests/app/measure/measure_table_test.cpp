// The measurement table, its cells and the property dialog: rows that
// mirror the shapes' rows, clicks told apart by the timer, the keys, the
// table messages and their values, cell edits, and what the dialog shows.
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "measure/info_dialog.h"
#include "measure/info_table.h"
#include "measure/measure_cells.h"
#include "measure/measure_info.h"
#include "measure/measure_item.h"
#include "tests/app/measure/manager_fixture.h"

namespace measuretest {
namespace {

using TableMsg = std::pair<int, int>;

class TableTest : public ManagerTest {
  protected:
    void SetUp() override {
        ManagerTest::SetUp();
        QObject::connect(&table, &ZxMeasureInfo::postTableMsg, [this](eMMsg msg, int value) {
            sent.push_back({msg, value});
        });
        table.resize(1200, 300);
    }
    // Rows for shapes of the manager, as the main window adds them.
    void fill() {
        QList<tagShapeItem> rows;
        manager.getShapeItemList(rows);
        for (const tagShapeItem& row : rows) table.addShapeItem(row);
    }
    void key(int k, bool press = true) {
        QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, k, Qt::NoModifier);
        press ? table.handleKeyPressEvent(&e, false) : table.handleKeyReleaseEvent(&e);
    }
    void click(int row) {
        emit table.table()->tableCellSingleClicked(table.table()->model()->index(row, 3));
    }
    template <typename T>
    T* editorAt(int row, int column) {
        return qobject_cast<T*>(table.cell(row, column)->editor());
    }

    ZxMeasureInfo table;
    std::vector<TableMsg> sent;
};

TEST_F(TableTest, RowsMirrorTheShapesRows) {
    rect(10, 10);
    add(Point, {{50, 60}});
    add(Text, {{100, 100}, {200, 140}});
    manager.m_shapes[2]->setText(QString(""));
    fill();
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.table()->columnCount(), 19);
    EXPECT_EQ(editorAt<QLabel>(0, 2)->text(), QStringLiteral("Box"));
    EXPECT_EQ(editorAt<QLabel>(0, 3)->text(), QStringLiteral("R1"));
    EXPECT_EQ(editorAt<QLabel>(0, 5)->text(), QStringLiteral("--")) << "no text";
    EXPECT_EQ(editorAt<QLabel>(2, 5)->text(), QString()) << "an empty text";
    EXPECT_EQ(editorAt<QLabel>(0, 11)->text(), QStringLiteral("1200.00"));
    EXPECT_EQ(editorAt<QLabel>(1, 11)->text(), QStringLiteral("--"));
    EXPECT_EQ(editorAt<InfoPointItem>(1, 6)->point(), QPointF(50, 60));
    EXPECT_EQ(editorAt<InfoPointItem>(1, 7)->xItem()->text(), QStringLiteral("--"));
    // A locked row locks every cell but the lock itself.
    manager.m_shapes[0]->m_lock = true;
    table.updateShapeItem(manager.getInfo(0));
    EXPECT_FALSE(editorAt<QWidget>(0, 0)->isEnabled());
    EXPECT_TRUE(editorAt<QWidget>(0, 1)->isEnabled());
    EXPECT_FALSE(editorAt<QWidget>(0, 17)->isEnabled());
    // Removing: a row, then everything; rows outside are ignored.
    table.rmShapeItem(5);
    table.rmShapeItem(1);
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.getShapeItem(1).name, QStringLiteral("T1"));
    table.rmShapeItem(-1);
    EXPECT_EQ(table.table()->rowCount(), 0);
    table.rmShapeItem(-1);
    EXPECT_EQ(table.getShapeItem(0).name, QString());
    EXPECT_EQ(table.getShapeItem(0).length, 0);
}

TEST_F(TableTest, ClicksSingleAndDoubleAreToldApartByTheTimer) {
    rect(10, 10);
    rect(100, 10);
    fill();
    table.show();
    InfoTable& grid = *table.table();
    grid.setClickInterval(1000);
    AnsweredDialogs cancelled([](QDialog&) { return int(QDialog::Rejected); });
    QSignalSpy singles(&grid, &InfoTable::tableCellSingleClicked);
    QSignalSpy doubles(&grid, &InfoTable::tableCellDoubleClicked);
    const QPoint nameCell = grid.visualRect(grid.model()->index(1, 3)).center();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, nameCell);
    EXPECT_TRUE(grid.clickTimer().isActive());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, nameCell);
    EXPECT_FALSE(grid.clickTimer().isActive());
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(singles.count(), 0);
    EXPECT_EQ(cancelled.count(), 1) << "the double click opened the property dialog";
    // A single click on another row chooses it; a later one on the same row
    // edits the cell clicked.
    grid.setCurrentCell(0, 3);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, nameCell);
    QMetaObject::invokeMethod(&grid, "onSingleClicked");
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(singles.count(), 1);
    EXPECT_TRUE(editorAt<InfoBaseItem>(1, 3)->lineEdit()->isHidden());
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, nameCell);
    QMetaObject::invokeMethod(&grid, "onSingleClicked");
    EXPECT_TRUE(editorAt<InfoBaseItem>(1, 3)->isEditing());
    // Outside every cell: no current cell and nothing sent.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 250));
    EXPECT_EQ(grid.currentRow(), -1);
    EXPECT_FALSE(grid.clickTimer().isActive());
}

TEST_F(TableTest, ClicksAndKeysSendTheirMessages) {
    for (int i = 0; i < 6; ++i) rect(10 + 100 * i, 10);
    fill();
    click(2);
    EXPECT_EQ(sent.back(), (TableMsg{MsgCurrentChanged, 2}));
    // Shift with no anchor set only anchors; the anchor stays for the next.
    sent.clear();
    key(Qt::Key_Shift);
    ZxMeasureInfo fresh;
    click(5);
    EXPECT_EQ(sent.back(), (TableMsg{MsgItemRange, 5 * 65536 + 2}));
    EXPECT_EQ(table.chosenRows(), (QList<int>{2, 3, 4, 5}));
    key(Qt::Key_Shift, false);
    // Control toggles, also a chosen row, and still sends 7.
    key(Qt::Key_Control);
    click(3);
    EXPECT_EQ(sent.back(), (TableMsg{MsgItemToggled, 3}));
    EXPECT_EQ(table.chosenRows(), (QList<int>{2, 4, 5}));
    key(Qt::Key_A);
    EXPECT_EQ(sent.back(), (TableMsg{MsgItemRange, 6 * 65536}));
    key(Qt::Key_Control, false);
    EXPECT_EQ(g_iMulti, 0);
    key(Qt::Key_A);
    EXPECT_EQ(sent.back(), (TableMsg{MsgItemRange, 6 * 65536})) << "A alone does nothing";
    key(Qt::Key_Escape);
    EXPECT_EQ(sent.back(), (TableMsg{MsgItemRange, -1}));
    EXPECT_TRUE(table.chosenRows().isEmpty());
    // The grid shows the chosen rows; the manager's choices send nothing.
    sent.clear();
    table.choseShapeItem(1, true);
    table.choseShapeItem(4, false);
    EXPECT_EQ(table.chosenRows(), (QList<int>{1, 4}));
    EXPECT_EQ(table.table()->selectionModel()->selectedRows().size(), 2);
    table.choseShapeItem(-1, true);
    EXPECT_TRUE(sent.empty());
    // Shift with a fresh table: the first click anchors and sends nothing.
    std::vector<TableMsg> freshSent;
    QObject::connect(&fresh, &ZxMeasureInfo::postTableMsg, [&](eMMsg m, int v) {
        freshSent.push_back({m, v});
    });
    QList<tagShapeItem> rows;
    manager.getShapeItemList(rows);
    for (const tagShapeItem& row : rows) fresh.addShapeItem(row);
    g_iMulti = kMultiShift;
    emit fresh.table()->tableCellSingleClicked(fresh.table()->model()->index(2, 0));
    EXPECT_TRUE(freshSent.empty());
    EXPECT_EQ(fresh.anchorRow(), 2);
}

// Cell edits send the row; points are clamped to the image.
TEST_F(TableTest, CellEditsSendTheRowWithClampedPoints) {
    ZxShape::m_fW = 100;
    ZxShape::m_fH = 50;
    rect(10, 10, 20, 10);
    fill();
    table.show();
    auto* centre = editorAt<InfoPointItem>(0, 6);
    const struct {
        const char* typedX;
        QPointF stored;
        bool sends;
    } cases[] = {
        {"-5", QPointF(0, 15), true},
        {"250", QPointF(100, 15), true},
        {"\uFF11\uFF12\uFF0E\uFF15", QPointF(12.5, 15), true},  // full-width 12.5
        {"twelve", QPointF(12.5, 15), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typedX);
        sent.clear();
        centre->beginEdit(true);
        centre->xItem()->lineEdit()->setText(QString::fromUtf8(c.typedX));
        emit centre->xItem()->lineEdit()->editingFinished();
        EXPECT_EQ(table.getShapeItem(0).center, c.stored);
        EXPECT_EQ(sent.size(), c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(sent.back(), (TableMsg{MsgUpdate, 0}));
        }
    }
    // The main window hands the row to the manager, one undo step.
    const int step = steps();
    manager.updateShapeWithInfo(table.getShapeItem(0));
    EXPECT_EQ(manager.m_shapes[0]->getCenterPt(), QPointF(12.5, 15));
    EXPECT_EQ(steps(), step + 1);
    // The name and the visibility button.
    sent.clear();
    auto* name = editorAt<InfoBaseItem>(0, 3);
    name->setEditState(true);
    name->lineEdit()->setText(QStringLiteral("grain"));
    emit name->lineEdit()->editingFinished();
    EXPECT_EQ(table.getShapeItem(0).name, QStringLiteral("grain"));
    editorAt<QPushButton>(0, 0)->click();
    EXPECT_FALSE(table.getShapeItem(0).visible);
    EXPECT_EQ(sent.size(), 2u);
    // The read-only type cell never edits.
    auto* type = editorAt<InfoBaseItem>(0, 2);
    type->setEditState(true);
    EXPECT_FALSE(type->isEditing());
}

TEST_F(TableTest, ColumnSwitchesAndRowComparison) {
    rect(10, 10);
    fill();
    const auto flags = [](int n) { return QVector<bool>(n, true).toList(); };
    QList<bool> states = flags(19);
    states[4] = false;
    table.setShapeItemStates(states);
    EXPECT_TRUE(table.table()->isColumnHidden(4));
    table.setShapeItemStates(flags(18));
    EXPECT_TRUE(table.table()->isColumnHidden(4)) << "a list of 18 changes nothing";
    table.setShapeItemStates(flags(19));
    EXPECT_FALSE(table.table()->isColumnHidden(4));

    tagShapeItem a = manager.getInfo(0);
    tagShapeItem b = a;
    b.index = 9;
    EXPECT_TRUE(a == b) << "the index is not compared";
    b.length += 1e-7;
    EXPECT_TRUE(a == b);
    b.length += 1e-5;
    EXPECT_FALSE(a == b);
    b = a;
    b.center += QPointF(1e-9, 0);
    EXPECT_FALSE(a == b);
}

TEST(MeasureCellsTest, LabelBoxPaletteAndEditors) {
    FakeMeasureEnv env;
    LabelItem labels(nullptr);
    EXPECT_EQ(labels.count(), 1);
    labels.setShapeLabel(0x103);
    labels.setShowLabel(0x100);
    QStringList entries;
    for (int i = 0; i < labels.count(); ++i) entries << labels.itemText(i);
    EXPECT_EQ(entries, (QStringList{"None", "All support", "Len & Wid", "Ar", "Per"}));
    EXPECT_EQ(labels.currentIndex(), 2);
    // A circle after the rectangle: its own entries only.
    labels.setShapeLabel(0x083);
    EXPECT_EQ(labels.count(), 5);
    EXPECT_EQ(labels.itemText(2), QStringLiteral("Dia"));
    labels.setCurrentIndex(1);
    EXPECT_EQ(labels.showLabel(), 0x083u);
    labels.setCurrentIndex(0);
    EXPECT_EQ(labels.showLabel(), 0u);

    PenColorItem colours(Qt::red, nullptr);
    EXPECT_EQ(colours.count(), 21);
    EXPECT_EQ(colours.getColorFromQColor(QColor(255, 0, 0, 128)), 0);
    EXPECT_EQ(colours.getColorFromQColor(Qt::white), 20);
    EXPECT_EQ(colours.getColorFromQColor(QColor(1, 2, 3)), 0);
    PenWidthItem width(3, nullptr);
    width.setValue(12);
    EXPECT_EQ(width.value(), 8);
    width.setValue(-1);
    EXPECT_EQ(width.value(), 0);

    InfoBaseItem number(ItemNumber, nullptr);
    number.setNumber(-1);
    EXPECT_EQ(number.text(), QStringLiteral("--"));
    number.setNumber(3.14159);
    EXPECT_EQ(number.text(), QStringLiteral("3.14"));
    InfoPointItem point(nullptr);
    point.setPoint({3, 4});
    EXPECT_EQ(point.xItem()->text(), QStringLiteral("3.00"));
    EXPECT_FALSE(point.yItem()->isHidden());
    point.setPoint({0, 0});
    EXPECT_EQ(point.xItem()->text(), QStringLiteral("--"));
    EXPECT_TRUE(point.yItem()->isHidden());
    // Contents of another kind leave the output alone.
    ZxMeasureItem visible(ItemVisible, nullptr);
    int untouched = 42;
    visible.getContent(&untouched);
    EXPECT_EQ(untouched, 42);
    EXPECT_FALSE(QIcon(QStringLiteral(":/images/visible.png")).pixmap(16, 16).isNull());
    EXPECT_FALSE(QIcon(QStringLiteral(":/images/line_dash_dot.png")).pixmap(64, 16).isNull());
}

// The dialog shows the measures the shape has, keeps a colour from outside
// its palette unless the colour was chosen, and OK without a change is
// Cancel.
TEST_F(TableTest, ThePropertyDialogShowsWhatTheShapeHas) {
    ZxShape* box = rect(100, 100);
    box->m_color = QColor(12, 34, 56);
    InfoDialog dialog(nullptr);
    dialog.setShapeItem(manager.getInfo(0));
    QList<int> shown;
    for (int row = 0; row < dialog.measureTable()->rowCount(); ++row)
        if (!dialog.measureTable()->isRowHidden(row)) shown << row;
    // label, centre, start, end, perimeter, area, length, width
    EXPECT_EQ(shown, (QList<int>{0, 2, 3, 4, 6, 7, 8, 11}));
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    dialog.setShapeItem(manager.getInfo(0));
    dialog.nameEdit()->setText(QStringLiteral("renamed"));
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_shapeItem.color, QColor(12, 34, 56)) << "a rename keeps the colour";
    dialog.setShapeItem(manager.getInfo(0));
    dialog.penColorItem()->setCurrentIndex(15);
    EXPECT_EQ(dialog.curShapeItem().color, QColor("blue"));

    // The lock box disables every other editor.
    dialog.lockBox()->setChecked(true);
    EXPECT_FALSE(dialog.nameEdit()->isEnabled());
    EXPECT_FALSE(dialog.visibleBox()->isEnabled());
    EXPECT_FALSE(dialog.measureTable()->isEnabled());
    EXPECT_FALSE(dialog.penColorItem()->isEnabled());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_TRUE(dialog.lockBox()->isEnabled());
}

// A double click in the table opens the dialog on the row and sends the
// edited row.
TEST_F(TableTest, ADoubleClickedRowIsEditedInTheDialog) {
    rect(10, 10);
    rect(200, 10);
    fill();
    AnsweredDialogs renamed([](QDialog& d) {
        auto& dialog = dynamic_cast<InfoDialog&>(d);
        dialog.nameEdit()->setText(QStringLiteral("grain"));
        dialog.okButton()->click();
        return dialog.result();
    });
    emit table.table()->tableCellDoubleClicked(table.table()->model()->index(1, 0));
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(sent, (std::vector<TableMsg>{{MsgCurrentChanged, 1}, {MsgUpdate, 1}}));
    EXPECT_EQ(table.getShapeItem(1).name, QStringLiteral("grain"));
}

}  // namespace
}  // namespace measuretest
