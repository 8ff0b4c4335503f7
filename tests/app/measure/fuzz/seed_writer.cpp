// Writes the fuzz seeds: layer blocks of every stored type, one shape each
// and all together, as the writer makes them.
#include <QFile>
#include <QGuiApplication>
#include <cstdlib>

#include "measure/exiv2_manager.h"
#include "tests/app/measure/layer_shapes.h"

// Builds one shape per stored type and writes them together as all.layer, then singly as
// type0.layer onward, into the directory given as the only argument. The owned vector keeps the
// shapes alive while the lists pass raw pointers. The exit code is 2 for a wrong argument count
// and 1 when a file could not be written in full.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    if (argc != 2) return 2;
    std::vector<std::unique_ptr<ZxShape>> owned;
    QList<ZxShape*> all;
    for (eShapeType type : layertest::storedTypes()) {
        owned.push_back(layertest::storedShape(type));
        all << owned.back().get();
    }
    const auto write = [&](const QString& name, const QList<ZxShape*>& shapes, double res) {
        void* data = nullptr;
        int length = 0;
        ZxExiv2Manager::getMeasureData(&data, length, shapes, res);
        QFile f(QString::fromLocal8Bit(argv[1]) + QLatin1Char('/') + name);
        const bool ok = f.open(QIODevice::WriteOnly) &&
                        f.write(static_cast<const char*>(data), length) == length;
        std::free(data);
        return ok;
    };
    bool ok = write(QStringLiteral("all.layer"), all, 2000000);
    // Even indexes get resolution 1000 and odd ones 0, so the seeds cover both. The call stands
    // before "&& ok" so one failure does not skip later files.
    for (int i = 0; i < all.size(); ++i)
        ok = write(QStringLiteral("type%1.layer").arg(i), {all[i]}, i % 2 ? 0 : 1000) && ok;
    return ok ? 0 : 1;
}
