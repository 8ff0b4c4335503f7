// Writes a photograph as JPEG, PNG and TIFF carrying a measurement layer of
// every stored type at 2,000,000 pixels per metre, and beside each file a
// line per shape of what its record must hold, for check_layer.py to read
// back through the independent readers. Usage: layer_sample_writer DIR
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <cmath>
#include <cstdio>

#include "measure/exiv2_manager.h"
#include "tests/app/measure/fake_measure_env.h"
#include "tests/app/measure/layer_shapes.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: layer_sample_writer DIR\n");
        return 2;
    }
    measuretest::FakeMeasureEnv env;
    std::vector<std::unique_ptr<ZxShape>> owned;
    QList<ZxShape*> shapes;
    for (eShapeType type : layertest::storedTypes()) {
        owned.push_back(layertest::storedShape(type));
        shapes.append(owned.back().get());
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QFile expected(dir + QStringLiteral("/expected.txt"));
    if (!expected.open(QIODevice::WriteOnly | QIODevice::Text)) return 1;
    QTextStream out(&expected);
    // type, first point, pen width, colour word, text
    for (const ZxShape* s : shapes) {
        const QPointF p = s->m_pts.value(0);
        out << int(s->m_type) << ' ' << int(std::trunc(p.x())) << ' ' << int(std::trunc(p.y()))
            << ' ' << s->m_penWidth << ' '
            << (s->m_color.red() | s->m_color.green() << 8 | s->m_color.blue() << 16) << ' '
            << (s->getText().isEmpty() ? QStringLiteral("-") : s->getText()) << '\n';
    }
    out.flush();
    QImage photo(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y, (x + y) % 256));
    for (const char* suffix : {"jpg", "png", "tif"}) {
        const QString path = dir + QStringLiteral("/slide.") + QLatin1String(suffix);
        if (!photo.save(path, nullptr, 100)) return 1;
        const QImage plain(path);
        if (!ZxExiv2Manager::sharedInstance()->save(path, 2000000, shapes)) return 1;
        // The decoded pixels, to hold against the file's after the layer.
        if (!plain.save(path + QStringLiteral(".plain.png"))) return 1;
    }
    return 0;
}
