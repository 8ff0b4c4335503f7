/*
 * Offers two radio buttons for the image depth and fits them to the camera. User clicks leave
 * through clickedBitdepth, while setBitdepthMode brings the camera's limit and current choice in.
 */
#include "panels/bitdepth_panel.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/printf_text.h"

namespace {

constexpr int kEightBits = 8;
constexpr int kSixteenBits = 16;

// 8 is left out because setBitdepthMode treats it as the case without a higher depth; a value such
// as 11 fits neither case.
bool isHigherDepth(int bits) {
    return bits == 10 || bits == 12 || bits == 14 || bits == kSixteenBits;
}

}  // namespace

ZxBitdepthPanel::ZxBitdepthPanel(QWidget* parent) : ZxPanel() {
    m_keptParent = parent;
    initPanel();
}

QString ZxBitdepthPanel::bitsLabel(int bits) {
    return formatTranslated(g_ml->value("ids_bits"), {QVariant(bits)});
}

void ZxBitdepthPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/bitdepth.png"), g_ml->value("ids_bitdepth"));
}

void ZxBitdepthPanel::initGroupBox() {
    const QVector<CodedButtons::Choice> choices = {{EightBits, bitsLabel(kEightBits)},
                                                   {Higher, bitsLabel(kSixteenBits)}};
    setGroupBoxLayout(m_buttons.addRadios(
        choices, this, [this](bool checked) { emit clickedBitdepth(GetBitdepthMode(), checked); }));
}

QRadioButton* ZxBitdepthPanel::button(int code) const {
    // The cast relies on initGroupBox filling m_buttons through addRadios.
    return static_cast<QRadioButton*>(m_buttons.button(code));
}

int ZxBitdepthPanel::GetBitdepthMode() const {
    return m_buttons.checkedCode();
}

void ZxBitdepthPanel::setBitdepthMode(int maxBits, int code, bool checked) {
    QRadioButton* higher = button(Higher);
    if (maxBits == kEightBits) {
        button(EightBits)->setEnabled(true);
        higher->setEnabled(false);
        // An earlier call may have left another depth here, such as 12, so the label is set back.
        higher->setText(bitsLabel(kSixteenBits));
    } else if (isHigherDepth(maxBits)) {
        button(EightBits)->setEnabled(true);
        higher->setEnabled(true);
        higher->setText(bitsLabel(maxBits));
    }
    // Comes last, so that an unknown code can switch off what the branches above enabled.
    if (!m_buttons.check(code, checked)) setEnable(false);
}
