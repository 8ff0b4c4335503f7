// libFuzzer target of the measurement layer's parser: any bytes as a layer
// block must parse without reading outside them, and what comes back is
// freed. Shapes are built on the offscreen platform.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "measure/exiv2_manager.h"
#include "measure/shapes/shape.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    // A copy of exactly its size, so that a read past it is caught.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(exact.get(), data, size);
    Exiv2Info info;
    info.data = size ? exact.get() : nullptr;
    info.size = static_cast<int32_t>(size);
    double resolution = -1;
    const QList<ZxShape*> shapes = ZxExiv2Manager::extractShapesFromExiv2Info(info, resolution);
    for (ZxShape* shape : shapes) {
        shape->getLength();
        shape->getArea();
        delete shape;
    }
    return 0;
}
