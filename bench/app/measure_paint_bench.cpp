// Measurement shapes painted and hit-tested where the work is largest:
// - burning 200 shapes with their labels into a 1920 x 1080 image beside a
//   replay of the very same painter commands recorded once in a QPicture
//   (the painting alone, without the shapes' geometry, labels and state);
//   both copy the image first, ns/px per image pixel;
// - rebuilding the hit region of an arc sweeping 350 degrees (351 squares,
//   one a degree) by pairwise union beside uniting the same squares one at a
//   time; ns/px per square.
#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_application.h"
#include "harness.h"
#include "measure/exiv2_manager.h"
#include "measure/shapes/angle_shapes.h"
#include "measure/shapes/arc_shape.h"
#include "measure/shapes/measure_env.h"
#include "measure/shapes/shape_factory.h"

namespace vandrel::bench {
namespace {

constexpr FrameSize kImage{1920, 1080};
constexpr int kShapes = 200;
constexpr int kArcSquares = 351;

// 200 shapes over the image, a mix of labelled lines, circles, rectangles,
// arcs and angles, as a busy measurement session leaves them.
const std::vector<std::unique_ptr<ZxShape>>& Shapes() {
    static const std::vector<std::unique_ptr<ZxShape>>* shapes = [] {
        EnsureApplication();
        auto* list = new std::vector<std::unique_ptr<ZxShape>>;
        const eShapeType kinds[] = {ArbLine, Circle, Rect, Arc, Angle};
        for (int i = 0; i < kShapes; ++i) {
            const eShapeType type = kinds[i % 5];
            std::unique_ptr<ZxShape> shape = ZxShapeFactory::createShape(type);
            const QPointF at(80 + (i * 173) % 1760, 80 + (i * 97) % 920);
            QList<QPointF> pts = {at, at + QPointF(60, 25), at + QPointF(110, -10)};
            if (type == Circle) pts = {at, at + QPointF(30, 20)};
            if (type == ArbLine || type == Rect) pts.removeLast();
            for (int k = 0; k < pts.size(); ++k) shape->setPt(k, pts[k]);
            shape->m_focus = i % 7 == 0;
            list->push_back(std::move(shape));
        }
        return list;
    }();
    return *shapes;
}

QList<ZxShape*> ShapeList() {
    QList<ZxShape*> list;
    for (const auto& shape : Shapes()) list << shape.get();
    return list;
}

const QImage& Background() {
    static const QImage image = [] {
        const std::vector<uint8_t>& bytes = SceneBytes(kImage);
        QImage picture(kImage.width, kImage.height, QImage::Format_RGB32);
        for (int y = 0; y < kImage.height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < kImage.width; ++x) {
                const uint8_t v = bytes[size_t(y) * kImage.width + x];
                row[x] = qRgb(v, v, v);
            }
        }
        return picture;
    }();
    return image;
}

// What burning paints, recorded once as painter commands.
const QPicture& Recorded() {
    static const QPicture picture = [] {
        QPicture record;
        QPainter painter(&record);
        painter.setRenderHint(QPainter::Antialiasing);
        const ScopedViewScale zoomOne(1);
        ZxShape::m_offset = QPointF(0, 0);
        for (ZxShape* shape : ShapeList()) {
            const bool selected = shape->m_focus;
            shape->m_focus = false;
            shape->paintShape(painter);
            shape->m_focus = selected;
        }
        painter.end();
        return record;
    }();
    return picture;
}

// An arc around (960, 540) from 10 degrees to 360, counter-clockwise.
ZxArc& WideArc() {
    static ZxArc* arc = [] {
        auto* shape = new ZxArc;
        const QPointF c(960, 540);
        for (const double degrees : {10.0, 180.0, 360.0}) {
            const double a = degrees * std::acos(-1.0) / 180;
            shape->setPt(shape->m_pts.size(), c + QPointF(300 * std::cos(a), -300 * std::sin(a)));
        }
        return shape;
    }();
    return *arc;
}

// The arc's squares, one a degree, as the region rebuild makes them.
std::vector<QRect> ArcSquares() {
    ZxArc& arc = WideArc();
    double start, end;
    arc.getAng(start, end);
    const double r = arc.getRadius();
    const QPointF c = arc.getCenter();
    const double h = r / 180 * 3.1415926 * 0.5 + 5;
    std::vector<QRect> squares;
    for (double theta = start; theta < end + 1; theta += 1) {
        const double phi = theta / 180 * 3.1415926;
        const QPointF q(c.x() + r * std::cos(phi), c.y() - r * std::sin(phi));
        squares.push_back(QRectF(q.x() - h, q.y() - h, 2 * h, 2 * h).toAlignedRect());
    }
    return squares;
}

VANDREL_ISP_BENCH(MeasureBurnAndArcRegion) {
    AddComparison(
        {"burn 200 shapes with labels", "QPicture replay of the same commands", kImage, 8.0},
        [](benchmark::State& state) {
            const QList<ZxShape*> shapes = ShapeList();
            ZxExiv2Manager& metadata = *ZxExiv2Manager::sharedInstance();
            for (auto _ : state) {
                QImage image = Background().copy();
                benchmark::DoNotOptimize(metadata.burn(shapes, image));
                benchmark::DoNotOptimize(image.constBits());
            }
        },
        [](benchmark::State& state) {
            const QPicture& picture = Recorded();
            for (auto _ : state) {
                QImage image = Background().copy();
                QPainter painter(&image);
                painter.drawPicture(0, 0, picture);
                painter.end();
                benchmark::DoNotOptimize(image.constBits());
            }
        });
    AddComparison(
        {"arc hit region rebuild, 350 degrees", "one-by-one QRegion union", {kArcSquares, 1}, 0},
        [](benchmark::State& state) {
            ZxArc& arc = WideArc();
            for (auto _ : state) benchmark::DoNotOptimize(arc.getUpdateRegion(5));
        },
        [](benchmark::State& state) {
            const std::vector<QRect> squares = ArcSquares();
            for (auto _ : state) {
                QRegion region;
                for (const QRect& square : squares) region += square;
                benchmark::DoNotOptimize(region);
            }
        });

    // Both roads give the same figures: the report counts the pixels in
    // which the burnt image and the replayed one differ.
    AddReport("burn beside its recorded replay", [] {
        QImage burnt = Background().copy();
        ZxExiv2Manager::sharedInstance()->burn(ShapeList(), burnt);
        QImage replayed = Background().copy();
        QPainter painter(&replayed);
        painter.drawPicture(0, 0, Recorded());
        painter.end();
        long differ = 0, painted = 0;
        for (int y = 0; y < kImage.height; ++y)
            for (int x = 0; x < kImage.width; ++x) {
                differ += burnt.pixel(x, y) != replayed.pixel(x, y);
                painted += burnt.pixel(x, y) != Background().pixel(x, y);
            }
        char line[200];
        std::snprintf(line, sizeof line,
                      "%ld pixels painted, %ld differ from the replay; arc region: %d squares\n",
                      painted, differ, int(ArcSquares().size()));
        return std::string(line);
    });
}

}  // namespace
}  // namespace vandrel::bench
