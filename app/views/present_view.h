#pragma once
// The part the live view and the image views share: a view around one
// present widget, to which most of the view operations go.
#include <memory>

#include "views/view.h"

class ZxPresentWidget;

class ZxPresentView : public ZxView {
  public:
    ZxPresentView(bool live, QWidget* parent);
    ~ZxPresentView() override;

    void setInitSize(int w, int h) override;
    void resetMManager() override;
    ZxMeasureManager* getMManager() const override;
    QPointF getCenter2Image() const override;
    double getScale() const override;
    void setWatermark(const QString& text) override;
    QString getWatermark() const override;
    void setScale(const double& scale) override;
    QSize getWidgetSize() const override;
    QSize getCanvasSize() const override;
    void setOffsetY(const int& y) override;
    void setOffsetX(const int& x) override;
    QPoint getOffsetPt() const override;

    ZxPresentWidget* presentWidget() const { return m_presentWidget.get(); }

  protected:
    std::unique_ptr<ZxPresentWidget> m_presentWidget;
};
