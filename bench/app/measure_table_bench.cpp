// The measurement table and the manager where a busy session loads them:
// - filling the table with 500 rows (19 drawn cells each) and showing them,
//   beside a plain QTableWidget given the same 500 x 19 cells as plain text
//   items; ns per row (target: 500 rows in 300 ms);
// - a row edit applied to one of 500 shapes (one undo step) with the row
//   refreshed, as the main window does on the manager's update, beside the
//   same row's 19 plain items set again; ns per edit (target: 10 ms);
// - a mouse move over 200 shapes in the select tool (the cursor's hit tests)
//   and one step of a drag of a selected shape; ns per move.
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QTableWidget>
#include <QUndoStack>
#include <memory>
#include <vector>

#include "bench_application.h"
#include "harness.h"
#include "measure/measure_info.h"
#include "measure/measure_manager.h"
#include "measure/shapes/measure_vocabulary.h"
#include "measure/shapes/shape.h"
#include "measure/shapes/shape_factory.h"

namespace vandrel::bench {
namespace {

constexpr int kRows = 500;
constexpr int kMouseShapes = 200;

// A manager holding `count` rectangles, lines and circles spread over a
// 1920 x 1080 image.
std::unique_ptr<ZxMeasureManager> FilledManager(int count) {
    EnsureApplication();
    ZxShape::m_fW = 1920;
    ZxShape::m_fH = 1080;
    auto manager = std::make_unique<ZxMeasureManager>();
    const eShapeType kinds[] = {Rect, ArbLine, Circle};
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<ZxShape> shape = ZxShapeFactory::createShape(kinds[i % 3]);
        const QPointF at(40 + (i * 173) % 1800, 40 + (i * 97) % 1000);
        shape->setPt(0, at);
        shape->setPt(1, at + QPointF(50, 30));
        manager->addShape(shape.release());
    }
    return manager;
}

QList<tagShapeItem> Rows() {
    static const QList<tagShapeItem> rows = [] {
        QList<tagShapeItem> list;
        FilledManager(kRows)->getShapeItemList(list);
        return list;
    }();
    return rows;
}

// The row's 19 values as plain text items, the reference table's cells.
void SetPlainRow(QTableWidget& table, int row, const tagShapeItem& item) {
    const auto point = [](const QPointF& p) {
        return QStringLiteral("(%1,%2)").arg(p.x(), 0, 'f', 2).arg(p.y(), 0, 'f', 2);
    };
    const QString texts[] = {item.visible ? "1" : "0",
                             item.lock ? "1" : "0",
                             QString::number(item.type),
                             item.name,
                             QString::number(item.showLabel),
                             item.text,
                             point(item.center),
                             point(item.start),
                             point(item.end),
                             QString::number(item.diameter, 'f', 2),
                             QString::number(item.perimeter, 'f', 2),
                             QString::number(item.area, 'f', 2),
                             QString::number(item.length, 'f', 2),
                             QString::number(item.angle, 'f', 2),
                             QString::number(item.distance, 'f', 2),
                             QString::number(item.width, 'f', 2),
                             QString::number(item.penWidth),
                             item.color.name(),
                             QString::number(item.penStyle)};
    for (int column = 0; column < table.columnCount(); ++column)
        table.setItem(row, column, new QTableWidgetItem(texts[column]));
}

// Shown and painted once, as the window would on its next frame.
void Draw(QWidget& widget) {
    widget.show();
    QCoreApplication::sendPostedEvents();
    QPixmap frame(widget.size());
    widget.render(&frame);
    widget.hide();
}

VANDREL_ISP_BENCH(MeasureTableAndManager) {
    AddComparison(
        {"measurement table: fill 500 rows and draw them",
         "QTableWidget with the same 500 x 19 cells as plain text items",
         {kRows, 1},
         0},
        [](benchmark::State& state) {
            const QList<tagShapeItem> rows = Rows();
            for (auto _ : state) {
                ZxMeasureInfo table;
                table.resize(1600, 800);
                for (const tagShapeItem& row : rows) table.addShapeItem(row);
                Draw(table);
                benchmark::DoNotOptimize(table.rowCount());
            }
        },
        [](benchmark::State& state) {
            EnsureApplication();
            const QStringList columns = getInfoList(true);
            const QList<tagShapeItem> rows = Rows();
            for (auto _ : state) {
                QTableWidget table;
                table.resize(1600, 800);
                table.setColumnCount(columns.size());
                table.setHorizontalHeaderLabels(columns);
                for (int row = 0; row < kRows; ++row) {
                    table.insertRow(row);
                    SetPlainRow(table, row, rows[row]);
                }
                Draw(table);
                benchmark::DoNotOptimize(table.rowCount());
            }
        });
    AddComparison(
        {"row edit of 1 in 500 shapes with its row refreshed",
         "the same row's 19 plain text items set again",
         {1, 1},
         0},
        [](benchmark::State& state) {
            std::unique_ptr<ZxMeasureManager> manager = FilledManager(kRows);
            ZxMeasureInfo table;
            QList<tagShapeItem> rows;
            manager->getShapeItemList(rows);
            for (const tagShapeItem& row : rows) table.addShapeItem(row);
            int n = 0;
            for (auto _ : state) {
                const int index = (n * 37) % kRows;
                tagShapeItem row = manager->getInfo(index);
                row.name = QString::number(++n);
                manager->updateShapeWithInfo(row);
                table.updateShapeItem(manager->getInfo(index));
                QCoreApplication::sendPostedEvents();
                if (manager->undoStack()->count() > 1000) manager->undoStack()->clear();
            }
        },
        [](benchmark::State& state) {
            std::unique_ptr<ZxMeasureManager> manager = FilledManager(kRows);
            QList<tagShapeItem> rows;
            manager->getShapeItemList(rows);
            QTableWidget table;
            table.setColumnCount(getInfoList(true).size());
            for (int row = 0; row < kRows; ++row) {
                table.insertRow(row);
                SetPlainRow(table, row, rows[row]);
            }
            int n = 0;
            for (auto _ : state) {
                const int index = (n * 37) % kRows;
                tagShapeItem row = manager->getInfo(index);
                row.name = QString::number(++n);
                manager->updateShapeWithInfo(row);
                SetPlainRow(table, index, manager->getInfo(index));
                QCoreApplication::sendPostedEvents();
                if (manager->undoStack()->count() > 1000) manager->undoStack()->clear();
            }
        });
    AddComparison(
        {"mouse move over 200 shapes, select tool", "", {1, 1}, 0},
        [](benchmark::State& state) {
            std::unique_ptr<ZxMeasureManager> manager = FilledManager(kMouseShapes);
            ZxShape* dragged = manager->m_shapes.last();
            // The middle of a line.
            const QPointF start = (dragged->getPt(0) + dragged->getPt(1)) / 2;
            QMouseEvent press(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            manager->mousePress(&press, start);
            int n = 0;
            for (auto _ : state) {
                // Back and forth by one pixel: the shape stays in the image.
                manager->mouseMove(start + QPointF((++n & 1) ? 1 : 0, 0));
            }
        },
        nullptr);
}

}  // namespace
}  // namespace vandrel::bench
