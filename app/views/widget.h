#pragma once
// The common base of the drawing widgets inside the views: the image shown,
// the zoom scale and the offset of the point shown at the widget's centre,
// the mapping of widget positions to image pixels, the view's measurement
// manager with its messages and undo keys, and the saving of the image with
// or without the measurement layer.
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

#include "measure/shapes/measure_types.h"

class ZxMeasureManager;

class ZxWidget : public QWidget {
    Q_OBJECT
  public:
    explicit ZxWidget(QWidget* parent = nullptr);
    ~ZxWidget() override;

    double getScale() const { return m_scale; }
    QPoint getOffsetPt() const { return m_offset; }
    ZxMeasureManager* getMManager() const { return m_manager.get(); }
    const QImage& getImage() const { return m_image; }
    QSize getCanvasSize() const { return m_canvasSize; }
    const QString& getWatermark() const { return m_watermark; }

    // Gives the shapes the bounds of this widget's image.
    void resetMManager();
    // The image point shown at the widget's centre.
    QPointF centerToImageCrood() const;
    // A widget position as the image pixel under it, within the image.
    QPointF mapToImageCoord(const QPointF& p) const;
    // Saves the image: FITS for a name ending in "fits", else through the
    // image writers with the watermark and either the measurement layer or
    // the shapes burned in. The shown image, the shapes and the undo history
    // change only once the file is written; true on success.
    bool saveImage(const QString& path, const bool& withLayer);

  signals:
    void postCustomMsg(eMMsg msg, int value);
    void postProMsg(int* data, int row, bool gray);

  public slots:
    void onRecvMeasureMsg(eMMsg msg, int v1, int v2);
    void onRecvProfileMsg(QPointF startPt, QPointF endPt);

  protected:
    // The widget's centre, the point that painting puts the image centre at.
    QPoint widgetCentre() const;
    // An event position taken to the nearest whole widget pixels.
    static QPointF wholePixels(const QPointF& p);

    double m_scale = 1.0;
    std::unique_ptr<ZxMeasureManager> m_manager;
    QImage m_image;
    QSize m_canvasSize{-1, -1};
    QPoint m_offset;
    QPoint m_center;
    QString m_watermark;

  private:
    bool saveFits(const QString& path) const;
    void applyCursorMessage(int v1, int v2);
};
