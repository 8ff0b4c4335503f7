/*
 * Builds the dialog in one pass, then lets the mode choice and the count switch enable or disable
 * the two number boxes. The enabled state of a box doubles as the record of the choice: interval()
 * and number() return the value of an enabled box and 0 for a disabled one. A disabled box keeps
 * its value, so switching back restores the former number.
 */
#include "panels/capture/auto_capture_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/dialog_buttons.h"
#include "common/map_loader.h"
#include "panels/capture/save_panel.h"

ZxAutoCaptureDlg::ZxAutoCaptureDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    initPanel();
}

ZxAutoCaptureDlg::~ZxAutoCaptureDlg() = default;

void ZxAutoCaptureDlg::initPanel() {
    setWindowTitle(g_ml->value("IDD_AUTO.tl"));
    m_savePanel = new ZxSavePanel(false);
    auto* saveGroup = new QGroupBox;
    auto* saveBox = new QHBoxLayout(saveGroup);
    saveBox->addWidget(m_savePanel);

    m_everyFrame = new QRadioButton(g_ml->value("IDD_AUTO.ef"));
    m_byInterval = new QRadioButton(g_ml->value("IDD_AUTO.time"));
    m_byInterval->setChecked(true);
    m_interval = new QSpinBox;
    // The lower bound of 1, here and for the count, leaves 0 free for the getters' special
    // meaning.
    m_interval->setRange(1, 3600);
    m_interval->setValue(5);
    m_countSwitch = new QCheckBox(g_ml->value("IDD_AUTO.tt"));
    m_countSwitch->setChecked(true);
    m_number = new QSpinBox;
    m_number->setRange(1, 9999);
    m_number->setValue(10);
    auto* modeGroup = new QGroupBox(g_ml->value("IDD_AUTO.cm"));
    auto* grid = new QGridLayout(modeGroup);
    // The grid gives both radio buttons the same parent, modeGroup, which makes them exclusive.
    grid->addWidget(m_everyFrame, 0, 0);
    grid->addWidget(m_byInterval, 1, 0);
    grid->addWidget(m_interval, 1, 1);
    grid->addWidget(m_countSwitch, 2, 0);
    grid->addWidget(m_number, 2, 1);
    // The first selections are made above, so both boxes start enabled.
    connect(m_everyFrame, &QRadioButton::toggled, this, &ZxAutoCaptureDlg::capRadioToggled);
    connect(m_byInterval, &QRadioButton::toggled, this, &ZxAutoCaptureDlg::capRadioToggled);
    connect(m_countSwitch, &QCheckBox::toggled, this, &ZxAutoCaptureDlg::capNumCkbToggled);

    const CancelOkRow buttons = makeCancelOkRow(*this);
    buttons.row->setSpacing(10);
    connect(buttons.ok, &QPushButton::released, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(saveGroup);
    layout->addWidget(modeGroup);
    layout->addLayout(buttons.row);
    // Read once the three parts are in the layout; anything added later would get no extra room.
    setFixedSize(layout->sizeHint());
}

void ZxAutoCaptureDlg::setParams(SSParam params) {
    m_savePanel->setParams(params);
}

int ZxAutoCaptureDlg::interval() const {
    // With 5 in the box this gives 5 in interval mode and 0 in every-frame mode. isEnabled also
    // depends on the parents, so disabling the group or the dialog gives 0 too.
    return m_interval->isEnabled() ? m_interval->value() : 0;
}

int ZxAutoCaptureDlg::number() const {
    return m_number->isEnabled() ? m_number->value() : 0;
}

void ZxAutoCaptureDlg::capRadioToggled() {
    // A change of mode toggles both radio buttons and so runs this twice; reading m_byInterval
    // itself gives the right state whichever button called.
    m_interval->setEnabled(m_byInterval->isChecked());
}

void ZxAutoCaptureDlg::capNumCkbToggled(bool on) {
    m_number->setEnabled(on);
}
