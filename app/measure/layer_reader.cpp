// Reading the measurement layer block back into shapes. Every field is read
// through a bounds-checked cursor in 64-bit arithmetic: a record that does
// not fit the bytes left ends the reading (the shapes before it are kept);
// a record of an unknown kind or a payload that does not match its kind is
// skipped by its size.
#include <QColor>
#include <cmath>
#include <memory>

#include "measure/exiv2_manager.h"
#include "measure/layer_bytes.h"
#include "measure/shapes/annotation_shapes.h"
#include "measure/shapes/shape.h"
#include "measure/shapes/shape_factory.h"

namespace {

using layer::Reader;

// The widest pen the user can choose.
constexpr int kMaxPenWidth = 8;
// The point slots of a parallel block.
constexpr int kParallelSlots = 8;

// The header fields a shape is built from; other bytes of the record head are passed over.
struct RecordHeader {
    int32_t kind = 0;
    QPointF first;
    QPointF second;
    int32_t width = 0;
    uint32_t colour = 0;
    QPointF label;
};

// Two 32-bit integers, x then y; `p` is left untouched when either does not fit.
bool readPoint(const Reader& in, int64_t at, QPointF& p) {
    int32_t x, y;
    if (!in.i32(at, x) || !in.i32(at + 4, y)) return false;
    p = QPointF(x, y);
    return true;
}

// Appends to the list without clearing it, which twoCircleShape uses to join two runs. The whole
// range is checked before the loop, so the single reads need no check and a failure adds nothing.
bool readPoints(const Reader& in, int64_t at, int64_t count, QList<QPointF>& points) {
    if (count < 0 || !in.fits(at, count * 8)) return false;
    for (int64_t i = 0; i < count; ++i) {
        QPointF p;
        readPoint(in, at + 8 * i, p);
        points.append(p);
    }
    return true;
}

// Offsets count from the start of the record, whose first four bytes are its size. The furthest
// field ends at byte 69, well inside the 197 bytes the caller has made sure of.
bool readHeader(const Reader& record, RecordHeader& h) {
    return record.i32(4, h.kind) && readPoint(record, 8, h.first) &&
           readPoint(record, 16, h.second) && record.i32(32, h.width) && record.u32(40, h.colour) &&
           readPoint(record, 61, h.label);
}

// Red is in the lowest byte: 0x000080FF gives red 255, green 128, blue 0. The top byte is ignored
// and the colour is opaque.
QColor colourOf(uint32_t word) {
    return QColor(int(word & 0xFF), int((word >> 8) & 0xFF), int((word >> 16) & 0xFF), 255);
}

// A shape of the type with its points set in order.
std::unique_ptr<ZxShape> made(eShapeType type, const QList<QPointF>& points) {
    std::unique_ptr<ZxShape> shape = ZxShapeFactory::createShape(type);
    if (!shape) return nullptr;
    for (int i = 0; i < points.size(); ++i) shape->setPt(i, points[i]);
    return shape;
}

// The two points come from the header; the payload only tells which type they form. The arrow
// field matters for code 3 alone.
std::unique_ptr<ZxShape> lineShape(const Reader& payload, const RecordHeader& h) {
    int32_t code, arrow;
    if (payload.size() != 28 || !payload.i32(0, code) || !payload.i32(8, arrow)) return nullptr;
    eShapeType type;
    switch (code) {
        case 0:
            type = Rect;
            break;
        case 2:
            type = Ellipse;
            break;
        case 3:
            type = arrow == 1 ? Arrow : ArbLine;
            break;
        case 4:
            type = VLine;
            break;
        case 5:
            type = HLine;
            break;
        default:
            return nullptr;
    }
    return made(type, {h.first, h.second});
}

std::unique_ptr<ZxShape> pathShape(const Reader& payload, eShapeType type) {
    int32_t n;
    // The count is bounded by division first, then the size must match exactly: three points need
    // 4 + 3 * 8 = 28 bytes.
    if (!payload.i32(0, n) || n < 0 || int64_t(n) > (payload.size() - 4) / 8 ||
        payload.size() != 4 + 8 * int64_t(n))
        return nullptr;
    QList<QPointF> points;
    readPoints(payload, 4, n, points);
    return made(type, points);
}

// The payload size tells the two angle types apart. 24 bytes are three points; in 33 bytes the
// fourth point starts at 25, after one byte that is not read.
std::unique_ptr<ZxShape> angleShape(const Reader& payload) {
    QList<QPointF> points;
    if (payload.size() == 24) {
        readPoints(payload, 0, 3, points);
        return made(Angle, points);
    }
    if (payload.size() == 33) {
        readPoints(payload, 0, 3, points);
        QPointF p;
        readPoint(payload, 25, p);
        points.append(p);
        return made(Angle4Pt, points);
    }
    return nullptr;
}

std::unique_ptr<ZxShape> textShape(const Reader& payload, const RecordHeader& h) {
    int32_t m;
    uint32_t colour;
    // The units start at byte 104, two bytes each, so m = 5 requires a payload of exactly 114
    // bytes.
    if (!payload.i32(100, m) || m < 0 || int64_t(m) > (payload.size() - 104) / 2 ||
        payload.size() != 104 + 2 * int64_t(m) || !payload.u32(92, colour))
        return nullptr;
    QString text;
    for (int64_t i = 0; i < m; ++i) {  // up to the zero unit, within m units
        uint16_t unit = 0;
        payload.u16(104 + 2 * i, unit);
        if (unit == 0) break;
        text.append(QChar(unit));
    }
    std::unique_ptr<ZxShape> shape = made(Text, {h.first, h.second});
    if (!shape) return nullptr;
    shape->setText(text);
    // A text takes its colour from the payload, and the caller therefore does not overwrite it
    // with the header's.
    shape->m_color = colourOf(colour);
    return shape;
}

// The payload has a fixed 100 bytes however many slots are in use. Eight slots end at 8 + 8 * 8 =
// 72, so a count within the limit fits.
std::unique_ptr<ZxShape> parallelShape(const Reader& payload) {
    int32_t subKind, count;
    if (payload.size() != 100 || !payload.i32(0, subKind) || !payload.i32(4, count) || count < 0 ||
        count > kParallelSlots)
        return nullptr;
    eShapeType type;
    switch (subKind) {
        case 0:
            type = Parallel;
            break;
        case 1:
            type = Vertical4Pt;
            break;
        case 2:
            type = Vertical;
            break;
        case 3:
            type = TwoParallels;
            break;
        default:
            return nullptr;
    }
    // A stored count of 4 therefore sets three points.
    if (type == Vertical && count > 0) --count;  // its fourth slot is derived
    QList<QPointF> points;
    readPoints(payload, 8, count, points);
    return made(type, points);
}

// For an arc or an annulus the kind decides alone and the sub-kind is not used; both take three
// points. For a circle the sub-kind chooses the type and whether two or three points are read.
std::unique_ptr<ZxShape> circleShape(const Reader& payload, int32_t kind) {
    int32_t subKind;
    if (payload.size() != 72 || !payload.i32(0, subKind)) return nullptr;
    eShapeType type;
    int count = 3;
    if (kind == layer::kKindArc) {
        type = Arc;
    } else if (kind == layer::kKindAnnulus) {
        type = Annulus;
    } else {
        switch (subKind) {
            case 0:
                type = Circle, count = 2;
                break;
            case 1:
                type = Circle2Pt, count = 2;
                break;
            case 2:
                type = Circle3Pt;
                break;
            default:
                return nullptr;
        }
    }
    QList<QPointF> points;
    readPoints(payload, 4, count, points);
    return made(type, points);
}

std::unique_ptr<ZxShape> twoCircleShape(const Reader& payload) {
    int32_t code;
    if (payload.size() != 72 || !payload.i32(0, code)) return nullptr;
    // Code 6 means three points per circle, code 5 two; other codes give no shape. The second
    // circle starts at byte 32 in both cases, and its points follow the first's in the list, so
    // the shape gets six or four in all.
    const int count = code == 6 ? 3 : code == 5 ? 2 : 0;
    if (count == 0) return nullptr;
    QList<QPointF> points;
    readPoints(payload, 4, count, points);
    readPoints(payload, 32, count, points);
    return made(count == 3 ? TwoCircles3Pt : TwoCircles, points);
}

std::unique_ptr<ZxShape> scaleBarShape(const Reader& payload, const RecordHeader& h,
                                       double resolution) {
    double metres;
    int32_t pixels;
    if (payload.size() != 32 || !payload.f64(12, metres) || !payload.i32(20, pixels))
        return nullptr;
    // A positive pixel count wins; otherwise the length is derived, so 0.0005 metres at a
    // resolution of 200000 gives 100. The product can overflow or start from a stored NaN, hence
    // the finite check.
    const double length = pixels > 0 ? double(pixels) : metres * resolution;
    if (!std::isfinite(length)) return nullptr;
    std::unique_ptr<ZxShape> shape = ZxShapeFactory::createShape(ScaleBar);
    // m_length is reached through the concrete type; `bar` only borrows, and `shape` keeps
    // ownership.
    auto* bar = dynamic_cast<ZxScaleBar*>(shape.get());
    if (!bar) return nullptr;
    bar->m_length = length;
    bar->setPt(0, h.first);
    return shape;
}

// Null means that this record yields no shape, and the caller moves on to the next. The record
// must be at least a header long, which the caller checks.
std::unique_ptr<ZxShape> shapeOf(const Reader& record, const RecordHeader& h, double resolution) {
    const Reader payload = record.sub(layer::kRecordHead, record.size() - layer::kRecordHead);
    switch (h.kind) {
        case layer::kKindPoint:
            return payload.size() == 4 ? made(Point, {h.first}) : nullptr;
        case layer::kKindAngle:
            return angleShape(payload);
        case layer::kKindLine:
            return lineShape(payload, h);
        case layer::kKindPolygon:
            return pathShape(payload, Polygon);
        case layer::kKindCurve:
            return pathShape(payload, Curve);
        case layer::kKindText:
            return textShape(payload, h);
        case layer::kKindParallel:
            return parallelShape(payload);
        case layer::kKindCircle:
        case layer::kKindArc:
        case layer::kKindAnnulus:
            return circleShape(payload, h.kind);
        case layer::kKindTwoCircles:
            return twoCircleShape(payload);
        case layer::kKindScaleBar:
            return scaleBarShape(payload, h, resolution);
        default:
            return nullptr;
    }
}

// A stored resolution that is negative or no number reads as uncalibrated.
double sanitizedResolution(double r) {
    return std::isfinite(r) && r >= 0 ? r : 0;
}

}  // namespace

QList<ZxShape*> ZxExiv2Manager::extractShapesFromExiv2Info(const Exiv2Info& info,
                                                           double& resolution) {
    QList<ZxShape*> shapes;
    const Reader block(info.data, info.size);
    double stored;
    int32_t count;
    if (!block.f64(layer::kResolutionAt, stored) || !block.i32(layer::kCountAt, count))
        return shapes;
    // Set before the count is looked at, so a layer without records still delivers its resolution.
    // It is also needed below for scale bars that store no pixel length.
    resolution = sanitizedResolution(stored);
    if (count < 1) return shapes;
    int64_t at = layer::kRecordsAt;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t left = block.size() - at;
        int32_t size;
        // The size includes the header, so requiring at least 197 makes each round advance.
        // However large the stored count is, the loop ends once fewer than 197 bytes are left.
        if (left < layer::kRecordHead || !block.i32(at, size) || size < layer::kRecordHead ||
            size > left)
            break;
        const Reader record = block.sub(at, size);
        RecordHeader h;
        if (!readHeader(record, h)) break;
        if (std::unique_ptr<ZxShape> shape = shapeOf(record, h, resolution)) {
            shape->m_labelDiff = h.label;
            if (shape->m_type != Text) shape->m_color = colourOf(h.colour);
            // A stored width of 12 becomes 8 and one of -3 becomes 0.
            shape->m_penWidth = std::min(std::max(h.width, 0), kMaxPenWidth);
            // Ownership passes to the list here, and with it to the caller.
            shapes.append(shape.release());
        }
        // Moves on by the stored size even if no shape came out. The first record lies at 36 + 156
        // = 192; after a point record of 197 + 4 = 201 bytes the next is at 393.
        at += size;
    }
    return shapes;
}
