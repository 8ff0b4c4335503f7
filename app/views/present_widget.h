#pragma once
// The drawing surface of the live view and the image views: it presents a
// QImage or raw 24-bit frames at the current zoom and offset, with the live
// view's two auxiliary rectangles, the measurement shapes and a watermark,
// and routes the mouse to a rectangle or to the measurement manager.
#include <QRect>
#include <QRgb>
#include <memory>

#include "views/aux_rect_types.h"
#include "views/widget.h"

class ZxAuxRect;

class ZxPresentWidget : public ZxWidget {
    Q_OBJECT
  public:
    explicit ZxPresentWidget(bool live, QWidget* parent = nullptr);
    ~ZxPresentWidget() override;

    void setScale(const double& scale);
    // A new w x h image of 24-bit RGB in grey; the offset returns to 0.
    void setInitSize(int w, int h);
    void setXOffset(int x);
    void setYOffset(int y);
    // Shows a copy of the image, starting a new canvas when its size differs.
    void present(const QImage& image);
    // The live road: rows of 24-bit RGB padded to four bytes, copied into the
    // image when their size is the canvas size, else dropped.
    void present(const void* data, int w, int h);
    void setAuxRect(eAuxRectType type, const QRect& rect);
    void hideAuxRect(eAuxRectType type, const bool& hide);
    // The image pixel as ARGB; opaque black when there is none.
    QRgb getImageValue(int x, int y) const;
    void setWatermark(const QString& text);
    ZxAuxRect* getFocusedAuxRect(const QPointF& p) const;
    void updateCursor(ePOS pos);

    bool isLive() const { return m_live; }
    ZxAuxRect* wbRect() const { return m_wbRect.get(); }
    ZxAuxRect* aeRect() const { return m_aeRect.get(); }

  signals:
    void auxRectChanged(const QRect& newRect, eAuxRectType type);
    void auxRectChangedFini(const QRect& newRect, eAuxRectType type);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    ZxAuxRect* auxRect(eAuxRectType type) const;
    bool managerIsPlacingPoints() const;
    QPointF imagePoint(const QMouseEvent* event) const;

    bool m_live;
    bool m_dragging = false;
    std::unique_ptr<ZxAuxRect> m_wbRect;
    std::unique_ptr<ZxAuxRect> m_aeRect;
    ZxAuxRect* m_curAuxRect = nullptr;
};
