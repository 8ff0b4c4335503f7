#pragma once
// The exposure panels (app/panels/exposure): automatic exposure, exposure
// time and gain, the exposure-time dialog and its texts.
//
// The exposure panel for cameras with low-light compensation and no
// auto-exposure target: auto exposure, low light, exposure time and gain.
#include "panels/exposure/exp_sliders_panel.h"

class ZxLLExpPanel : public ZxExpSlidersPanel {
    Q_OBJECT
  public:
    explicit ZxLLExpPanel(QWidget* parent = nullptr);

    void enableLLC(bool on) override;
    void setLLC(bool on) override;
    // The gain as it is, with one decimal: 32 reads 32.0.
    void setGainLabel(int value) override;

    QCheckBox* lowLightBox() const { return m_lowLight; }

  protected:
    void addVariantRows(QGridLayout& grid) override;

  private:
    QCheckBox* m_lowLight = nullptr;
};
