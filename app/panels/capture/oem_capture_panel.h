#pragma once
// The OEM builds' capture panels share this header: the capture panel's icon
// and title. The customer variants add their own controls below it.
#include "panels/capture/capture_panel.h"

class ZxOemCapturePanel : public ZxCapturePanel {
    Q_OBJECT
  public:
    explicit ZxOemCapturePanel(QWidget* owner = nullptr);

  protected:
    void initNavBar() override;
};
