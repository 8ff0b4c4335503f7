#pragma once
// The measurement layer kept in an image file's Exif maker note (the shapes
// and the resolution, rebuilt when the file is opened), and burning shapes
// and a watermark into an image's pixels.
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <cstdint>

#include "measure/shapes/measure_types.h"

class QColor;
class ZxShape;

// The layer bytes that follow the maker note's first GUID, as read from a
// file; borrowed, not owned. A null pointer with size 0: no layer.
struct Exiv2Info {
    const unsigned char* data = nullptr;
    int32_t size = 0;
};

class ZxExiv2Manager {
  public:
    static ZxExiv2Manager* sharedInstance();

    // Writes the layer into the image file already saved at `path`, as the
    // file's only Exif entry. Nothing is written, and true returned, when
    // the list is empty and the resolution is not above 0. False when the
    // file cannot hold or take the layer (its format, a write error, or a
    // layer larger than the format lets Exif be), read back to be sure.
    bool save(const QString& path, const double& resolution, const QList<ZxShape*>& shapes);
    // New shapes of the file's layer (the caller owns them), none without
    // one; sets `resolution` only when the file has a layer (the caller
    // presets 0).
    QList<ZxShape*> load(const QString& path, double& resolution) const;

    // The body size in bytes for the list (cross-hairs excluded).
    static int getMeasureSize(const QList<ZxShape*>& shapes);
    // The layer block in a new buffer of `length` bytes at `*data`; the
    // caller releases it with std::free.
    static void getMeasureData(void** data, int& length, const QList<ZxShape*>& shapes,
                               double resolution);
    // Writes one 197-byte record header at the cursor and moves it past.
    static void setObjHeader(char** cursor, eShapeType type, const QList<QPointF>& points,
                             const QColor& colour, const QPointF& labelOffset, int width,
                             int textUnits);
    // New shapes of a layer block; every read is checked against the block.
    // An empty info gives none and leaves `resolution` as it was; reading
    // stops at the first record that does not fit, keeping those before.
    static QList<ZxShape*> extractShapesFromExiv2Info(const Exiv2Info& info, double& resolution);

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

  private:
    ZxExiv2Manager();
};
