#include "panels/power_panel.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

// In the order they are laid out.
struct FrequencyButton {
    ZxPowerPanel::Code code;
    const char* textId;
};

const FrequencyButton kButtons[] = {
    {ZxPowerPanel::Hz50, "IDD_CAMERALS.ac50"},
    {ZxPowerPanel::Hz60, "IDD_CAMERALS.ac60"},
    {ZxPowerPanel::Dc, "IDD_CAMERALS.dc"},
};

// Lamps on mains flicker at twice its frequency, so exposure times are
// whole half periods (milliseconds); DC light (or nothing checked) needs no
// rounding beyond the finest step.
constexpr float kStep50Hz = 10.0f;
constexpr float kStep60Hz = 8.333333f;
constexpr float kStepDc = 0.001f;

}  // namespace

ZxPowerPanel::ZxPowerPanel(QWidget* parent) : ZxPanel() {
    m_keptParent = parent;
    initPanel();
}

void ZxPowerPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/light.png"), g_ml->value("ids_power"));
}

void ZxPowerPanel::initGroupBox() {
    auto* box = new QVBoxLayout;
    for (const FrequencyButton& entry : kButtons) {
        auto* radio = new QRadioButton(g_ml->value(entry.textId));
        m_buttons.add(entry.code, radio);
        connect(radio, &QRadioButton::toggled, this, &ZxPowerPanel::onClickedLightFrequency);
        box->addWidget(radio);
    }
    auto* description = new QLabel(g_ml->value("IDD_CAMERALS.desc"));
    description->setWordWrap(true);
    box->addWidget(description);
    setGroupBoxLayout(box);
}

QRadioButton* ZxPowerPanel::button(int code) const {
    return static_cast<QRadioButton*>(m_buttons.button(code));
}

int ZxPowerPanel::GetCheckedIndex() const {
    return m_buttons.checkedCode();
}

void ZxPowerPanel::setChecked(int code, bool checked) {
    if (QRadioButton* radio = button(code)) radio->setChecked(checked);
}

float ZxPowerPanel::expTimeStep(int code) {
    switch (code) {
        case Hz50:
            return kStep50Hz;
        case Hz60:
            return kStep60Hz;
        default:
            return kStepDc;
    }
}

void ZxPowerPanel::onClickedLightFrequency(bool checked) {
    // The button left behind reports too; only the newly checked one counts.
    if (!checked) return;
    const int code = GetCheckedIndex();
    emit clickedLightFrequency(code, true);
    emit expTimeStepChanged(expTimeStep(code));
}
