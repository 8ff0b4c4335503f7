#pragma once
// The drawing surface of the stitching view. While a run lasts it shows the
// part of the engine's canvas that fits into the window at the current
// zoom (copied out of the engine only when something changed), the current
// live frame at its place on the canvas, framed in the colour of its match
// quality, a bar for its sharpness and a note while the canvas is being
// enlarged. It follows the current frame (track mode) until a double click
// switches to free scrolling. When the run ends, the engine's cropped
// panorama becomes its image.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "views/widget.h"

class ZxStitchEngine;

class ZxStitchWidget : public ZxWidget {
    Q_OBJECT
  public:
    explicit ZxStitchWidget(QWidget* parent = nullptr);

    void installProcessor(ZxStitchEngine* engine) { m_processor = engine; }
    void setScale(const double& scale);
    // The canvas size; during a run the offset follows the current frame.
    void setInitSize(int w, int h);
    void setXOffset(int x);
    void setYOffset(int y);
    // An engine result: the canvas (its pixels are read only through the
    // engine), the current frame's size and position on it, its match
    // quality and sharpness, whether the shown region is to be refreshed,
    // and whether the canvas changed size.
    void present(void* outData, int outW, int outH, int curW, int curH, int posX, int posY,
                 int quality, float sharpness, int bupdate, int bsize);
    // A live frame of 24-bit RGB rows padded to four bytes.
    void present(void* data, int w, int h);
    // Copies the shown region out of the engine again when forced, when it
    // is out of date, or in track mode.
    void updateRoiImage(int force);
    // The shown canvas region for a current frame at (x, y) of w x h.
    void calcRoiRect(const int& x, const int& y, const int& w, const int& h);
    // Ends the run: stops the engine and takes its cropped panorama.
    void endStitch();
    void setTrack(const bool& track);
    // Set by the camera wrapper from the engine's events.
    void setExpanding(bool expanding);

    const QRect& roi() const { return m_roi; }
    const QImage& roiImage() const { return m_roiImage; }
    const QImage& frameImage() const { return m_frameImage; }
    bool track() const { return m_track; }
    bool active() const { return m_active; }
    bool roiDirty() const { return m_roiDirty; }
    const QColor& frameColor() const { return m_frameColor; }
    float sharpness() const { return m_sharpness; }
    bool expanding() const { return m_expanding; }
    ZxStitchEngine* processor() const { return m_processor; }

  signals:
    void canvasSizeChanged(double scale);
    void trackModeChanged(bool track);
    void changeVerScrollValue(int value);
    void changeHorScrollValue(int value);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setCanvas(int w, int h);
    // Later results rebuild the region; before the first, a repaint shows
    // the change.
    void markChanged();
    QPointF imagePoint(const QMouseEvent* event) const;
    void paintRegion(QPainter& painter);
    void paintFrame(QPainter& painter);
    void paintResult(QPainter& painter);
    void paintShapes(QPainter& painter);

    QImage m_frameImage;
    QPoint m_framePos{0, 0};
    QSize m_frameSize{-1, -1};
    QImage m_roiImage;
    QRect m_roi;
    bool m_track = false;
    bool m_roiDirty = false;
    bool m_active = false;
    QColor m_frameColor{0, 255, 0};
    float m_sharpness = 0;
    ZxStitchEngine* m_processor = nullptr;
    bool m_expanding = false;
    QFont m_font;
};
