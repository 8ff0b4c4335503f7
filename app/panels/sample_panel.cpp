/*
 * Builds the header and the two sub-sampling radio buttons, and has CodedButtons map between
 * buttons and codes for the signal, the getter and the setter.
 */
#include "panels/sample_panel.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"

ZxSamplePanel::ZxSamplePanel(QWidget* parent) : ZxPanel() {
    // Must come before initPanel, because makeNavBar creates the header with this parent.
    m_keptParent = parent;
    initPanel();
}

void ZxSamplePanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/sample.png"), g_ml->value("ids_sampling"));
}

void ZxSamplePanel::initGroupBox() {
    const QVector<CodedButtons::Choice> choices = {{Binning, g_ml->value("ids_bin")},
                                                   {Skipping, g_ml->value("ids_skip")}};
    setGroupBoxLayout(m_buttons.addRadios(choices, this, [this](bool checked) {
        emit clickedSubSample(GetSubSampleMode(), checked);
    }));
}

QRadioButton* ZxSamplePanel::button(int code) const {
    return static_cast<QRadioButton*>(m_buttons.button(code));
}

int ZxSamplePanel::GetSubSampleMode() const {
    return m_buttons.checkedCode();
}

void ZxSamplePanel::setSubSampleMode(int code, bool checked) {
    // A later known code does not enable the controls again; that takes setEnable(true).
    if (!m_buttons.check(code, checked)) setEnable(false);
}
