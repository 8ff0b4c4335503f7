// Writing the measurement layer block: the body's fixed part, then one
// record per stored shape, headed by the block's GUID, digest and length.
#include <QColor>
#include <QCryptographicHash>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "measure/exiv2_manager.h"
#include "measure/layer_bytes.h"
#include "measure/shapes/shape.h"

namespace {

using layer::Writer;

// Coordinates are stored truncated toward zero; a value beyond int32 is
// held at its end (and a non-number is 0) rather than overflow.
int32_t truncated(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The one test of what goes into the block. getMeasureSize, the record count and the record loop
// in body all use it, so they agree; a null entry is skipped. It relies on the stored types lying
// between Rect and ScaleBar in eShapeType.
bool isStored(const ZxShape* shape) {
    return shape && shape->m_type >= Rect && shape->m_type <= ScaleBar;
}

// Kind and type byte of a stored type's record.
struct RecordKind {
    int32_t kind;
    uint8_t typeByte;
};

RecordKind recordKind(eShapeType type) {
    switch (type) {
        case Rect:
            return {layer::kKindLine, 3};
        case Ellipse:
            return {layer::kKindLine, 5};
        case HLine:
        case VLine:
        case ArbLine:
        case Arrow:
            return {layer::kKindLine, 2};
        case Polygon:
            return {layer::kKindPolygon, 3};
        case Curve:
            return {layer::kKindCurve, 2};
        case Point:
            return {layer::kKindPoint, 1};
        case Angle:
        case Angle4Pt:
            return {layer::kKindAngle, 8};
        case Parallel:
        case TwoParallels:
        case Vertical:
        case Vertical4Pt:
            return {layer::kKindParallel, 4};
        case Circle:
        case Circle2Pt:
        case Circle3Pt:
            return {layer::kKindCircle, 7};
        case Annulus:
            return {layer::kKindAnnulus, 7};
        case TwoCircles:
        case TwoCircles3Pt:
            return {layer::kKindTwoCircles, 4};
        case Arc:
            return {layer::kKindArc, 2};
        case Text:
            return {layer::kKindText, 0};
        // ScaleBar lands here, and so does a type outside the stored range when setObjHeader
        // passes one in.
        default:
            return {layer::kKindScaleBar, 0};
    }
}

// The records whose header holds the first and the second point.
bool headerHasTwoPoints(eShapeType type) {
    switch (type) {
        case Rect:
        case Ellipse:
        case HLine:
        case VLine:
        case ArbLine:
        case Arrow:
        case Text:
            return true;
        default:
            return false;
    }
}

// The payload size of a type's record, for a header written on its own: a
// polygon's follows from its points, a text's from m.
int headerPayload(eShapeType type, const QList<QPointF>& points, int textUnits) {
    // Indexed by the enum's value, so the entries have to follow the order of eShapeType;
    // inserting or moving a type there shifts every later size. Each entry must equal the bytes
    // writePayload emits for that type, for example 33 for Angle4Pt: three points (24), one byte
    // and a fourth point (8).
    static constexpr int kFixed[] = {28,  28,  0,  28, 28, 28, 28, 4,  24, 33, 100, 100,
                                     100, 100, 72, 72, 72, 0,  72, 72, 72, 72, 0,   32};
    switch (type) {
        case Polygon:
        case Curve:
            // A count word and 8 bytes a point: three points take 4 + 24 = 28 bytes.
            return 4 + 8 * int(points.size());
        case Text:
            // The 104 bytes are 92 zeros and three words; each UTF-16 unit adds 2. "ab" has 3
            // units with its terminator, so 110 bytes.
            return 104 + 2 * textUnits;
        default:
            // The range test keeps a type outside the table from indexing past its ends.
            return type >= Rect && type <= ScaleBar ? kFixed[type] : 28;
    }
}

// Counts UTF-16 units plus the closing zero that writePayload adds, so an empty text still has 1.
// A character outside the basic plane counts as two.
int textUnitsOf(const ZxShape& shape) {
    return shape.m_type == Text ? int(shape.getText().size()) + 1 : 0;
}

// The size is worked out without writing the payload, since the header's length word comes before
// it.
int payloadSize(const ZxShape& shape) {
    return headerPayload(shape.m_type, shape.m_pts, textUnitsOf(shape));
}

// A missing point reads as (0, 0), so a shape with too few points still fills its fixed-size
// record instead of shortening it.
QPointF pointOf(const QList<QPointF>& points, int i) {
    return i >= 0 && i < points.size() ? points[i] : QPointF();
}

void writePoint(Writer& out, const QPointF& p) {
    out.i32(truncated(p.x()));
    out.i32(truncated(p.y()));
}

void writePoints(Writer& out, const QList<QPointF>& points, int first, int count) {
    for (int i = first; i < first + count; ++i) writePoint(out, pointOf(points, i));
}

// Red sits in the lowest byte and alpha is dropped: red 255, green 128, blue 0 gives 0x0080FF.
uint32_t colourWord(const QColor& c) {
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// The 28 bytes shared by the line kind. ArbLine and Arrow have the same code 3, so only the third
// word separates them.
void writeLinePayload(Writer& out, int32_t code, int32_t arrow) {
    out.i32(code);
    out.i32(0);
    out.i32(arrow);
    out.zeros(16);
}

void writeParallelBlock(Writer& out, const ZxShape& shape) {
    static constexpr struct {
        eShapeType type;
        int32_t subKind;
    } kSubKinds[] = {{Parallel, 0}, {Vertical4Pt, 1}, {Vertical, 2}, {TwoParallels, 3}};
    // Stays 0 for a type that the table doesn't list.
    int32_t subKind = 0;
    for (const auto& s : kSubKinds)
        if (s.type == shape.m_type) subKind = s.subKind;
    out.i32(subKind);
    // The number of slots in use. Eight are written whatever the type, the spare ones as (0, 0),
    // which keeps the block at 100 bytes.
    out.i32(shape.m_type == TwoParallels ? 8 : 4);
    for (int slot = 0; slot < 8; ++slot) {
        // Slot 3 of a Vertical is computed by the shape rather than read from m_pts.
        if (shape.m_type == Vertical && slot == 3)
            writePoint(out, shape.getDistPt(0));  // the foot of the perpendicular
        else
            writePoint(out, pointOf(shape.m_pts, slot));
    }
    out.i32(shape.m_type == Parallel ? 0 : 1);
    out.i32(2);
    out.i32(shape.m_penWidth);
    out.i32(1);
    out.i32(static_cast<int32_t>(colourWord(shape.m_color)));
    out.zeros(8);
}

// Always 72 bytes: 4 + 24 + 4 + 40. Three point slots are written even for the types that define
// fewer, with (0, 0) in the unused ones.
void writeCircleBlock(Writer& out, const QList<QPointF>& points, int32_t subKind,
                      int32_t secondCode) {
    out.i32(subKind);
    writePoints(out, points, 0, 3);
    out.i32(secondCode);
    out.zeros(40);
}

void writeScaleBar(Writer& out, const ZxShape& shape, double resolution) {
    out.i32(20);
    out.i32(static_cast<int32_t>(colourWord(shape.m_color)));
    out.i32(0xFFFFFF);
    const double length = shape.getLength();
    // The test also keeps the division from a zero divisor. A length of 200 at resolution 4 is
    // stored as 50.0 followed by -1; at resolution 0 it is stored as 0.0 followed by the plain
    // length 200.
    if (resolution != 0) {
        out.f64(length / resolution);
        out.i32(-1);
    } else {
        out.f64(0);
        out.i32(truncated(length));
    }
    out.i32(3);
    out.i32(0);
}

// Each case has to write exactly the bytes headerPayload reports for its type. The length word is
// already in the header by then, so a field added here without changing the size there would put
// the following record at the wrong offset.
void writePayload(Writer& out, const ZxShape& shape, double resolution) {
    const QList<QPointF>& pts = shape.m_pts;
    switch (shape.m_type) {
        case Rect:
            return writeLinePayload(out, 0, 0);
        case Ellipse:
            return writeLinePayload(out, 2, 0);
        case HLine:
            return writeLinePayload(out, 5, 0);
        case VLine:
            return writeLinePayload(out, 4, 0);
        case ArbLine:
            return writeLinePayload(out, 3, 0);
        case Arrow:
            return writeLinePayload(out, 3, 1);
        case Polygon:
        case Curve:
            out.i32(int32_t(pts.size()));
            return writePoints(out, pts, 0, int(pts.size()));
        case Point:
            return out.i32(12);
        case Angle:
            return writePoints(out, pts, 0, 3);
        case Angle4Pt:
            writePoints(out, pts, 0, 3);
            // This single byte makes the payload 33 bytes long, so what follows it is no longer on
            // a 4-byte boundary.
            out.u8(1);
            return writePoint(out, pointOf(pts, 3));
        case Parallel:
        case TwoParallels:
        case Vertical:
        case Vertical4Pt:
            return writeParallelBlock(out, shape);
        case Circle:
            return writeCircleBlock(out, pts, 0, 0);
        case Circle2Pt:
            return writeCircleBlock(out, pts, 1, 2);
        case Circle3Pt:
            return writeCircleBlock(out, pts, 2, 3);
        case Annulus:
            return writeCircleBlock(out, pts, 4, 3);
        case TwoCircles:
            out.i32(5);
            writePoints(out, pts, 0, 2);
            // Fills the place of a third point, so the second group starts at byte 28, as in
            // TwoCircles3Pt. The 24 zeros at the end bring the total to the same 72 bytes.
            out.zeros(8);
            out.i32(4);
            writePoints(out, pts, 2, 2);
            return out.zeros(24);
        case TwoCircles3Pt:
            out.i32(6);
            writePoints(out, pts, 0, 3);
            out.i32(6);
            writePoints(out, pts, 3, 3);
            // The last 16 bytes hold two points computed by the shape, not taken from m_pts.
            writePoint(out, shape.getDistPt(0));
            return writePoint(out, shape.getDistPt(1));
        case Arc:
            out.i32(3);
            writePoints(out, pts, 0, 3);
            out.i32(3);
            return out.zeros(40);
        case Text: {
            const QString text = shape.getText();
            out.zeros(92);
            out.i32(static_cast<int32_t>(colourWord(shape.m_color)));
            out.i32(1);
            // The stored count includes the terminator written after the loop, matching
            // textUnitsOf.
            out.i32(int32_t(text.size() + 1));
            for (const QChar unit : text) out.u16(unit.unicode());
            return out.u16(0);
        }
        case ScaleBar:
            return writeScaleBar(out, shape, resolution);
        default:
            return;
    }
}

// The fields add up to 197 bytes, and layer::kRecordHead has to change with them if one is added
// or resized. The payload size is a parameter so that setObjHeader can write a header without a
// shape.
void writeHeader(Writer& out, eShapeType type, const QList<QPointF>& points, const QColor& colour,
                 const QPointF& labelOffset, int width, int payload) {
    const QPointF first = pointOf(points, 0);
    const QPointF second = headerHasTwoPoints(type) ? pointOf(points, 1) : first;
    const RecordKind kind = recordKind(type);
    // The record's whole length, header included.
    out.i32(layer::kRecordHead + payload);
    out.i32(kind.kind);
    writePoint(out, first);
    writePoint(out, second);
    out.i32(type == Text ? 0 : 1);
    out.i32(0);
    out.i32(width);
    out.i32(1);
    out.i32(static_cast<int32_t>(colourWord(colour)));
    out.zeros(16);
    out.u8(kind.typeByte);
    writePoint(out, type == Text ? first : labelOffset);
    out.zeros(128);
}

// payloadSize serves twice: to reserve the array, which only spares reallocations, and as the
// length in the header, which has to be right.
QByteArray recordOf(const ZxShape& shape, double resolution) {
    QByteArray record;
    record.reserve(layer::kRecordHead + payloadSize(shape));
    Writer out(record);
    writeHeader(out, shape.m_type, shape.m_pts, shape.m_color, shape.m_labelDiff, shape.m_penWidth,
                payloadSize(shape));
    writePayload(out, shape, resolution);
    return record;
}

QByteArray body(const QList<ZxShape*>& shapes, double resolution) {
    QByteArray bytes;
    bytes.reserve(ZxExiv2Manager::getMeasureSize(shapes));
    Writer out(bytes);
    int count = 0;
    // Counted in a pass of its own, because the count is written before the first record. Shapes
    // that isStored rejects must not be counted, or the number would exceed the records that
    // follow.
    for (const ZxShape* shape : shapes) count += isStored(shape) ? 1 : 0;
    out.i32(1);
    out.i32(-1);
    out.i32(0);
    out.f64(resolution);
    out.i32(count);
    out.i32(1);
    out.zeros(128);
    // The writer and this append extend the same array, so the records follow the head directly,
    // in list order.
    for (const ZxShape* shape : shapes)
        if (isStored(shape)) bytes.append(recordOf(*shape, resolution));
    return bytes;
}

}  // namespace

// The size of the body alone, without the GUID, digest and length word that getMeasureData puts
// before it. A list with nothing to store gives layer::kBodyHead.
int ZxExiv2Manager::getMeasureSize(const QList<ZxShape*>& shapes) {
    int size = layer::kBodyHead;
    for (const ZxShape* shape : shapes)
        if (isStored(shape)) size += layer::kRecordHead + payloadSize(*shape);
    return size;
}

// Writes one header at *cursor and moves the cursor past it, ready for the payload. The caller
// must have room there for the whole header. For a text, textUnits has to include the terminator;
// other types ignore it.
void ZxExiv2Manager::setObjHeader(char** cursor, eShapeType type, const QList<QPointF>& points,
                                  const QColor& colour, const QPointF& labelOffset, int width,
                                  int textUnits) {
    QByteArray header;
    Writer out(header);
    writeHeader(out, type, points, colour, labelOffset, width,
                headerPayload(type, points, textUnits));
    std::memcpy(*cursor, header.constData(), size_t(header.size()));
    *cursor += header.size();
}

// The caller owns the block put in *data and releases it with free, as it comes from malloc. An
// empty list still gives a block, with a record count of 0. If the allocation fails, *data is null
// and length is 0.
void ZxExiv2Manager::getMeasureData(void** data, int& length, const QList<ZxShape*>& shapes,
                                    double resolution) {
    const QByteArray content = body(shapes, resolution);
    QByteArray digested;
    // The length word goes in before hashing, so the digest covers it as well as the body; the
    // GUID is left out.
    Writer(digested).i32(int32_t(layer::kBlockHead + content.size()));
    digested.append(content);
    const QByteArray digest = QCryptographicHash::hash(digested, QCryptographicHash::Md5);
    length = layer::kGuidSize + digest.size() + digested.size();
    auto* block = static_cast<char*>(std::malloc(size_t(length)));
    *data = block;
    if (!block) {
        length = 0;
        return;
    }
    // Final order: GUID, the 16-byte MD5 digest, then the hashed bytes exactly as they were
    // hashed.
    std::memcpy(block, layer::kLayerGuid, layer::kGuidSize);
    std::memcpy(block + layer::kGuidSize, digest.constData(), size_t(digest.size()));
    std::memcpy(block + layer::kGuidSize + digest.size(), digested.constData(),
                size_t(digested.size()));
}
