// The measurement table and the manager where a busy session loads them:
// - filling the table with 500 rows (19 editor cells each, loaded and
//   connected) beside a plain QTableWidget given the same 500 x 19 cells
//   without their contents; ns per row;
// - a row edit applied to one of 500 shapes (one undo step) with the row
//   refreshed, as the main window does on the manager's update; ns per edit;
// - a mouse move over 200 shapes in the select tool (the cursor's hit tests)
//   and one step of a drag of a selected shape; ns per move.
#include <QApplication>
#include <QMouseEvent>
#include <QTableWidget>
#include <QUndoStack>
#include <memory>
#include <vector>

#include "bench_application.h"
#include "harness.h"
#include "measure/measure_info.h"
#include "measure/measure_item.h"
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

VANDREL_ISP_BENCH(MeasureTableAndManager) {
    AddComparison(
        {"measurement table: fill 500 rows",
         "QTableWidget with the same 500 x 19 cells",
         {kRows, 1},
         0},
        [](benchmark::State& state) {
            const QList<tagShapeItem> rows = Rows();
            for (auto _ : state) {
                ZxMeasureInfo table;
                for (const tagShapeItem& row : rows) table.addShapeItem(row);
                benchmark::DoNotOptimize(table.rowCount());
            }
        },
        [](benchmark::State& state) {
            EnsureApplication();
            const QStringList columns = getInfoList(true);
            for (auto _ : state) {
                QTableWidget table;
                table.setColumnCount(columns.size());
                table.setHorizontalHeaderLabels(columns);
                for (int row = 0; row < kRows; ++row) {
                    table.insertRow(row);
                    for (int i = 0; i < columns.size(); ++i)
                        table.setCellWidget(row, i,
                                            new ZxMeasureItem(itemType(columns[i]), nullptr));
                }
                benchmark::DoNotOptimize(table.rowCount());
            }
        });
    AddComparison(
        {"row edit of 1 in 500 shapes with its row refreshed", "", {1, 1}, 0},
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
                if (manager->undoStack()->count() > 1000) manager->undoStack()->clear();
            }
        },
        nullptr);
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
