#include "measure/exiv2_manager.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <memory>
#include <string>

#include "measure/layer_bytes.h"
#include "measure/shapes/measure_env.h"
#include "measure/shapes/shape.h"

ZxExiv2Manager* ZxExiv2Manager::sharedInstance() {
    static ZxExiv2Manager instance;
    return &instance;
}

namespace {

// Exiv2 0.28 hands out unique pointers and names its error type alone.
#if EXIV2_TEST_VERSION(0, 28, 0)
using ExivError = Exiv2::Error;
#else
using ExivError = Exiv2::AnyError;
#endif

const char kMakerNoteKey[] = "Exif.Photo.MakerNote";

std::string utf8Path(const QString& path) {
    return path.toUtf8().toStdString();
}

// The maker note's bytes in the file at path, empty when it has none or
// cannot be read.
QByteArray readMakerNote(const QString& path) {
    try {
        auto image = Exiv2::ImageFactory::open(utf8Path(path));
        if (!image.get()) return {};
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const auto entry = exif.findKey(Exiv2::ExifKey(kMakerNoteKey));
        if (entry == exif.end()) return {};
        QByteArray bytes(int(entry->size()), '\0');
        if (!bytes.isEmpty())
            entry->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::invalidByteOrder);
        return bytes;
    } catch (const ExivError&) {
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

// Writes the bytes as the file's only Exif entry; false on any error.
bool writeMakerNote(const QString& path, const QByteArray& bytes) {
    try {
        auto image = Exiv2::ImageFactory::open(utf8Path(path));
        if (!image.get() || !image->good()) return false;
        const Exiv2::AccessMode mode = image->checkMode(Exiv2::mdExif);
        if (mode != Exiv2::amReadWrite && mode != Exiv2::amWrite) return false;
        Exiv2::DataValue value(Exiv2::undefined);
        value.read(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        Exiv2::ExifData exif;  // a fresh set: the file holds nothing else of value
        exif.add(Exiv2::ExifKey(kMakerNoteKey), &value);
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (const ExivError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

ZxExiv2Manager::ZxExiv2Manager() {
    // Failures reach the caller as results; Exiv2's own warnings would only
    // clutter the console.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
}

bool ZxExiv2Manager::save(const QString& path, const double& resolution,
                          const QList<ZxShape*>& shapes) {
    if (shapes.isEmpty() && !(resolution > 0)) return true;
    void* data = nullptr;
    int length = 0;
    getMeasureData(&data, length, shapes, resolution);
    const std::unique_ptr<void, decltype(&std::free)> block(data, &std::free);
    if (!block) return false;
    QByteArray note(reinterpret_cast<const char*>(layer::kMakerNoteGuid), layer::kGuidSize);
    note.append(static_cast<const char*>(block.get()), length);
    if (!writeMakerNote(path, note)) return false;
    // Exiv2 drops an entry too large for the format with a warning only.
    return readMakerNote(path) == note;
}

QList<ZxShape*> ZxExiv2Manager::load(const QString& path, double& resolution) const {
    const QByteArray note = readMakerNote(path);
    if (note.size() <= layer::kGuidSize) return {};
    if (std::memcmp(note.constData(), layer::kMakerNoteGuid, layer::kGuidSize) != 0) return {};
    Exiv2Info info;
    info.data = reinterpret_cast<const unsigned char*>(note.constData()) + layer::kGuidSize;
    info.size = note.size() - layer::kGuidSize;
    return extractShapesFromExiv2Info(info, resolution);
}

namespace {

// Formats whose pixels hold no colour of their own: QPainter refuses the
// indexed one and would paint the others without the shapes' colours.
bool holdsColour(QImage::Format format) {
    switch (format) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
        case QImage::Format_Indexed8:
        case QImage::Format_Alpha8:
            return false;
        default:
            return true;
    }
}

// The image as a 32-bit copy, with alpha when it has any.
QImage colourCopy(const QImage& image) {
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

// Opens the painter on the image, made a 32-bit copy first when it holds no
// colour or when the painter refuses it; false when it cannot be painted.
bool beginPainting(QPainter& painter, QImage& image) {
    if (image.isNull()) return false;
    if (!holdsColour(image.format())) image = colourCopy(image);
    if (image.isNull()) return false;
    if (painter.begin(&image)) return true;
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return false;
    image = colourCopy(image);
    return !image.isNull() && painter.begin(&image);
}

// The resolution the label metrics are worked out at: the screen's, as
// QFontMetrics takes it.
int screenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

// While it lives the image has the screen's resolution, so that label
// fonts given in points come out as many pixels as the label boxes have;
// its own resolution (that of the file) is put back afterwards.
class ScreenResolution {
  public:
    explicit ScreenResolution(QImage& image)
        : m_image(image), m_x(image.dotsPerMeterX()), m_y(image.dotsPerMeterY()) {
        const int dpm = qRound(screenDpi() / 0.0254);
        m_image.setDotsPerMeterX(dpm);
        m_image.setDotsPerMeterY(dpm);
    }
    ~ScreenResolution() {
        m_image.setDotsPerMeterX(m_x);
        m_image.setDotsPerMeterY(m_y);
    }
    ScreenResolution(const ScreenResolution&) = delete;
    ScreenResolution& operator=(const ScreenResolution&) = delete;

  private:
    QImage& m_image;
    int m_x;
    int m_y;
};

bool isBurnt(int type) {
    return type != CalibrationLine && type >= Rect && type <= CrossVLine;
}

}  // namespace

bool ZxExiv2Manager::burn(const QList<ZxShape*>& shapes, QImage& image) {
    if (shapes.isEmpty()) return true;
    if (image.isNull()) return false;
    if (!holdsColour(image.format())) image = colourCopy(image);
    const ScreenResolution resolution(image);
    QPainter painter;
    if (!beginPainting(painter, image)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const ScopedViewScale zoomOne(1);
    const QPointF viewOffset = ZxShape::m_offset;
    ZxShape::m_offset = QPointF(0, 0);
    for (ZxShape* shape : shapes) {
        if (!shape || !isBurnt(shape->m_type)) continue;
        const bool selected = shape->m_focus;
        const QFont font = shape->m_font;
        shape->m_focus = false;
        shape->paintShape(painter);
        shape->m_focus = selected;
        shape->m_font = font;
    }
    ZxShape::m_offset = viewOffset;
    return painter.end();
}

void ZxExiv2Manager::burnWatermark(const QString& text, QImage& image) {
    if (text.isEmpty() || image.isNull()) return;
    QPainter painter;
    if (!beginPainting(painter, image)) return;
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(QColor(Qt::darkGreen));
    // Width and height, not corners: the text ends 20 whole pixels short of
    // the right and bottom edges (a 1920 x 1080 image: 1900 x 1060).
    painter.drawText(QRect(0, 0, image.width() - 20, image.height() - 20),
                     Qt::AlignRight | Qt::AlignBottom, text);
}
