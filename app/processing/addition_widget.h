#pragma once
// The processing room (app/processing): the stitching and depth-of-field
// views and widgets and the glue to their engines.
//
// The live inset of the depth-of-field view: the camera's current frame,
// stretched into a small widget that sits in one corner of its parent and
// can be dragged to another. While the mouse is held it reports the corner
// region under it (for the parent to shade); on release, the corner to move
// to.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "views/aux_rect_types.h"

class ZxAdditionWidget : public QWidget {
    Q_OBJECT
  public:
    ZxAdditionWidget(QWidget* parent, ePOS pos);

    // A frame of 24-bit RGB rows padded to four bytes; the image is made
    // again (grey) only when the size changes.
    void present(void* data, int w, int h);
    // Makes the grey image of that size without copying.
    void initSize(int w, int h);

    const QImage& image() const { return m_image; }
    // The corner it remembers: its first one, then the last under the mouse
    // during a drag, -1 for none.
    ePOS corner() const { return m_pos; }

  signals:
    void regionWillChange(QRect rect);
    void regionDidChange(ePOS position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    ePOS m_pos;
    QImage m_image;
    QSize m_size{-1, -1};
};
