// One step of the measurement layer's timing, run by run_layer_hyperfine.sh
// under hyperfine beside the exiv2 command line and exiftool:
//   layer_timing encode FILE           the 2-MP picture written (quality 100)
//   layer_timing encode-save FILE N    written, then a layer of N shapes saved
//   layer_timing save FILE N           a layer of N shapes saved into FILE
//   layer_timing decode FILE           the picture read
//   layer_timing decode-load FILE      read, then its layer loaded
//   layer_timing load FILE             the layer loaded
//   layer_timing start FILE            nothing but the program's start
//   layer_timing note FILE N CMDFILE   the exiv2 command file that sets the
//                                      same maker note as `save FILE N`
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "measure/exiv2_manager.h"
#include "measure/layer_bytes.h"
#include "measure/shapes/shape.h"
#include "measure/shapes/shape_factory.h"

namespace {

QImage picture() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return image;
}

// N shapes of the stored types in turn, rectangles when `rectangles`.
struct Shapes {
    Shapes(int n, bool rectangles) {
        for (int i = 0; i < n; ++i) {
            const auto type = static_cast<eShapeType>(rectangles ? Rect : i % 22);
            owned.push_back(ZxShapeFactory::createShape(type == Text ? Rect : type));
            ZxShape* s = owned.back().get();
            for (int p = 0; p < 6; ++p) s->setPt(p, QPointF(100 + i % 1700 + 13 * p, 80 + 7 * p));
            list << s;
        }
    }
    std::vector<std::unique_ptr<ZxShape>> owned;
    QList<ZxShape*> list;
};

int fail(const char* what) {
    std::fprintf(stderr, "layer_timing: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (argc < 3) return fail("usage: layer_timing MODE FILE [N [CMDFILE]]");
    const QString mode = QString::fromLatin1(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const int n = argc > 3 ? std::atoi(argv[3]) : 0;
    // Beyond the cap of JPEG and PNG only rectangles are asked for.
    const bool rectangles = !file.endsWith(QLatin1String(".tif"));
    ZxExiv2Manager& layer = *ZxExiv2Manager::sharedInstance();
    if (mode == QLatin1String("start")) return 0;
    if (mode == QLatin1String("encode") || mode == QLatin1String("encode-save")) {
        if (!picture().save(file, nullptr, 100)) return fail("encode");
        if (mode == QLatin1String("encode")) return 0;
        Shapes shapes(n, rectangles);
        return layer.save(file, 2000000, shapes.list) ? 0 : fail("save");
    }
    if (mode == QLatin1String("save")) {
        Shapes shapes(n, rectangles);
        return layer.save(file, 2000000, shapes.list) ? 0 : fail("save");
    }
    if (mode == QLatin1String("decode") || mode == QLatin1String("decode-load")) {
        if (QImage(file).isNull()) return fail("decode");
        if (mode == QLatin1String("decode")) return 0;
    }
    if (mode == QLatin1String("load") || mode == QLatin1String("decode-load")) {
        double resolution = 0;
        const QList<ZxShape*> shapes = layer.load(file, resolution);
        const bool ok = !shapes.isEmpty();
        qDeleteAll(shapes);
        return ok ? 0 : fail("load");
    }
    if (mode == QLatin1String("note") && argc == 5) {
        Shapes shapes(n, rectangles);
        void* data = nullptr;
        int length = 0;
        ZxExiv2Manager::getMeasureData(&data, length, shapes.list, 2000000);
        QByteArray note(reinterpret_cast<const char*>(layer::kMakerNoteGuid), layer::kGuidSize);
        note.append(static_cast<const char*>(data), length);
        std::free(data);
        QFile out(QString::fromLocal8Bit(argv[4]));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) return fail("note");
        QTextStream stream(&out);
        stream << "set Exif.Photo.MakerNote Undefined";
        for (const char byte : note) stream << ' ' << int(static_cast<unsigned char>(byte));
        stream << '\n';
        return 0;
    }
    return fail("unknown mode");
}
