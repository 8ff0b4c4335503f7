// The measurement layer: its bytes (sizes, GUIDs, digest, fields), the round
// trip of every stored type through the parser and through JPEG, PNG and
// TIFF files, what is not stored, files without a layer, formats and sizes
// that cannot carry one, and one table of malformed layers.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <limits>
#include <memory>

#include "measure/exiv2_manager.h"
#include "measure/layer_bytes.h"
#include "measure/shapes/annotation_shapes.h"
#include "tests/app/measure/fake_measure_env.h"
#include "tests/app/measure/layer_shapes.h"

namespace measuretest {
namespace {

using layertest::storedShape;
using layertest::storedTypes;

ZxExiv2Manager& metadata() {
    return *ZxExiv2Manager::sharedInstance();
}

// Owns the shapes it hands out as the list the manager takes.
class ShapeList {
  public:
    // The unique_ptr keeps the shape at the same address when m_owned grows, so the raw pointers
    // in m_list and the one returned stay valid as long as this ShapeList lives.
    ZxShape* add(std::unique_ptr<ZxShape> shape) {
        m_owned.push_back(std::move(shape));
        m_list.append(m_owned.back().get());
        return m_list.back();
    }
    ZxShape* add(eShapeType type) { return add(storedShape(type)); }
    const QList<ZxShape*>& list() const { return m_list; }

  private:
    std::vector<std::unique_ptr<ZxShape>> m_owned;
    QList<ZxShape*> m_list;
};

// Owner of what the parser or load returns: the shapes in the list belong to the caller, and this
// deletes them at the end of the scope, also when an ASSERT leaves the test early. Keep it where
// it is built, since a copy would hold the same pointers and delete them again.
struct Loaded {
    QList<ZxShape*> shapes;
    ~Loaded() { qDeleteAll(shapes); }
};

// The whole layer block as bytes. getMeasureData hands over a malloc'ed buffer that the caller
// frees, so the bytes are copied into the array before std::free.
QByteArray blockOf(const QList<ZxShape*>& shapes, double resolution) {
    void* data = nullptr;
    int length = 0;
    ZxExiv2Manager::getMeasureData(&data, length, shapes, resolution);
    const QByteArray block(static_cast<const char*>(data), length);
    std::free(data);
    return block;
}

// A field of the block at a byte offset, read through the layer's own bounds-checked reader. An
// offset outside the block fails the test, names the offset and gives 0; it has to be EXPECT,
// since ASSERT cannot be used in a function that returns a value.
int32_t i32At(const QByteArray& b, int at) {
    const layer::Reader in(reinterpret_cast<const unsigned char*>(b.constData()), b.size());
    int32_t v = 0;
    EXPECT_TRUE(in.i32(at, v)) << at;
    return v;
}

double f64At(const QByteArray& b, int at) {
    const layer::Reader in(reinterpret_cast<const unsigned char*>(b.constData()), b.size());
    double v = 0;
    EXPECT_TRUE(in.f64(at, v)) << at;
    return v;
}

// Overwrites four bytes, lowest byte first, as the layer stores them: 298 is 0x12A and becomes 2A
// 01 00 00. The unsigned cast gives negative values a well-defined shift.
void putI32(QByteArray& b, int at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}

// Takes the bit pattern by memcpy, so NaN and infinity reach the block unchanged, and writes it
// lowest byte first.
void putF64(QByteArray& b, int at, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b[at + i] = char((u >> (8 * i)) & 0xFF);
}

// The block is lent to the parser without a copy and has to live until the call returns. The
// returned shapes are the caller's to delete, hence the Loaded around each call.
QList<ZxShape*> parse(const QByteArray& block, double& resolution) {
    Exiv2Info info;
    info.data = reinterpret_cast<const unsigned char*>(block.constData());
    info.size = block.size();
    return ZxExiv2Manager::extractShapesFromExiv2Info(info, resolution);
}

// Rounds toward zero like the stored integers: 10.7 gives 10 and -3.5 gives -3, where floor would
// give -4.
QPointF truncated(const QPointF& p) {
    return QPointF(std::trunc(p.x()), std::trunc(p.y()));
}

// What the reader should rebuild of a stored shape: its points truncated and
// set again, its colour, width and label offset truncated.
void expectSameShape(const ZxShape& stored, const ZxShape& loaded) {
    SCOPED_TRACE(int(stored.m_type));
    // The later comparisons depend on the type, so a wrong one ends this helper; the calling test
    // goes on with its next shape.
    ASSERT_EQ(loaded.m_type, stored.m_type);
    QList<QPointF> own = stored.m_pts;
    // For these two types the first two points are set again, and any further ones in the expected
    // shape have to come from setPt itself.
    if (stored.m_type == Circle || stored.m_type == Circle2Pt) own = own.mid(0, 2);
    std::unique_ptr<ZxShape> expected = ZxShapeFactory::createShape(stored.m_type);
    // Setting the points through setPt lets the type derive what it derives from whole-number
    // points. Truncating the stored shape's derived points instead could give other values.
    for (int i = 0; i < own.size(); ++i) expected->setPt(i, truncated(own[i]));
    EXPECT_EQ(loaded.m_pts, expected->m_pts);
    EXPECT_EQ(loaded.m_color, stored.m_color);
    // storedShape picks 1 + type % 8, so widths run from 1 to 8 and lie inside the range that
    // loading clamps to; a wider pen would not come back equal.
    EXPECT_EQ(loaded.m_penWidth, stored.m_penWidth);
    // A text's record holds its first point in the label field, so its label offset cannot be
    // compared.
    if (stored.m_type != Text) {
        EXPECT_EQ(loaded.m_labelDiff, truncated(stored.m_labelDiff));
    }
    EXPECT_EQ(loaded.getText(), stored.getText());
    if (stored.m_type == ScaleBar) {
        // With a resolution the length is stored in metres, and dividing by the resolution and
        // multiplying back can round, hence the tolerance.
        EXPECT_NEAR(loaded.getLength(), stored.getLength(), 1e-6);
    }
}

class LayerTest : public ::testing::Test {
  protected:
    // As a fixture member the environment is built before the shapes of a test body and destroyed
    // after them.
    FakeMeasureEnv env;
};

TEST_F(LayerTest, RecordSizesFollowTheFormat) {
    // A record is a 197-byte header and a payload that depends on the type. A rectangle has 197 +
    // 28 = 225, a polygon of four points 197 + 4 + 8 * 4 = 233, and the text "abc" with its
    // terminator 197 + 104 + 2 * 4 = 309.
    const struct {
        eShapeType type;
        int record;
    } cases[] = {{Rect, 225},          {Ellipse, 225},  {HLine, 225},        {Arrow, 225},
                 {Polygon, 233},       {Curve, 249},    {Point, 201},        {Angle, 221},
                 {Angle4Pt, 230},      {Parallel, 297}, {TwoParallels, 297}, {Vertical, 297},
                 {Vertical4Pt, 297},   {Circle, 269},   {Annulus, 269},      {TwoCircles, 269},
                 {TwoCircles3Pt, 269}, {Arc, 269},      {Text, 309},         {ScaleBar, 229}};
    for (const auto& c : cases) {
        ShapeList shapes;
        shapes.add(c.type);
        // getMeasureSize covers the fixed body of 156 bytes and the records, but not the 36 bytes
        // of GUID, digest and length in front. One rectangle gives 381 here and a block of 417
        // bytes.
        EXPECT_EQ(ZxExiv2Manager::getMeasureSize(shapes.list()), 156 + c.record) << c.type;
        const QByteArray block = blockOf(shapes.list(), 0);
        EXPECT_EQ(block.size(), 36 + 156 + c.record) << c.type;
        // The first record begins at 36 + 156 = 192 and opens with its own size, which is how a
        // reader finds the next one.
        EXPECT_EQ(i32At(block, 192), c.record) << c.type;
    }
}

TEST_F(LayerTest, TheBlockHasItsGuidDigestAndFixedBody) {
    ShapeList shapes;
    shapes.add(Rect);
    shapes.add(CrossHLine);  // neither counted nor stored
    shapes.add(CrossVLine);
    const QByteArray block = blockOf(shapes.list(), 2000000);
    // 36 + 156 + 225: the two cross-hairs add no bytes. The fixed offsets below rely on this size,
    // so a mismatch ends the test.
    ASSERT_EQ(block.size(), 417);
    EXPECT_EQ(block.left(16), QByteArray(reinterpret_cast<const char*>(layer::kLayerGuid), 16));
    // The digest covers everything behind itself, the length field included, so a writer has to
    // fill in all the rest before computing it.
    EXPECT_EQ(block.mid(16, 16), QCryptographicHash::hash(block.mid(32), QCryptographicHash::Md5));
    // The length counts the whole block, with GUID and digest, unlike getMeasureSize.
    EXPECT_EQ(i32At(block, 32), 417);
    EXPECT_EQ(i32At(block, 36), 1);
    EXPECT_EQ(i32At(block, 40), -1);
    EXPECT_EQ(i32At(block, 44), 0);
    EXPECT_EQ(f64At(block, 48), 2000000);
    EXPECT_EQ(i32At(block, 56), 1) << "the cross-hairs are not counted";
    EXPECT_EQ(i32At(block, 60), 1);
    // These zeros fill the fixed body up to its end at 64 + 128 = 192, where the records start.
    EXPECT_EQ(block.mid(64, 128), QByteArray(128, '\0'));
    // The rectangle's header and payload.
    const ZxShape& rect = *shapes.list()[0];
    const int r = 192;
    EXPECT_EQ(i32At(block, r + 4), 3);
    EXPECT_EQ(i32At(block, r + 8), 10) << "10.7 truncated";
    EXPECT_EQ(i32At(block, r + 12), -3) << "-3.5 truncated toward zero";
    EXPECT_EQ(i32At(block, r + 16), 200);
    EXPECT_EQ(i32At(block, r + 20), 150);
    EXPECT_EQ(i32At(block, r + 24), 1);
    EXPECT_EQ(i32At(block, r + 32), rect.m_penWidth);
    EXPECT_EQ(i32At(block, r + 36), 1);
    // Red sits in the lowest byte, green in the next, blue in the third, and the top byte is 0, so
    // alpha is not stored.
    EXPECT_EQ(uint32_t(i32At(block, r + 40)),
              uint32_t(rect.m_color.red() | rect.m_color.green() << 8 | rect.m_color.blue() << 16));
    // This field takes a single byte, which puts the ones behind it at odd offsets such as 61 and
    // 65. They have to be read byte by byte, not through an int pointer.
    EXPECT_EQ(block[r + 60], char(3));
    EXPECT_EQ(i32At(block, r + 61), 4) << "label offset 4.9 truncated";
    EXPECT_EQ(i32At(block, r + 65), -7);
    EXPECT_EQ(block.mid(r + 197, 28), QByteArray(28, '\0')) << "line code 0, no arrow";
    // setObjHeader writes the same 197 bytes.
    QByteArray header(197, '\x55');
    char* cursor = header.data();
    ZxExiv2Manager::setObjHeader(&cursor, Rect, rect.m_pts, rect.m_color, rect.m_labelDiff,
                                 rect.m_penWidth, 0);
    // The cursor is passed by address and ends right behind the header, where the payload goes.
    EXPECT_EQ(cursor, header.data() + 197);
    // The buffer was filled with 0x55 beforehand, so a byte that setObjHeader left unwritten would
    // differ here even where the block holds 0.
    EXPECT_EQ(header, block.mid(r, 197));
}

TEST_F(LayerTest, TextAndScaleBarPayloads) {
    ShapeList shapes;
    shapes.add(Text);
    shapes.add(ScaleBar);
    // The two passes cover both ways a scale bar is stored: in metres when the image is
    // calibrated, in pixels when the resolution is 0.
    for (double resolution : {1000000.0, 0.0}) {
        const QByteArray block = blockOf(shapes.list(), resolution);
        const int text = 192, payload = text + 197;
        EXPECT_EQ(i32At(block, text + 24), 0) << "a text record's flag";
        EXPECT_EQ(i32At(block, text + 61), 20) << "a text's label field holds its first point";
        // The count includes the terminator, so "abc" has 4 units of two bytes each.
        EXPECT_EQ(i32At(block, payload + 100), 4) << "m";
        // The explicit size is needed because the literal contains zeros; without it the array
        // would end after the "a".
        EXPECT_EQ(block.mid(payload + 104, 8), QByteArray("a\0b\0c\0\0\0", 8));
        // The scale bar's record follows the text's 309 bytes, and its payload starts 197 bytes
        // further, at 698.
        const int bar = text + 309 + 197;
        if (resolution != 0) {
            // 150 pixels at 1,000,000 pixels per metre are 0.00015 m, and the pixel field then
            // holds -1.
            EXPECT_DOUBLE_EQ(f64At(block, bar + 12), 0.00015);
            EXPECT_EQ(i32At(block, bar + 20), -1);
        } else {
            EXPECT_EQ(f64At(block, bar + 12), 0);
            EXPECT_EQ(i32At(block, bar + 20), 150);
        }
        // Neither pass stores -1, so a parser that left the resolution alone would be noticed,
        // also in the pass that expects 0.
        double back = -1;
        Loaded loaded{parse(block, back)};
        EXPECT_EQ(back, resolution);
        ASSERT_EQ(loaded.shapes.size(), 2);
        EXPECT_EQ(loaded.shapes[0]->getText(), QStringLiteral("abc"));
        EXPECT_NEAR(loaded.shapes[1]->getLength(), 150, 1e-9) << resolution;
    }
}

TEST_F(LayerTest, EveryStoredTypeRoundTripsThroughTheParser) {
    ShapeList shapes;
    for (eShapeType type : storedTypes()) shapes.add(type);
    double resolution = 0;
    // The block is a temporary that is gone after this statement, so the shapes compared below
    // must not refer to its bytes. The fraction in 3333.5 shows that the resolution is stored as a
    // double and not truncated like the points.
    Loaded loaded{parse(blockOf(shapes.list(), 3333.5), resolution)};
    EXPECT_EQ(resolution, 3333.5);
    // The loop below pairs both lists by index, so unequal lengths have to end the test first.
    ASSERT_EQ(loaded.shapes.size(), shapes.list().size());
    for (int i = 0; i < loaded.shapes.size(); ++i)
        expectSameShape(*shapes.list()[i], *loaded.shapes[i]);
    // What is not stored comes back as a new shape has it.
    const std::unique_ptr<ZxShape> fresh = ZxShapeFactory::createShape(Rect);
    EXPECT_EQ(loaded.shapes[0]->m_penStyle, fresh->m_penStyle);
    EXPECT_EQ(loaded.shapes[0]->m_name, fresh->m_name);
    EXPECT_EQ(loaded.shapes[0]->m_visible, fresh->m_visible);
    EXPECT_EQ(loaded.shapes[0]->m_lock, fresh->m_lock);
    EXPECT_EQ(loaded.shapes[0]->m_showLabel, fresh->m_showLabel);
}

// Red follows x and wraps after 255, green follows y, and blue mixes both, so shifted or altered
// pixels show when two images are compared.
QImage photo() {
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y, (x * y) % 251));
    return image;
}

TEST_F(LayerTest, EveryStoredTypeRoundTripsThroughImageFiles) {
    QTemporaryDir dir;
    ShapeList shapes;
    for (eShapeType type : storedTypes()) shapes.add(type);
    // Added last, so that skipping it leaves the indexes of the 24 stored shapes the same in both
    // lists.
    shapes.add(CrossVLine);
    for (const char* suffix : {"jpg", "png", "tif"}) {
        SCOPED_TRACE(suffix);
        const QString path = dir.filePath(QStringLiteral("slide.") + QLatin1String(suffix));
        ASSERT_TRUE(photo().save(path, nullptr, 100));
        // The reference is the saved file decoded again, not photo(), because JPEG loses detail
        // even at quality 100. Equality after the layer is written then shows that the pixels were
        // not encoded a second time.
        const QImage before(path);
        ASSERT_TRUE(metadata().save(path, 2000000, shapes.list()));
        EXPECT_EQ(QImage(path), before) << "the pixels decode unchanged";
        double resolution = 0;
        Loaded loaded{metadata().load(path, resolution)};
        EXPECT_EQ(resolution, 2000000);
        ASSERT_EQ(loaded.shapes.size(), 24);
        for (int i = 0; i < 24; ++i) expectSameShape(*shapes.list()[i], *loaded.shapes[i]);
    }
}

// Writes the value as the file's maker note through Exiv2 itself.
void writeMakerNote(const QString& path, const QByteArray& value) {
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    Exiv2::ExifData exif;
    // The test is for null and not for empty: a null array asks for Exif without a maker note.
    if (!value.isNull()) {
        Exiv2::DataValue v(Exiv2::undefined);
        v.read(reinterpret_cast<const Exiv2::byte*>(value.constData()), long(value.size()));
        // Exiv2 clones the value on add, so the local v may end with this block.
        exif.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &v);
    } else {
        // Some other tag is needed so that the file does carry Exif data.
        exif["Exif.Image.Artist"] = "someone";
    }
    // This replaces the Exif data in memory; the file changes with writeMetadata.
    image->setExifData(exif);
    image->writeMetadata();
}

TEST_F(LayerTest, FilesWithoutOurLayerGiveNothingAndKeepTheResolution) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.jpg"));
    // A maker note of ours is these 16 bytes followed by the layer block, so the cases below stop
    // at the GUID, replace it, or put too few bytes behind it: 100 where GUID, digest, length and
    // body need 192.
    const QByteArray guid(reinterpret_cast<const char*>(layer::kMakerNoteGuid), 16);
    const struct {
        const char* what;
        QByteArray note;  // null: Exif without a maker note
    } cases[] = {
        {"no maker note", QByteArray()},
        {"the GUID alone", guid},
        {"another maker's note",
         QByteArray("Nikon\0\x02\x10\0\0MM\0*\0\0\0\x08", 18) + QByteArray(300, '\x11')},
        {"our GUID, a block too short for the body", guid + QByteArray(100, '\0')},
    };
    for (const auto& c : cases) {
        // Saving the picture anew drops the maker note of the case before.
        ASSERT_TRUE(photo().save(path, nullptr, 90));
        writeMakerNote(path, c.note);
        double resolution = 0;
        Loaded loaded{metadata().load(path, resolution)};
        EXPECT_TRUE(loaded.shapes.isEmpty()) << c.what;
        EXPECT_EQ(resolution, 0) << c.what;
    }
    // Starting at 7 tells a resolution left alone from one set to 0 when the file cannot be read.
    double resolution = 7;
    Loaded none{metadata().load(dir.filePath(QStringLiteral("missing.png")), resolution)};
    EXPECT_TRUE(none.shapes.isEmpty());
    EXPECT_EQ(resolution, 7);
}

TEST_F(LayerTest, WhatSaveWritesAndWhenItFails) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(photo().save(png));
    // If the file cannot be opened this gives an empty array, and the comparison after the save
    // then fails.
    const QByteArray plain = [&] {
        QFile f(png);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Nothing to store: the file is untouched and that is no failure.
    EXPECT_TRUE(metadata().save(png, 0, {}));
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), plain);
    f.close();
    // Calibration alone: a layer with no records.
    EXPECT_TRUE(metadata().save(png, 2000000, {}));
    double resolution = 0;
    Loaded empty{metadata().load(png, resolution)};
    EXPECT_TRUE(empty.shapes.isEmpty());
    EXPECT_EQ(resolution, 2000000);
    // A lone cross-hair at resolution 0 still writes a layer of no records.
    ShapeList cross;
    cross.add(CrossHLine);
    EXPECT_TRUE(metadata().save(png, 0, cross.list()));
    // The expected answer is 0, so the variable must start at something else. The file held
    // 2000000 from the save before, so 0 also shows that the old layer was replaced.
    resolution = -1;
    Loaded none{metadata().load(png, resolution)};
    EXPECT_TRUE(none.shapes.isEmpty());
    EXPECT_EQ(resolution, 0) << "the layer was written";

    // A format Exiv2 cannot write, and a missing file.
    ShapeList one;
    one.add(Rect);
    const QString bmp = dir.filePath(QStringLiteral("a.bmp"));
    ASSERT_TRUE(photo().save(bmp));
    EXPECT_FALSE(metadata().save(bmp, 1000, one.list()));
    EXPECT_FALSE(metadata().save(dir.filePath(QStringLiteral("missing.png")), 1000, one.list()));

    // Exif in JPEG and PNG is capped near 64 KB: the largest layer under it
    // is written, one just over it is reported (Exiv2 only warns).
    for (const char* suffix : {"jpg", "png"}) {
        const QString path = dir.filePath(QStringLiteral("big.") + QLatin1String(suffix));
        ShapeList under, over;
        // The maker note is 16 bytes of GUID, 192 bytes up to the records and 225 for each
        // rectangle: 280 of them make 63,208 bytes, below 65,536, and 292 go beyond it.
        for (int i = 0; i < 280; ++i) under.add(Rect);
        for (int i = 0; i < 292; ++i) over.add(Rect);  // a maker note of 65,908 bytes
        ASSERT_TRUE(photo().save(path));
        EXPECT_TRUE(metadata().save(path, 1000, under.list())) << suffix;
        // Starts again from a file without a layer, so the failing save does not meet the layer
        // written just above.
        ASSERT_TRUE(photo().save(path));
        EXPECT_FALSE(metadata().save(path, 1000, over.list())) << suffix;
    }
}

// One well-formed layer of a rectangle, a polygon, a text and a parallel
// pair, and the ways a layer can be broken: each case mends the block and
// says what the reader keeps.
TEST_F(LayerTest, MalformedLayersAreReadOnlyWithinTheirBytes) {
    ShapeList shapes;
    shapes.add(Rect);
    shapes.add(Polygon);
    shapes.add(Text);
    shapes.add(Parallel);
    const QByteArray good = blockOf(shapes.list(), 5000);
    // Where each record starts: 192, 417, 650 and 959, with the block ending at 1256. The cases
    // patch fields relative to these, and the size check below guards them against a changed
    // format.
    const int rect = 192, polygon = rect + 225, text = polygon + 233, parallel = text + 309;
    ASSERT_EQ(good.size(), parallel + 297);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Two kinds of damage end differently. A bad record size stops the reading, as the next record
    // can no longer be found: 298 at 959 would end at 1257, one past the block. A bad payload
    // drops its own record alone, since the size still leads on. The counts are chosen to wrap in
    // 32 bits: 8 * 0x20000000 becomes 0, so 4 + 8n would look like 4, and 2 * 0x7FFFFFFE becomes
    // -4, so 104 + 2m would look like 100.
    const struct {
        const char* what;
        std::function<void(QByteArray&)> mend;
        // The types expected back, in the order of their records.
        QList<eShapeType> kept;
        // The resolution expected afterwards. NaN, infinite and negative values come back as 0,
        // which stands for uncalibrated. In the block of 58 bytes the count at 56 is incomplete,
        // so the caller's -1 stays although the resolution itself is whole; cut at 100, the block
        // still yields 5000.
        double resolution;
    } cases[] = {
        {"well formed", [](QByteArray&) {}, {Rect, Polygon, Text, Parallel}, 5000},
        {"count above the records",
         [](QByteArray& b) { putI32(b, 56, 9); },
         {Rect, Polygon, Text, Parallel},
         5000},
        {"count of a huge number",
         [](QByteArray& b) { putI32(b, 56, 0x7FFFFFFF); },
         {Rect, Polygon, Text, Parallel},
         5000},
        {"count 0", [](QByteArray& b) { putI32(b, 56, 0); }, {}, 5000},
        {"count negative", [](QByteArray& b) { putI32(b, 56, -4); }, {}, 5000},
        {"record size below the header",
         [=](QByteArray& b) { putI32(b, polygon, 196); },
         {Rect},
         5000},
        {"record size 0", [=](QByteArray& b) { putI32(b, polygon, 0); }, {Rect}, 5000},
        {"record size negative", [=](QByteArray& b) { putI32(b, polygon, -225); }, {Rect}, 5000},
        {"record past the end",
         [=](QByteArray& b) { putI32(b, parallel, 298); },
         {Rect, Polygon, Text},
         5000},
        {"block cut inside a record",
         [=](QByteArray& b) { b.truncate(parallel + 100); },
         {Rect, Polygon, Text},
         5000},
        {"block cut inside the body", [](QByteArray& b) { b.truncate(100); }, {}, 5000},
        {"block cut before the count", [](QByteArray& b) { b.truncate(58); }, {}, -1},
        {"polygon n whose 4 + 8n overflows",
         [=](QByteArray& b) { putI32(b, polygon + 197, 0x20000000); },
         {Rect, Text, Parallel},
         5000},
        {"polygon n negative",
         [=](QByteArray& b) { putI32(b, polygon + 197, -1); },
         {Rect, Text, Parallel},
         5000},
        {"polygon n one too many",
         [=](QByteArray& b) { putI32(b, polygon + 197, 5); },
         {Rect, Text, Parallel},
         5000},
        {"text m whose 104 + 2m overflows",
         [=](QByteArray& b) { putI32(b, text + 197 + 100, 0x7FFFFFFE); },
         {Rect, Polygon, Parallel},
         5000},
        {"text without its terminator",
         [=](QByteArray& b) { b[text + 197 + 104 + 6] = 'd'; },
         {Rect, Polygon, Text, Parallel},
         5000},
        {"parallel count 9",
         [=](QByteArray& b) { putI32(b, parallel + 197 + 4, 9); },
         {Rect, Polygon, Text},
         5000},
        {"parallel count negative",
         [=](QByteArray& b) { putI32(b, parallel + 197 + 4, -1); },
         {Rect, Polygon, Text},
         5000},
        {"line code 1",
         [=](QByteArray& b) { putI32(b, rect + 197, 1); },
         {Polygon, Text, Parallel},
         5000},
        {"unknown kind",
         [=](QByteArray& b) { putI32(b, rect + 4, 9); },
         {Polygon, Text, Parallel},
         5000},
        {"NaN resolution",
         [=](QByteArray& b) { putF64(b, 48, nan); },
         {Rect, Polygon, Text, Parallel},
         0},
        {"infinite resolution",
         [=](QByteArray& b) { putF64(b, 48, inf); },
         {Rect, Polygon, Text, Parallel},
         0},
        {"negative resolution",
         [](QByteArray& b) { putF64(b, 48, -5000); },
         {Rect, Polygon, Text, Parallel},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy shares its bytes until the first write, which detaches it, so good stays intact
        // for the next case.
        QByteArray block = good;
        // Digest and length keep their old values after the change, so the cases that expect
        // shapes also show that a mismatch there does not make the reader refuse the block.
        c.mend(block);
        // A copy of exactly its size, so that a read past it is caught.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[size_t(block.size())]);
        // A QByteArray keeps a zero behind its last byte, so reading one byte too far in it would
        // go unnoticed.
        std::memcpy(exact.get(), block.constData(), size_t(block.size()));
        double resolution = -1;
        Loaded loaded{ZxExiv2Manager::extractShapesFromExiv2Info(
            Exiv2Info{exact.get(), int32_t(block.size())}, resolution)};
        QList<eShapeType> types;
        for (const ZxShape* s : loaded.shapes) types.append(s->m_type);
        EXPECT_EQ(types, c.kept);
        EXPECT_EQ(resolution, c.resolution);
        // what is a char pointer, so it is wrapped in a std::string to compare the letters and not
        // the addresses. This case puts a "d" over the terminator, and the reader has to stop
        // after the 4 stored units.
        if (std::string(c.what) == "text without its terminator") {
            EXPECT_EQ(loaded.shapes[2]->getText(), QStringLiteral("abcd")) << "m units at most";
        }
    }
    double resolution = 3;
    Loaded none{ZxExiv2Manager::extractShapesFromExiv2Info(Exiv2Info{}, resolution)};
    EXPECT_TRUE(none.shapes.isEmpty());
    EXPECT_EQ(resolution, 3);
}

TEST_F(LayerTest, LoadedPenWidthsAreClampedToWhatTheUserCanChoose) {
    ShapeList shapes;
    shapes.add(Rect);
    const struct {
        int32_t stored;
        int loaded;
    } cases[] = {{0, 0}, {5, 5}, {8, 8}, {9, 8}, {1000000, 8}, {-3, 0}};
    for (const auto& c : cases) {
        QByteArray block = blockOf(shapes.list(), 0);
        // The pen width lies 32 bytes into the record. Values are held to 0 to 8: 9 becomes 8 and
        // -3 becomes 0, and the shape is kept in either case.
        putI32(block, 192 + 32, c.stored);
        double resolution = 0;
        Loaded loaded{parse(block, resolution)};
        ASSERT_EQ(loaded.shapes.size(), 1);
        EXPECT_EQ(loaded.shapes[0]->m_penWidth, c.loaded) << c.stored;
    }
}

}  // namespace
}  // namespace measuretest
