#pragma once
// The histogram panel. The control panel installs the camera's histogram
// callback only while this panel is shown with its body open; the panel
// tells it so whenever that may have changed. This least form carries the
// signal; the histogram picture comes with the panels room.
#include "panels/panel.h"

class ZxHistPanel : public ZxPanel {
    Q_OBJECT
  public:
    explicit ZxHistPanel(QWidget* parent = nullptr);

    // Shown (within its window) and open.
    bool wantsHistogram() const;
    // Emits histPanelHideStatusChanged: after the panel was folded or
    // unfolded, and when the side bar shows or hides it.
    void announceStatus();

  signals:
    // Always with 9, the panel's code: the histogram may be wanted or not.
    void histPanelHideStatusChanged(int code);

  protected:
    void hideStatusChanged() override;
};
