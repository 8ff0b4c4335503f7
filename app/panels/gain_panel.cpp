/*
 * Offers the conversion gain modes as radio buttons built from one table. CodedButtons ties each
 * button to its code, so lookups, checks and click reports work with codes and stay independent of
 * the display order.
 */
#include "panels/gain_panel.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

// Top to bottom. The texts are the sensor makers' own abbreviations and are
// not translated.
struct GainButton {
    const char* text;
    ZxGainPanel::Code code;
};

// Reordering these rows changes only the display; the code travels with its text.
const GainButton kGainButtons[] = {
    {"HCG", ZxGainPanel::Hcg},
    {"LCG", ZxGainPanel::Lcg},
    {"HDR", ZxGainPanel::Hdr},
};

constexpr int kModesAll = 2;
constexpr int kModesWithoutHdr = 1;

}  // namespace

ZxGainPanel::ZxGainPanel(QWidget* parent) : ZxPanel() {
    m_keptParent = parent;
    initPanel();
}

void ZxGainPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/cg.png"), g_ml->value("ids_cvtgain"));
}

void ZxGainPanel::initGroupBox() {
    QVector<CodedButtons::Choice> choices;
    for (const GainButton& entry : kGainButtons)
        choices.append({entry.code, QString::fromLatin1(entry.text)});
    // The mode is read when the click arrives, not when the lambda is made, so it is the code
    // checked at that moment.
    setGroupBoxLayout(m_buttons.addRadios(
        choices, this, [this](bool checked) { emit clickedGain(GetGainMode(), checked); }));
}

QRadioButton* ZxGainPanel::button(int code) const {
    return static_cast<QRadioButton*>(m_buttons.button(code));
}

int ZxGainPanel::GetGainMode() const {
    return m_buttons.checkedCode();
}

void ZxGainPanel::setGainMode(int modes, int code, bool checked) {
    if (modes == kModesAll || modes == kModesWithoutHdr) {
        button(Lcg)->setEnabled(true);
        button(Hcg)->setEnabled(true);
        // HDR is set explicitly in both cases, so going from modes 2 to modes 1 disables it again.
        button(Hdr)->setEnabled(modes == kModesAll);
    } else {
        setEnable(false);
    }
    if (!m_buttons.check(code, checked)) setEnable(false);
}
