#include "measure/exiv2_manager.h"

#include <QFont>
#include <QPainter>

ZxExiv2Manager* ZxExiv2Manager::sharedInstance() {
    static ZxExiv2Manager instance;
    return &instance;
}

bool ZxExiv2Manager::save(const QString& path, const double& resolution,
                          const QList<ZxPlacedShape>& shapes) {
    if (failSave) return false;
    savedLayers.append({path, resolution, static_cast<int>(shapes.size())});
    return true;
}

QList<ZxPlacedShape> ZxExiv2Manager::load(const QString& path, double& resolution) const {
    const auto layer = storedLayers.constFind(path);
    if (layer == storedLayers.constEnd()) return {};
    resolution = layer->resolution;
    return layer->shapes;
}

void ZxExiv2Manager::burn(const QList<ZxPlacedShape>& shapes, QImage& image) {
    if (shapes.isEmpty() || image.isNull()) return;
    QPainter painter(&image);
    for (ZxPlacedShape shape : shapes) {
        if (shape.type == CalibrationLine) continue;
        shape.selected = false;
        paintPlacedShape(painter, shape, QPointF(0, 0));
    }
}

void ZxExiv2Manager::burnWatermark(const QString& text, QImage& image) {
    if (text.isEmpty() || image.isNull()) return;
    QPainter painter(&image);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::darkGreen);
    painter.drawText(QRect(QPoint(0, 0), QPoint(image.width() - 20, image.height() - 20)),
                     Qt::AlignRight | Qt::AlignBottom, text);
}
