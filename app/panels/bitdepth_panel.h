#pragma once
// The parameter panels (app/panels): the panel frame with its header, the
// camera list and the single-setting panels at the root; the capture,
// exposure and white-balance panels in folders of their own.
//
// Bit depth of the delivered image: 8 bits (code 0) or the camera's higher
// depth (code 1). A click reports the checked code and the clicked button's
// state; the setter labels and enables the higher button for the camera and
// moves the buttons silently.
#include "panels/coded_buttons.h"
#include "panels/panel.h"

class QRadioButton;

class ZxBitdepthPanel : public ZxPanel {
    Q_OBJECT
  public:
    enum Code { EightBits = 0, Higher = 1 };

    explicit ZxBitdepthPanel(QWidget* parent = nullptr);

    // The checked code; -1 when none is checked.
    int GetBitdepthMode() const;
    // maxBits 8: the higher button reads 16 bits and is disabled; 10, 12, 14
    // or 16: both enabled, the higher one reading maxBits; any other maxBits
    // leaves labels and enabling. A code outside the two disables the
    // panel's controls.
    void setBitdepthMode(int maxBits, int code, bool checked);

    QRadioButton* button(int code) const;

    // The button text for a depth: the translated text filled with the
    // number when its placeholders fit one integer, otherwise as it stands.
    static QString bitsLabel(int bits);

  signals:
    void clickedBitdepth(int mode, bool checked);

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    CodedButtons m_buttons;
};
