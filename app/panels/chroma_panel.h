#pragma once
// Colour mode of the live image: colour, grey and, for the cameras that
// offer it, negative. A click reports the checked mode and whether colour is
// checked; the setters move the buttons silently.
#include "panels/panel.h"

class QButtonGroup;
class QRadioButton;

class ZxChromaPanel : public ZxPanel {
    Q_OBJECT
  public:
    enum Mode { Colour = 0, Grey = 1, Negative = 2 };

    // Without `withNegative` the negative button is made but not shown.
    explicit ZxChromaPanel(QWidget* parent = nullptr, bool withNegative = false);

    bool IsPolyMode() const;
    void setColorModeChecked(bool colour);
    // 2 negative, 1 grey, any other code colour.
    void setColorMode(int code);

    QButtonGroup* buttonGroup() const { return m_group; }

  signals:
    void clickedColorMode(int checkedId, bool colourChecked);

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    void onButtonClicked();

    bool m_withNegative;
    QButtonGroup* m_group = nullptr;
};
