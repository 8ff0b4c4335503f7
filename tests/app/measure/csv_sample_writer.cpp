// Writes the measurements' CSV export of a few shapes, for check_csv.py to
// read back with Python's own CSV reader: names and a text holding commas,
// double quotes and line breaks, a hidden shape left out.
//   measure_csv_sample <en.xml> <output.csv>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <cstdio>

#include "common/map_loader.h"
#include "measure/measure_csv.h"
#include "measure/shapes/box_shapes.h"
#include "measure/shapes/circle_shapes.h"
#include "measure/shapes/path_shapes.h"
#include "measure/shapes/point_shape.h"

namespace {

template <typename Shape>
tagShapeItem row(const QString& name, const QList<QPointF>& pts, bool visible = true) {
    Shape shape;
    for (int i = 0; i < pts.size(); ++i) shape.setPt(i, pts[i]);
    shape.m_name = name;
    shape.m_visible = visible;
    tagShapeItem item;
    shape.getInfo(0, &item);
    return item;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: measure_csv_sample <en.xml> <output.csv>\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    MapLoader texts;
    texts.loadXML(QString::fromLocal8Bit(argv[1]), false);
    ZxShape::m_fW = 1000;
    ZxShape::m_fH = 800;

    QList<tagShapeItem> rows;
    rows << row<ZxRect>(QStringLiteral("Grain \"A\", left"), {{10, 20}, {110, 70}});
    rows << row<ZxPolygon>(QStringLiteral("hidden, not exported"), {{0, 0}, {4, 0}, {4, 3}}, false);
    rows << row<Zx2PtCircle>(QStringLiteral("C1"), {{0, 0}, {6, 8}});
    rows << row<ZxPoint>(QStringLiteral("two\nlines"), {{30, 40}});
    tagShapeItem note = row<ZxRect>(QStringLiteral("T1"), {{0, 0}, {2, 2}});
    note.text = QStringLiteral("said \"stop\",\r\nthen left");
    rows << note;

    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    file.write(measureCsvText(rows).toUtf8());
    return 0;
}
