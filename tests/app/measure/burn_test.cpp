// Burning shapes and the watermark into an image, by pixel probes: nothing
// for no shapes or no image, no handles and the selection kept, cross-hairs
// but no calibration line, the same pixels whatever the view's zoom or the
// image's resolution, a colour copy of an image that holds no colour, and
// the watermark's corner.
#include <QPainter>

#include "measure/exiv2_manager.h"
#include "tests/app/measure/shapes/paint_probe.h"

namespace measuretest {
namespace {

bool isDarkGreen(const QColor& c) {
    return c.green() > 60 && c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}

// The bounding box of the watermark's pixels.
QRect darkGreenInk(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isDarkGreen(image.pixelColor(x, y))) ink |= QRect(x, y, 1, 1);
    return ink;
}

class BurnTest : public PaintTest {
  protected:
    static ZxExiv2Manager& metadata() { return *ZxExiv2Manager::sharedInstance(); }

    QImage white(QSize size = QSize(400, 300)) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }

    // A labelled line, a rectangle with a one-pixel pen, a circle and a text
    // box, owned by the test.
    QList<ZxShape*> someShapes() {
        m_owned.clear();
        m_owned.push_back(inked(ArbLine, {{40, 250}, {360, 200}}));
        m_owned.push_back(inked(Rect, {{50, 50}, {150, 120}}));
        m_owned.back()->m_penWidth = 0;
        m_owned.push_back(inked(Circle, {{280, 100}, {330, 100}}));
        m_owned.back()->m_showLabel = m_owned.back()->m_shapeLabel;
        m_owned.push_back(inked(Text, {{60, 150}, {200, 190}}));
        m_owned.back()->setText(QStringLiteral("field 3"));
        QList<ZxShape*> list;
        for (const auto& shape : m_owned) list << shape.get();
        return list;
    }

    std::vector<std::unique_ptr<ZxShape>> m_owned;
};

TEST_F(BurnTest, NoShapesOrNoImageLeaveTheImageAsItIs) {
    const QImage before = white();
    QImage image = before;
    EXPECT_TRUE(metadata().burn(QList<ZxShape*>(), image));
    EXPECT_EQ(image, before);
    metadata().burnWatermark(QString(), image);
    EXPECT_EQ(image, before);

    QImage none;
    const QList<ZxShape*> shapes = someShapes();
    EXPECT_FALSE(metadata().burn(shapes, none)) << "nothing could be burnt";
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(metadata().burn(QList<ZxShape*>(), none));
    metadata().burnWatermark(QStringLiteral("lab 2"), none);
    EXPECT_TRUE(none.isNull());
    // Hidden shapes and an unknown type paint nothing.
    for (ZxShape* shape : shapes) shape->m_visible = false;
    EXPECT_TRUE(metadata().burn(shapes, image));
    EXPECT_EQ(image, before);
}

TEST_F(BurnTest, ASelectedShapeIsBurntWithoutHandlesAndStaysSelected) {
    std::unique_ptr<ZxShape> line = inked(ArbLine, {{100, 150}, {300, 150}});
    line->m_focus = true;
    const QFont font = line->m_font;
    ZxShape::m_offset = QPointF(-200, -150);  // as a view leaves it
    env.scale = 3;
    QImage image = white();
    ASSERT_TRUE(metadata().burn(QList<ZxShape*>{line.get()}, image));
    EXPECT_TRUE(near(image, QPointF(200, 150), isInk)) << "at offset (0, 0)";
    EXPECT_EQ(countIn(image, image.rect(), isBlue), 0) << "no handles, no label box";
    EXPECT_GT(countIn(image, line->getLabelUpdateRect().toRect(), isRed), 10);
    EXPECT_TRUE(line->m_focus);
    EXPECT_EQ(line->m_font, font);
    EXPECT_EQ(ZxShape::m_offset, QPointF(-200, -150));
    EXPECT_EQ(env.viewScale(), std::optional<double>(3));
    EXPECT_EQ(&measureEnv(), &env);
}

TEST_F(BurnTest, CrossHairsAreBurntAndTheCalibrationLineIsNot) {
    std::unique_ptr<ZxShape> cross = inked(CrossVLine, {{120, 0}, {120, 300}});
    std::unique_ptr<ZxShape> calibration = inked(CalibrationLine, {{200, 150}, {380, 150}});
    QImage image = white();
    ASSERT_TRUE(metadata().burn(QList<ZxShape*>{cross.get(), calibration.get()}, image));
    EXPECT_TRUE(near(image, QPointF(120, 20), isInk));
    EXPECT_TRUE(near(image, QPointF(120, 280), isInk));
    EXPECT_EQ(countIn(image, QRect(180, 90, 220, 100), isInk), 0);
    EXPECT_EQ(countIn(image, image.rect(), isRed), 0) << "no calibration text";
}

// A save at any zoom burns what zoom 1 shows: the label font and the
// one-pixel pens in image pixels. The image's own resolution (a 300 dpi
// file) changes nothing either, and is kept.
TEST_F(BurnTest, TheSamePixelsWhateverTheZoomOrTheImageResolution) {
    const QList<ZxShape*> shapes = someShapes();
    auto burnt = [&](std::optional<double> zoom, int dotsPerMetre) {
        env.scale = zoom;
        QImage image = white();
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        EXPECT_TRUE(metadata().burn(shapes, image));
        EXPECT_EQ(image.dotsPerMeterX(), dotsPerMetre);
        EXPECT_EQ(image.dotsPerMeterY(), dotsPerMetre);
        return image;
    };
    const QImage atOne = burnt(1.0, 3780);
    EXPECT_GT(countIn(atOne, atOne.rect(), isRed), 50) << "labels are burnt";
    EXPECT_GT(countIn(atOne, atOne.rect(), isInk), 500);
    for (const double zoom : {0.25, 4.0}) EXPECT_TRUE(burnt(zoom, 3780) == atOne) << zoom;
    EXPECT_TRUE(burnt(std::nullopt, 3780) == atOne) << "no view";
    EXPECT_TRUE(burnt(1.0, 11811) == atOne) << "300 dpi";
    EXPECT_TRUE(burnt(4.0, 2835) == atOne) << "72 dpi at zoom 4";

    // What the view shows at zoom 1 is what is burnt.
    env.scale = 1;
    QImage shown = white();
    QPainter painter(&shown);
    for (ZxShape* shape : shapes) {
        shape->m_focus = false;
        shape->paintShape(painter);
    }
    painter.end();
    EXPECT_TRUE(shown == atOne);
}

TEST_F(BurnTest, AnImageWithoutColourBecomesAColourCopy) {
    const struct {
        const char* what;
        QImage::Format format;
        QImage::Format burnt;
    } cases[] = {
        {"indexed", QImage::Format_Indexed8, QImage::Format_RGB32},
        {"monochrome", QImage::Format_Mono, QImage::Format_RGB32},
        {"alpha only", QImage::Format_Alpha8, QImage::Format_ARGB32},
        {"colour with alpha", QImage::Format_ARGB32_Premultiplied,
         QImage::Format_ARGB32_Premultiplied},
        {"24-bit colour", QImage::Format_RGB888, QImage::Format_RGB888},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = white().convertToFormat(c.format);
        ASSERT_EQ(image.format(), c.format);
        const QColor background = image.pixelColor(380, 20);
        std::unique_ptr<ZxShape> rect = inked(Rect, {{50, 50}, {250, 200}});
        ASSERT_TRUE(metadata().burn(QList<ZxShape*>{rect.get()}, image));
        EXPECT_EQ(image.format(), c.burnt);
        EXPECT_EQ(image.size(), QSize(400, 300));
        EXPECT_TRUE(near(image, QPointF(150, 50), isInk)) << "in the shape's colour";
        EXPECT_EQ(image.pixelColor(380, 20), background) << "the picture kept";
        QImage watermarked = white().convertToFormat(c.format);
        metadata().burnWatermark(QStringLiteral("Lab"), watermarked);
        EXPECT_EQ(watermarked.format(), c.burnt);
        EXPECT_GT(countIn(watermarked, QRect(300, 240, 100, 60), isDarkGreen), 10);
    }
    // A grey image takes the shapes in grey, as it is.
    QImage grey = white().convertToFormat(QImage::Format_Grayscale8);
    std::unique_ptr<ZxShape> rect = inked(Rect, {{50, 50}, {250, 200}});
    ASSERT_TRUE(metadata().burn(QList<ZxShape*>{rect.get()}, grey));
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_LT(grey.pixelColor(150, 50).red(), 200);
}

TEST_F(BurnTest, TheWatermarkEndsTwentyPixelsFromTheLowerRightCorner) {
    for (const QSize size : {QSize(1920, 1080), QSize(300, 120)}) {
        SCOPED_TRACE(size.width());
        for (const int dotsPerMetre : {2835, 11811}) {
            QImage image = white(size);
            image.setDotsPerMeterX(dotsPerMetre);
            image.setDotsPerMeterY(dotsPerMetre);
            metadata().burnWatermark(QStringLiteral("Ostrivo lab"), image);
            const QRect ink = darkGreenInk(image);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_LT(ink.right(), size.width() - 20) << "twenty columns left free";
            EXPECT_GE(ink.right(), size.width() - 26);
            EXPECT_LT(ink.bottom(), size.height() - 20) << "twenty rows left free";
            EXPECT_GE(ink.bottom(), size.height() - 30);
            EXPECT_LE(ink.height(), 22) << "20 pixels high at any resolution";
            EXPECT_GE(ink.height(), 10);
        }
        // A full block inks its whole cell: the text's box ends at
        // (W - 20, H - 20), exclusive.
        QImage image = white(size);
        metadata().burnWatermark(QString::fromUtf8("lab \u2588"), image);
        const QRect ink = darkGreenInk(image);
        EXPECT_EQ(ink.right(), size.width() - 21);
        EXPECT_EQ(ink.bottom(), size.height() - 21);
    }
}

}  // namespace
}  // namespace measuretest
