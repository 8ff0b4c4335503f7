// Hit testing of the measurement shapes: the body test through the cached
// hit region under a moving mouse beside a direct point-to-segment distance
// test of the same figure, and the rebuild of the hit region of a stroke of
// 2,000 segments (curve and polygon) by pairwise union beside a union one
// segment at a time. The ns/px column is ns per mouse position for the hit
// tests and ns per segment for the rebuilds (times 2,000: one rebuild).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "measure/shapes/box_shapes.h"
#include "measure/shapes/path_shapes.h"

namespace vandrel::bench {
namespace {

constexpr int kSegments = 2000;
constexpr int kProbes = 1000;
constexpr int kTolerance = 5;

// A hand-drawn stroke of kSegments segments a few pixels long, meandering
// over a 1000 x 800 image, as the mouse gives them.
const QList<QPointF>& Stroke() {
    static const QList<QPointF> stroke = [] {
        QList<QPointF> pts;
        for (int i = 0; i <= kSegments; ++i) {
            const double t = i / double(kSegments);
            pts << QPointF(60 + 880 * t + 25 * std::sin(i * 0.37),
                           400 + 300 * std::sin(t * 9.4) + 20 * std::cos(i * 0.21));
        }
        return pts;
    }();
    return stroke;
}

// Mouse positions sweeping across the image, many of them near the stroke.
const std::vector<QPointF>& Probes() {
    static const std::vector<QPointF> probes = [] {
        std::vector<QPointF> list;
        const QList<QPointF>& stroke = Stroke();
        for (int i = 0; i < kProbes; ++i) {
            const QPointF& on = stroke[(i * 7) % stroke.size()];
            list.emplace_back(on.x() + (i % 13) - 6, on.y() + (i % 17) - 8);
        }
        return list;
    }();
    return probes;
}

double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    double t = length2 > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / length2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    const QPointF q = a + t * d - p;
    return std::hypot(q.x(), q.y());
}

// The direct test: within the tolerance of any segment.
bool DirectHit(const QList<QPointF>& pts, bool closed, const QPointF& p) {
    for (int i = 0; i + 1 < pts.size(); ++i)
        if (SegmentDistance(p, pts[i], pts[i + 1]) <= kTolerance) return true;
    return closed && pts.size() > 1 && SegmentDistance(p, pts.last(), pts.first()) <= kTolerance;
}

ZxCurve& CachedCurve() {
    static ZxCurve* curve = [] {
        auto* shape = new ZxCurve;
        shape->m_pts = Stroke();
        shape->isMoved(QPointF(0, 0));  // builds the cached region
        return shape;
    }();
    return *curve;
}

const QList<QPointF> kRectCorners = {{200, 150}, {700, 550}};
const QList<QPointF> kRectOutline = {{200, 150}, {700, 150}, {700, 550}, {200, 550}};

ZxRect& CachedRect() {
    static ZxRect* rect = [] {
        auto* shape = new ZxRect;
        shape->m_pts = kRectCorners;
        shape->isMoved(QPointF(0, 0));
        return shape;
    }();
    return *rect;
}

// Mouse positions over the rectangle's frame and inside it.
const std::vector<QPointF>& RectProbes() {
    static const std::vector<QPointF> probes = [] {
        std::vector<QPointF> list;
        for (int i = 0; i < kProbes; ++i)
            list.emplace_back(190 + (i * 37) % 520, 140 + (i * 53) % 420);
        return list;
    }();
    return probes;
}

template <typename Shape>
void TimeHits(benchmark::State& state, Shape& shape, const std::vector<QPointF>& probes) {
    for (auto _ : state) {
        int hits = 0;
        for (const QPointF& p : probes) hits += shape.isMoved(p);
        benchmark::DoNotOptimize(hits);
    }
}

void TimeDirect(benchmark::State& state, const QList<QPointF>& pts, bool closed,
                const std::vector<QPointF>& probes) {
    for (auto _ : state) {
        int hits = 0;
        for (const QPointF& p : probes) hits += DirectHit(pts, closed, p);
        benchmark::DoNotOptimize(hits);
    }
}

// The region one segment band at a time, as a plain loop would unite it.
QRegion UniteOneByOne(const ZxShape& shape, const QList<QPointF>& pts, bool closed) {
    QRegion region;
    for (int i = 0; i + 1 < pts.size(); ++i)
        region += shape.lineRegion(pts[i], pts[i + 1], kTolerance);
    if (closed) region += shape.lineRegion(pts.last(), pts.first(), kTolerance);
    return region;
}

template <typename Shape>
void RegisterRebuild(const char* routine, bool closed) {
    AddComparison(
        {routine, "one-by-one QRegion union", {kSegments, 1}, 0},
        [](benchmark::State& state) {
            Shape shape;
            shape.m_pts = Stroke();
            for (auto _ : state) benchmark::DoNotOptimize(shape.getUpdateRegion(kTolerance));
        },
        [closed](benchmark::State& state) {
            Shape shape;
            for (auto _ : state) benchmark::DoNotOptimize(UniteOneByOne(shape, Stroke(), closed));
        });
}

VANDREL_ISP_BENCH(MeasureHitTests) {
    AddComparison(
        {"hit test, 2000-segment curve, cached region",
         "point-to-segment distances",
         {kProbes, 1},
         0},
        [](benchmark::State& state) { TimeHits(state, CachedCurve(), Probes()); },
        [](benchmark::State& state) { TimeDirect(state, Stroke(), false, Probes()); });
    AddComparison(
        {"hit test, rectangle frame, cached region", "point-to-segment distances", {kProbes, 1}, 0},
        [](benchmark::State& state) { TimeHits(state, CachedRect(), RectProbes()); },
        [](benchmark::State& state) { TimeDirect(state, kRectOutline, true, RectProbes()); });
    RegisterRebuild<ZxCurve>("hit region rebuild, 2000-segment curve", false);
    RegisterRebuild<ZxPolygon>("hit region rebuild, 2000-vertex polygon", true);

    // The region is a pixel approximation of the direct test: how often the
    // two disagree, and only ever near the band's edge.
    AddReport("cached region beside the direct distance test", [] {
        int disagree = 0, farFromEdge = 0;
        ZxCurve& curve = CachedCurve();
        for (const QPointF& p : Probes()) {
            const bool region = curve.isMoved(p);
            if (region == DirectHit(Stroke(), false, p)) continue;
            ++disagree;
            double nearest = 1e9;
            for (int i = 0; i + 1 < Stroke().size(); ++i)
                nearest = std::min(nearest, SegmentDistance(p, Stroke()[i], Stroke()[i + 1]));
            // The band reaches w to the side and w beyond an end, with its
            // corners rounded to whole pixels: up to w * sqrt(2) + 1 at a corner.
            if (std::abs(nearest - kTolerance) > kTolerance * (std::sqrt(2.0) - 1) + 1)
                ++farFromEdge;
        }
        char line[160];
        std::snprintf(line, sizeof line,
                      "%d of %d mouse positions differ (%d away from the band's edge)\n", disagree,
                      kProbes, farFromEdge);
        return std::string(line);
    });
}

}  // namespace
}  // namespace vandrel::bench
