#pragma once
// The view of a live panorama: the stitching widget between the scroll
// bars, which it moves itself while it follows the current frame. During
// the run a fit shows about two frames' width of the canvas; after it, the
// cropped panorama behaves like an image.
#include <memory>

#include "processing/pro_view.h"

class ZxStitchEngine;
class ZxStitchWidget;

class ZxStitchView : public ZxProView {
    Q_OBJECT
  public:
    explicit ZxStitchView(QWidget* parent);
    ~ZxStitchView() override;

    void installProcessor(ZxStitchEngine* engine);
    // An engine result, passed on unchanged (ZxStitchWidget::present).
    void present(void* outData, int outW, int outH, int curW, int curH, int posX, int posY,
                 int quality, float sharpness, int bupdate, int bsize);

    void setInitSize(int w, int h) override;
    void resetMManager() override;
    ZxMeasureManager* getMManager() const override;
    QPointF getCenter2Image() const override;
    QString getCanvResInfo() const override;
    bool saveEnabled() const override;
    // Ending the processing ends the run (ZxStitchWidget::endStitch).
    void setProcessing(const bool& on) override;
    double getScale() const override;
    // A live frame.
    void present(void* data, int w, int h) override;
    void setScale(const double& scale) override;
    QSize getWidgetSize() const override;
    QSize getCanvasSize() const override;
    QSize getFrameSize() const override;
    bool saveWithFilePath(const QString& path, const bool& withLayer) override;
    void setOffsetY(const int& y) override;
    void setOffsetX(const int& x) override;
    QPoint getOffsetPt() const override;

    ZxStitchWidget* stitchWidget() const { return m_stitchWidget.get(); }

  public slots:
    void onCanvasSizeChanged(double scale);
    void onTrackModeChanged(bool bTrack);

  private:
    std::unique_ptr<ZxStitchWidget> m_stitchWidget;
};
