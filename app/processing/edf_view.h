#pragma once
// The view of an extended-depth-of-field run: the fused result, with the
// live frame in an inset while the run lasts. After the run the result
// stays and can be measured, zoomed and saved like an image.
#include <memory>

#include "processing/pro_view.h"
#include "views/aux_rect_types.h"

class ZxEdfWidget;

class ZxEdfView : public ZxProView {
    Q_OBJECT
  public:
    // `pos`: the inset's first corner.
    ZxEdfView(QWidget* parent, ePOS pos);
    ~ZxEdfView() override;

    void setInitSize(int w, int h) override;
    void resetMManager() override;
    ZxMeasureManager* getMManager() const override;
    QPointF getCenter2Image() const override;
    QString getCanvResInfo() const override;
    bool saveEnabled() const override;
    void setProcessing(const bool& on) override;
    double getScale() const override;
    // A live frame: it goes to the inset.
    void present(void* data, int w, int h) override;
    void setScale(const double& scale) override;
    QSize getWidgetSize() const override;
    QSize getCanvasSize() const override;
    bool saveWithFilePath(const QString& path, const bool& withLayer) override;
    void setOffsetY(const int& y) override;
    void setOffsetX(const int& x) override;
    QPoint getOffsetPt() const override;

    // A fused result: replaces the shown image when it has the canvas size,
    // else it is dropped.
    void presentResult(void* data, int w, int h);

    ZxEdfWidget* edfWidget() const { return m_edfWidget.get(); }

  private:
    std::unique_ptr<ZxEdfWidget> m_edfWidget;
};
