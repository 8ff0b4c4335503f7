#pragma once
// Horizontal and vertical flip of the live image. A click is passed on with
// its new state; the setters move the boxes silently.
#include "panels/panel.h"

class QCheckBox;

class ZxFlipPanel : public ZxPanel {
    Q_OBJECT
  public:
    explicit ZxFlipPanel(QWidget* parent = nullptr);

    void setHFlipChecked(bool checked);
    void setVFlipChecked(bool checked);
    void enabledHFlip(bool enable);
    void enabledVFlip(bool enable);

    QCheckBox* hFlipBox() const { return m_hFlip; }
    QCheckBox* vFlipBox() const { return m_vFlip; }

  signals:
    void clickedHFlip(bool checked);
    void clickedVFlip(bool checked);

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    QCheckBox* m_hFlip = nullptr;
    QCheckBox* m_vFlip = nullptr;
};
