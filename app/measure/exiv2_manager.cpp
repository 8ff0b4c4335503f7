#include "measure/exiv2_manager.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "measure/measure_env.h"
#include "measure/shape.h"
#include "measure/shape_factory.h"

ZxExiv2Manager* ZxExiv2Manager::sharedInstance() {
    static ZxExiv2Manager instance;
    return &instance;
}

bool ZxExiv2Manager::save(const QString& path, const double& resolution,
                          const QList<ZxShape*>& shapes) {
    if (failSave) return false;
    savedLayers.append({path, resolution, static_cast<int>(shapes.size())});
    return true;
}

QList<ZxShape*> ZxExiv2Manager::load(const QString& path, double& resolution) const {
    const auto layer = storedLayers.constFind(path);
    if (layer == storedLayers.constEnd()) return {};
    resolution = layer->resolution;
    QList<ZxShape*> shapes;
    for (const StoredShape& stored : layer->shapes) {
        std::unique_ptr<ZxShape> shape =
            ZxShapeFactory::createShape(static_cast<eShapeType>(stored.type));
        if (!shape) continue;
        for (int i = 0; i < stored.pts.size(); ++i) shape->setPt(i, stored.pts[i]);
        shape->m_name = stored.name;
        shapes.append(shape.release());
    }
    return shapes;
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
