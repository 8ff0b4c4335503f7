#pragma once
// Stand-in for the measurement layer kept in image metadata: the watermark
// and the shapes burned into an image are painted for real; `save` records
// the layer it was given instead of writing it into the file, and `load`
// finds the layers recorded for a path in `storedLayers`. The metadata room
// replaces it.
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include <QPointF>

#include "measure/measure_types.h"

class ZxShape;

class ZxExiv2Manager {
  public:
    static ZxExiv2Manager* sharedInstance();

    // Writes the measurement layer into the image file already saved at
    // `path`; true on success.
    bool save(const QString& path, const double& resolution, const QList<ZxShape*>& shapes);
    // New shapes of the file's measurement layer (the caller owns them),
    // none without one; sets `resolution` only when the file has a layer
    // (the caller presets 0).
    QList<ZxShape*> load(const QString& path, double& resolution) const;
    // Paints every shape but the calibration line into the image, without
    // handles, at offset (0, 0) and as at view zoom 1 whatever the view
    // shows (label font and one-pixel pens in the image's pixels); the
    // shapes' selection, fonts and the class-wide offset are as before
    // afterwards. An image QPainter cannot paint in colour (indexed,
    // monochrome, alpha only) becomes an RGB32 (ARGB32 with alpha) copy
    // first. False when there are shapes and nothing could be burnt (a
    // null image): the caller then keeps its shapes.
    bool burn(const QList<ZxShape*>& shapes, QImage& image);
    // Paints the text bold at 20 pixels in dark green, right and bottom in
    // the rectangle (0, 0) to (width - 20, height - 20); nothing for an empty
    // text or a null image. An image without colour of its own is painted
    // as burn paints it.
    void burnWatermark(const QString& text, QImage& image);

    // What `save` was given, in order, and whether it is to fail.
    struct SavedLayer {
        QString path;
        double resolution;
        int shapeCount;
    };
    QList<SavedLayer> savedLayers;
    bool failSave = false;
    // A shape of a stored layer: its type, points and name.
    struct StoredShape {
        int type = Rect;
        QList<QPointF> pts;
        QString name;
    };
    struct StoredLayer {
        double resolution = 0;
        QList<StoredShape> shapes;
    };
    QMap<QString, StoredLayer> storedLayers;

  private:
    ZxExiv2Manager() = default;
};
