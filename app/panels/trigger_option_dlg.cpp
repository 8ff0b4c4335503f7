/*
 * Offers the three show modes as radio buttons above a save page that is enabled only for the
 * saving mode. The button ids in m_modes are the eTriggerShowMode values, so mode and checked id
 * convert directly. The save values live in the page, and setParams and getParams pass straight
 * through to it.
 */
#include "panels/trigger_option_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "panels/save_panel.h"
#include "shell/build_constants.h"
#include "shell/map_loader.h"

ZxTriggerOptionDlg::ZxTriggerOptionDlg(QWidget* parent)
    : QDialog(parent), m_modes(new QButtonGroup(this)), m_savePanel(new ZxSavePanel(false)) {
    setWindowTitle(g_ml->value("ids_extrigger"));
    auto* layout = new QVBoxLayout(this);
    // The order must follow eTriggerShowMode, since the index becomes the button's id.
    const char* modeTextIds[] = {"IDD_AUTO.sv", "IDD_AUTO.sw", "IDD_AUTO.sd"};
    for (int mode = 0; mode < 3; ++mode) {
        auto* button = new QRadioButton(g_ml->value(modeTextIds[mode]));
        m_modes->addButton(button, mode);
        layout->addWidget(button);
    }
    // idClicked comes from user clicks only, so setTriggerShowMode sets the page's state itself.
    connect(m_modes, &QButtonGroup::idClicked, this,
            [this](int mode) { m_savePanel->setEnabled(mode == TriggerShowSave); });
    layout->addWidget(m_savePanel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(g_ml->value("ids_ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(g_ml->value("ids_cancel"));
    // The reset role does not close the dialog; a click only emits counterReset, and the count is
    // left to the receiver.
    auto* reset = buttons->addButton(g_ml->value("ids_reset"), QDialogButtonBox::ResetRole);
    connect(reset, &QPushButton::clicked, this, &ZxTriggerOptionDlg::counterReset);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setTriggerShowMode(TriggerShowLive);
}

void ZxTriggerOptionDlg::setTriggerShowMode(const eTriggerShowMode& mode) {
    if (QAbstractButton* button = m_modes->button(mode)) button->setChecked(true);
    m_savePanel->setEnabled(mode == TriggerShowSave);
}

eTriggerShowMode ZxTriggerOptionDlg::triggerShowMode() const {
    // checkedId is -1 when nothing is checked, which becomes 0, TriggerShowLive.
    return static_cast<eTriggerShowMode>(qMax(0, m_modes->checkedId()));
}

void ZxTriggerOptionDlg::setParams(SSParam params) {
    m_savePanel->setParams(params);
}

SSParam ZxTriggerOptionDlg::getParams() const {
    return m_savePanel->getParams();
}
