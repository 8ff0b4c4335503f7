// Every tool of the measurement tool bar as a user reaches it: the tool
// chosen on the bar (from its drop-down where it has one), its points
// clicked on the view, and a row in the measurement table with the shape's
// measure; on an opened image and on the live view.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <vector>

#include "measure/info_table.h"
#include "measure/measure_bar.h"
#include "measure/measure_info.h"
#include "measure/measure_item.h"
#include "measure/measure_manager.h"
#include "measure/shapes/shape.h"
#include "measure/text_edit_dialog.h"
#include "measure/zx_action.h"
#include "tests/app/user/user_window_fixture.h"
#include "views/image_view.h"

namespace usertest {
namespace {

using Points = std::vector<QPointF>;

// How a tool is drawn: left presses at the points (the rubber band moved to
// each first), then a right press for the polygon, or a held drag for the
// curve.
enum class Gesture { Presses, ThenRightPress, Drag };

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

struct ToolCase {
    eActType tool;
    eShapeType shape;
    Points points;  // image pixels
    Gesture gesture;
    // The measure the row must show, in pixels, from the points the view
    // took; negative: only that the row has a positive measure.
    double (*measure)(const tagShapeItem& row);
    double (*expected)(const Points& p);
};

double lengthOf(const tagShapeItem& r) {
    return r.length;
}
double areaOf(const tagShapeItem& r) {
    return r.area;
}
double diameterOf(const tagShapeItem& r) {
    return r.diameter;
}
double angleOf(const tagShapeItem& r) {
    return r.angle;
}
double distanceOf(const tagShapeItem& r) {
    return r.distance;
}
double perimeterOf(const tagShapeItem& r) {
    return r.perimeter;
}
double xOf(const tagShapeItem& r) {
    return r.center.x();
}
// The largest measure the row shows.
double anyMeasure(const tagShapeItem& r) {
    return std::max({r.length, r.angle, r.diameter, r.perimeter, r.area, r.distance, r.width});
}
double none(const Points&) {
    return -1;
}

const std::vector<ToolCase>& toolCases() {
    static const std::vector<ToolCase> cases = {
        {ActPoint,
         Point,
         {{220, 200}},
         Gesture::Presses,
         xOf,
         [](const Points& p) { return p[0].x(); }},
        {ActArrow,
         Arrow,
         {{100, 100}, {300, 100}},
         Gesture::Presses,
         lengthOf,
         [](const Points& p) { return distance(p[0], p[1]); }},
        {ActAngle,
         Angle,
         {{100, 300}, {200, 200}, {300, 300}},
         Gesture::Presses,
         angleOf,
         [](const Points&) { return 90.0; }},
        {ActAngle4Pt,
         Angle4Pt,
         {{100, 100}, {300, 100}, {120, 300}, {300, 200}},
         Gesture::Presses,
         angleOf,
         none},
        {ActArbLine,
         ArbLine,
         {{100, 100}, {250, 180}},
         Gesture::Presses,
         lengthOf,
         [](const Points& p) { return distance(p[0], p[1]); }},
        {ActHLine,
         HLine,
         {{100, 150}, {300, 150}},
         Gesture::Presses,
         lengthOf,
         [](const Points& p) { return std::abs(p[1].x() - p[0].x()); }},
        {ActVLine,
         VLine,
         {{150, 100}, {150, 300}},
         Gesture::Presses,
         lengthOf,
         [](const Points& p) { return std::abs(p[1].y() - p[0].y()); }},
        {ActParallel,
         Parallel,
         {{100, 100}, {300, 100}, {150, 200}, {250, 200}},
         Gesture::Presses,
         distanceOf,
         none},
        {ActTwoParallels,
         TwoParallels,
         {{100, 100},
          {300, 100},
          {120, 150},
          {280, 150},
          {100, 250},
          {120, 350},
          {200, 250},
          {210, 350}},
         Gesture::Presses,
         distanceOf,
         none},
        {ActVertical,
         Vertical,
         {{100, 100}, {300, 100}, {200, 250}},
         Gesture::Presses,
         distanceOf,
         [](const Points& p) { return std::abs(p[2].y() - p[0].y()); }},
        {ActVertical4Pt,
         Vertical4Pt,
         {{100, 100}, {300, 100}, {200, 150}, {210, 300}},
         Gesture::Presses,
         distanceOf,
         none},
        {ActArc, Arc, {{100, 200}, {200, 100}, {300, 200}}, Gesture::Presses, lengthOf, none},
        {ActCurve,
         Curve,
         {{100, 300}, {150, 320}, {200, 330}, {250, 320}},
         Gesture::Drag,
         lengthOf,
         none},
        {ActRect,
         Rect,
         {{100, 100}, {300, 250}},
         Gesture::Presses,
         areaOf,
         [](const Points& p) {
             return std::abs(p[1].x() - p[0].x()) * std::abs(p[1].y() - p[0].y());
         }},
        {ActEllipse, Ellipse, {{100, 100}, {300, 250}}, Gesture::Presses, areaOf, none},
        {ActCircle,
         Circle,
         {{200, 200}, {260, 200}},
         Gesture::Presses,
         diameterOf,
         [](const Points& p) { return 2 * distance(p[0], p[1]); }},
        {ActCircle2Pt,
         Circle2Pt,
         {{200, 200}, {300, 200}},
         Gesture::Presses,
         diameterOf,
         [](const Points& p) { return distance(p[0], p[1]); }},
        {ActCircle3Pt,
         Circle3Pt,
         {{100, 200}, {200, 100}, {300, 200}},
         Gesture::Presses,
         diameterOf,
         none},
        {ActTwoCircles,
         TwoCircles,
         {{150, 200}, {190, 200}, {350, 200}, {410, 200}},
         Gesture::Presses,
         distanceOf,
         none},
        {ActTwoCircles3Pt,
         TwoCircles3Pt,
         {{100, 200}, {150, 150}, {200, 200}, {300, 200}, {350, 150}, {400, 200}},
         Gesture::Presses,
         distanceOf,
         none},
        {ActAnnulus, Annulus, {{200, 200}, {240, 200}, {280, 200}}, Gesture::Presses, areaOf, none},
        {ActPolygon,
         Polygon,
         {{100, 100}, {300, 120}, {200, 300}},
         Gesture::ThenRightPress,
         perimeterOf,
         none},
    };
    return cases;
}

class MeasureToolsTest : public UserWindowTest {
  protected:
    ZxMeasureBar& bar() { return *Access::measureBar(*window); }
    ZxMeasureInfo& table() { return *Access::measureInfo(*window); }

    // The bar's button that carries the tool, directly or in its drop-down.
    void chooseTool(eActType tool) {
        for (ZxAction* action : bar().tools()) {
            if (!action->subMenu()) {
                if (action->m_actType != tool) continue;
                clickAction(*window, action);
                return;
            }
            for (QAction* entry : action->subActions()) {
                auto* sub = static_cast<ZxAction*>(entry);
                if (sub->m_actType != tool) continue;
                pickFromMenu(*window, action, entry);
                return;
            }
        }
        ADD_FAILURE() << "no tool " << int(tool);
    }

    // Draws on the view's drawing widget; the image points the view took.
    Points draw(ZxWidget& widget, const ToolCase& c) {
        Points taken;
        const auto at = [&](QPointF p) { return widgetPoint(widget, p); };
        if (c.gesture == Gesture::Drag) {
            QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, at(c.points[0]));
            for (size_t i = 1; i < c.points.size(); ++i) QTest::mouseMove(&widget, at(c.points[i]));
            QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, at(c.points.back()));
        } else {
            for (size_t i = 0; i < c.points.size(); ++i) {
                QTest::mouseMove(&widget, at(c.points[i]));
                QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, at(c.points[i]));
            }
            if (c.gesture == Gesture::ThenRightPress) {
                const QPointF extra = c.points.back() + QPointF(-40, 10);
                QTest::mouseMove(&widget, at(extra));
                QTest::mouseClick(&widget, Qt::RightButton, Qt::NoModifier, at(extra));
            }
        }
        settle();
        for (QPointF p : c.points) taken.push_back(widget.mapToImageCoord(at(p)));
        return taken;
    }

    // Every tool drawn on the view; each adds its row with its measure.
    void drawEveryTool(ZxWidget& widget) {
        ASSERT_TRUE(bar().isEnabled()) << "the tool bar can be used";
        for (const ToolCase& c : toolCases()) {
            SCOPED_TRACE(int(c.tool));
            const int rows = table().rowCount();
            chooseTool(c.tool);
            const Points taken = draw(widget, c);
            ASSERT_EQ(table().rowCount(), rows + 1) << "a row for the shape";
            const tagShapeItem row = table().rows().last();
            EXPECT_EQ(row.type, int(c.shape));
            const double shown = c.measure(row);
            const double expected = c.expected(taken);
            if (expected >= 0)
                EXPECT_NEAR(shown, expected, 0.01 * expected + 0.01);
            else
                EXPECT_GT(anyMeasure(row), 0.0);
        }
        // The text tool: two presses, then its dialog takes the text.
        const int rows = table().rowCount();
        answer = [](QWidget* dialog) {
            if (auto* text = qobject_cast<TextEditDialog*>(dialog)) {
                text->setTextString(QStringLiteral("slide 4"));
                text->okButton()->click();
                return;
            }
            apptest::acceptDialog()(dialog);
        };
        chooseTool(ActText);
        draw(widget, {ActText, Text, {{350, 80}, {450, 120}}, Gesture::Presses, nullptr, none});
        waitFor([&] { return table().rowCount() == rows + 1; }, 3000);
        answer = nullptr;
        ASSERT_EQ(table().rowCount(), rows + 1);
        EXPECT_EQ(table().rows().last().type, int(Text));
        EXPECT_EQ(table().rows().last().text, QStringLiteral("slide 4"));
    }

    void showTable() {
        if (!Access::measureDock(*window)->isVisible()) click(Access::infoBtn(*window));
    }
};

TEST_F(MeasureToolsTest, EveryToolDrawsOnAnOpenedImage) {
    const QImage photo(QStringLiteral(VANDREL_SOURCE_DIR "/sim/usb/scenes/coffee.png"));
    ASSERT_FALSE(photo.isNull());
    const QString path = QDir(imageDir()).filePath(QStringLiteral("coffee.png"));
    ASSERT_TRUE(photo.save(path));
    startWindow();
    showTable();
    ASSERT_FALSE(bar().isEnabled()) << "nothing to measure yet";
    window->onShowImage(QFileInfo(path));  // what the open dialog's answer does
    auto* image = qobject_cast<ZxImageView*>(window->curView());
    ASSERT_NE(image, nullptr);
    drawEveryTool(*image->presentWidget());

    // A line with its row, for a person to look at.
    shoot("user_measure_image.png");
}

TEST_F(MeasureToolsTest, EveryToolDrawsOnTheLiveView) {
    plugCamera("Model09", 1);
    startWindow();
    showTable();
    ZxVideoView* live = openCamera();
    ASSERT_NE(live, nullptr);
    drawEveryTool(*live->presentWidget());
    shoot("user_measure_live.png");
}

// The drawn line and its row alone, as the picture of the table.
TEST_F(MeasureToolsTest, ALineAndItsRow) {
    const QImage photo(QStringLiteral(VANDREL_SOURCE_DIR "/sim/usb/scenes/coffee.png"));
    const QString path = QDir(imageDir()).filePath(QStringLiteral("coffee.png"));
    ASSERT_TRUE(photo.save(path));
    startWindow();
    showTable();
    window->onShowImage(QFileInfo(path));
    auto* image = qobject_cast<ZxImageView*>(window->curView());
    ASSERT_NE(image, nullptr);
    chooseTool(ActArbLine);
    const ToolCase line{ActArbLine,       ArbLine,  {{120, 300}, {400, 120}},
                        Gesture::Presses, lengthOf, none};
    const Points taken = draw(*image->presentWidget(), line);
    ASSERT_EQ(table().rowCount(), 1);
    EXPECT_NEAR(table().rows()[0].length, distance(taken[0], taken[1]), 0.01);
    shoot("user_measure_line.png");
}

// The table as a user works it: rows for the drawn shapes, a click on a
// row's visibility button hides its shape, a click on the pen width's up
// arrow widens its pen, and a name typed into the name cell (a click to
// choose the row, another to edit) renames the shape; each edit reaches the
// shape and only the edited cell holds an editor.
TEST_F(MeasureToolsTest, TableCellsEditedByClicks) {
    const QImage photo(QStringLiteral(VANDREL_SOURCE_DIR "/sim/usb/scenes/coffee.png"));
    const QString path = QDir(imageDir()).filePath(QStringLiteral("coffee.png"));
    ASSERT_TRUE(photo.save(path));
    startWindow();
    showTable();
    window->onShowImage(QFileInfo(path));
    auto* image = qobject_cast<ZxImageView*>(window->curView());
    ASSERT_NE(image, nullptr);
    const ToolCase lines[] = {
        {ActArbLine, ArbLine, {{120, 300}, {400, 120}}, Gesture::Presses, lengthOf, none},
        {ActArbLine, ArbLine, {{100, 80}, {300, 90}}, Gesture::Presses, lengthOf, none},
    };
    for (const ToolCase& line : lines) {
        chooseTool(ActArbLine);
        draw(*image->presentWidget(), line);
    }
    ASSERT_EQ(table().rowCount(), 2);
    ZxMeasureManager& manager = *image->getMManager();
    InfoTable& grid = *table().table();
    const auto cellCentre = [&](int row, int column) {
        return grid.visualRect(grid.model()->index(row, column)).center();
    };
    const auto editors = [&] { return grid.viewport()->findChildren<ZxMeasureItem*>().size(); };
    EXPECT_EQ(editors(), 0) << "rows are drawn, not made of editors";

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(0, 0));
    settle();
    EXPECT_FALSE(table().rows()[0].visible);
    EXPECT_FALSE(manager.m_shapes[0]->m_visible);
    EXPECT_TRUE(manager.m_shapes[1]->m_visible);

    const int width = table().rows()[1].penWidth;
    grid.scrollTo(grid.model()->index(1, 16));  // the pen's columns are at the far right
    settle();
    const QRect widthCell = grid.visualRect(grid.model()->index(1, 16));
    const QPoint upArrow(widthCell.right() - 4, widthCell.top() + widthCell.height() / 4);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, upArrow);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, upArrow);
    settle();
    EXPECT_EQ(table().rows()[1].penWidth, width + 1);
    EXPECT_EQ(manager.getInfo(1).penWidth, width + 1);

    grid.setClickInterval(50);
    grid.scrollTo(grid.model()->index(1, 0));
    settle();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, 3));
    ASSERT_TRUE(waitFor([&] { return grid.currentRow() == 1 && !grid.clickTimer().isActive(); }));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, 3));
    // The name cell's editor, wherever the focus is: a slow (instrumented)
    // run may not have made the window active yet.
    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitFor([&] {
        field = nullptr;
        for (QLineEdit* edit : grid.viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible() && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) &&
                !qobject_cast<QComboBox*>(edit->parentWidget()))
                field = edit;
        return field != nullptr;
    })) << editors()
        << " editors, current row " << grid.currentRow();
    EXPECT_EQ(field->text(), QStringLiteral("L2"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("grain"));
    shoot("user_measure_table_edit.png");
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(table().rows()[1].name, QStringLiteral("grain"));
    EXPECT_EQ(manager.getInfo(1).name, QStringLiteral("grain"));
    EXPECT_LE(editors(), 1) << "one editor at most, the edited cell's";
}

}  // namespace
}  // namespace usertest
