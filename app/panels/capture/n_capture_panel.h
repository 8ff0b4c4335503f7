#pragma once
// The normal capture panel: snapshot and record buttons above the preview
// and snapshot resolution choosers. The trigger and timed-capture
// operations of the capture panel do nothing here.
#include "panels/capture/capture_panel.h"

class ZxNCapturePanel : public ZxCapturePanel {
    Q_OBJECT
  public:
    explicit ZxNCapturePanel(QWidget* parent = nullptr);

  protected:
    void initNavBar() override;
    void initGroupBox() override;
};
