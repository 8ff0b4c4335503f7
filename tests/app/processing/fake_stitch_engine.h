#pragma once
// A stitching engine for the stitching view's tests: a canvas of known
// pixels (a pattern, or a picture), the blend stage's copy with nearest-pixel
// resampling, a switch that refuses copies as the real canvas does while it
// grows, and a record of what the view asked.
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <cstring>

#include "files/raw_buffer.h"
#include "processing/stitch_engine.h"

namespace stitchtest {

// The pattern's pixel (x, y) of the canvas.
inline QRgb patternPixel(int x, int y) {
    return qRgb(x & 255, y & 255, ((x >> 8) * 16 + (y >> 8)) & 255);
}

struct CopyCall {
    QRect region;
    QSize size;
    bool granted;
};

class FakeStitchEngine : public ZxStitchEngine {
  public:
    // A canvas of the pattern.
    explicit FakeStitchEngine(QSize canvas)
        : m_canvas(canvas.width(), canvas.height(), QImage::Format_RGB888) {
        for (int y = 0; y < canvas.height(); ++y) {
            uchar* row = m_canvas.scanLine(y);
            for (int x = 0; x < canvas.width(); ++x) {
                const QRgb p = patternPixel(x, y);
                row[3 * x] = uchar(qRed(p));
                row[3 * x + 1] = uchar(qGreen(p));
                row[3 * x + 2] = uchar(qBlue(p));
            }
        }
    }
    // A canvas of this picture.
    explicit FakeStitchEngine(const QImage& picture)
        : m_canvas(picture.convertToFormat(QImage::Format_RGB888)) {}

    bool getData(void* dst, int dstW, int dstH, int x, int y, int w, int h) override {
        const QRect region(x, y, w, h);
        const bool valid =
            dst && dstW > 0 && dstH > 0 && w > 0 && h > 0 && m_canvas.rect().contains(region);
        const bool granted = valid && !enlarging;
        copies.append({region, QSize(dstW, dstH), granted});
        if (!granted) return false;
        const size_t row = size_t(rawRowBytes(dstW));
        auto* out = static_cast<uchar*>(dst);
        for (int j = 0; j < dstH; ++j) {
            const uchar* from = m_canvas.constScanLine(y + int(qint64(j) * h / dstH));
            uchar* to = out + row * j;
            for (int i = 0; i < dstW; ++i)
                std::memcpy(to + 3 * i, from + 3 * (x + int(qint64(i) * w / dstW)), 3);
        }
        return true;
    }
    void stopProcess() override { ++stops; }
    void getCropParams(int& x, int& y, int& w, int& h) override {
        x = crop.x();
        y = crop.y();
        w = crop.width();
        h = crop.height();
    }

    const QImage& canvas() const { return m_canvas; }
    // The canvas region as the view should show it at full size.
    QImage region(const QRect& r) const { return m_canvas.copy(r); }
    int grantedCopies() const {
        int n = 0;
        for (const CopyCall& call : copies) n += call.granted;
        return n;
    }

    bool enlarging = false;
    QRect crop;
    int stops = 0;
    QList<CopyCall> copies;

  private:
    QImage m_canvas;
};

}  // namespace stitchtest
