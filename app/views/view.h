#pragma once
// A view: one tab of the main window, showing the live image, a still image
// or a processing result. The base frames the kind's drawing widget with two
// scroll bars, keeps the zoom on the steps of g_zoom, fits the image into
// the window, turns scroll-bar steps into image offsets and runs the saving
// of the view's image. Its 27 virtual operations are how the main window,
// the cameras and the measurement code reach a view without knowing its
// kind; their defaults describe a view with nothing to draw or save.
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

#include "measure/shapes/measure_types.h"

class QHBoxLayout;
class QScrollBar;
class ZxMeasureManager;

enum eViewType : int { ViewVideo = 0, ViewImage = 1, ViewProcess = 2 };

class ZxView : public QWidget {
    Q_OBJECT
  public:
    explicit ZxView(QWidget* parent = nullptr);
    ~ZxView() override;

    // The 27 operations, in their slot order. Offsets and canvas sizes are
    // image pixels; the scale is screen pixels per image pixel.
    virtual void setInitSize(int w, int h);
    virtual void resetMManager();
    virtual ZxMeasureManager* getMManager() const;
    virtual QPointF getCenter2Image() const;
    // The number of image columns in sight.
    virtual double getWidth2Image() const;
    // "W x H" of the canvas, or empty without one.
    virtual QString getCanvSizeInfo() const;
    virtual QString getCanvResInfo() const;
    virtual bool saveEnabled() const;
    virtual bool quickSaveEnabled() const;
    virtual void setProcessing(const bool& on);
    virtual double getScale() const;
    virtual void present(void* data, int w, int h) = 0;
    virtual eViewType type() const = 0;
    virtual QImage getCurImage();
    virtual bool supportMeasure() const;
    virtual void closeView(bool save);
    virtual void setWatermark(const QString& text);
    virtual QString getWatermark() const;
    // The save dialog's answer, or empty when nothing is to be saved. A name
    // without extension takes the chosen filter's; the warning that a format
    // keeps no measurement layer comes only when there are measurements.
    virtual QString getSavePath();
    bool hasMeasurements() const;
    virtual void setScale(const double& scale);
    virtual QSize getWidgetSize() const;
    virtual QSize getCanvasSize() const;
    virtual QSize getFrameSize() const;
    virtual bool saveWithFilePath(const QString& path, const bool& withLayer);
    virtual void setOffsetY(const int& y);
    virtual void setOffsetX(const int& x);
    virtual QPoint getOffsetPt() const;

    // Fits the frame into the window on a zoom step of at most 100 %.
    void fitWindow();
    // Zooms to `percent` (a g_zoom step) and moves the scroll bars with it.
    void updateScale(const int& percent);
    void updateScrollBar(const double& scale);
    // The g_zoom index of the current scale; the index of 100 % when none
    // matches.
    int getScaleIndex() const;
    // Saves the view's image: quick under the next capture name, else under
    // the path the view or the user chooses. The saved name (quick: the
    // whole path), or empty when nothing was saved.
    QString saveImage(bool quick, bool withLayer);

    bool fitted() const { return m_fitted; }
    bool processing() const { return m_processing; }
    QScrollBar* verticalBar() const { return m_vScrollBar; }
    QScrollBar* horizontalBar() const { return m_hScrollBar; }

  signals:
    void customMeasureMsg(eMMsg msg, int value);
    void profileMsg(int* data, int row, bool gray);
    void close(eViewType type);
    void scaleIndexChanged(int index);
    void canvChanged();
    void canUndoChanged(bool bchanged);

  public slots:
    void onVerScrollBarChanged(int y);
    void onHorScrollBarChanged(int x);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // Puts the kind's drawing widget in front of the vertical bar.
    void insertDrawingWidget(QWidget* widget);

    bool m_fitted = false;
    bool m_processing = false;
    QHBoxLayout* m_rowLayout;
    QScrollBar* m_vScrollBar;
    QScrollBar* m_hScrollBar;

  private:
    void updateBar(QScrollBar* bar, int canvas, int visible, int offset, bool vertical);
};

// The index of a step in g_zoom, or -1.
int zoomIndexOf(int percent);

// Tells the user that the image could not be saved at `path`.
void showSaveFailure(const QString& path);
