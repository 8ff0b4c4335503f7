/*
 * Lets the user type a resolution or pick one from a calibration, and keeps the candidates in
 * m_resolutions, parallel to the entries of the combo box. Entry 0 belongs to the typed value and
 * follows the text field only when OK is pressed or a calibration is chosen. onAccept checks the
 * selected entry before it closes the dialog, and resolution() then reads that same entry.
 */
#include "measure/read_calib_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/build_constants.h"
#include "common/dialog_buttons.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "measure/calibration_units.h"

ZxReadCalibDlg::ZxReadCalibDlg(QList<Calibration> calibrations, double resolution, QWidget* parent)
    : QDialog(parent), m_magBox(new QComboBox), m_resolutionEdit(new QLineEdit) {
    setWindowTitle(g_ml->value("ids_res"));
    setWindowFlags(windowFlags() &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));
    // Each append to m_resolutions goes with one addItem, which keeps the indexes equal: the
    // second calibration is entry 2 in both.
    m_resolutions << resolution;
    m_magBox->addItem(g_ml->value("ids_customize"));
    for (const Calibration& calibration : calibrations) {
        m_resolutions << calibration.resolution;
        m_magBox->addItem(calibration.magnification);
    }
    m_resolutionEdit->setText(QString::number(resolution, 'f', 2));

    auto* group = new QGroupBox;
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(g_ml->value("ids_beilv")), 0, 0);
    grid->addWidget(m_magBox, 0, 1);
    grid->addWidget(new QLabel(g_ml->value("ids_res")), 1, 0);
    grid->addWidget(m_resolutionEdit, 1, 1);
    grid->addWidget(new QLabel(g_ml->value("IDD_CALIBRATE.pm")), 1, 2);
    const CancelOkRow buttons = makeCancelOkRow(*this);
    buttons.cancel->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons.row);
    setFixedSize(sizeHint());
    connect(buttons.ok, &QPushButton::released, this, &ZxReadCalibDlg::onAccept);
    // Connected after the box is filled, because adding the first item already changes the current
    // index and would run the slot.
    connect(m_magBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ZxReadCalibDlg::onMagnificationIndexChanged);
}

void ZxReadCalibDlg::onMagnificationIndexChanged(int index) {
    if (index < 0 || index >= m_resolutions.size()) return;
    // Only the display is rounded: a calibration of 0.12345 shows 0.12, but resolution() still
    // returns 0.12345.
    m_resolutionEdit->setText(QString::number(m_resolutions[index], 'f', 2));
    // The enabled state also tells onAccept whether the text has to be read, so it must be true
    // for entry 0 alone.
    m_resolutionEdit->setEnabled(index == 0);
    // Going back to the typed entry starts from the chosen calibration.
    if (index > 0) m_resolutions[0] = m_resolutions[index];
}

void ZxReadCalibDlg::onAccept() {
    if (m_resolutionEdit->isEnabled()) {
        bool number = false;
        const double value = typedNumber(m_resolutionEdit->text(), &number);
        // 0 leaves the view uncalibrated; a non-finite value is no resolution.
        m_resolutions[0] = number && std::isfinite(value) ? value : -1;
    }
    const int index = m_magBox->currentIndex();
    // The -1 set above for unusable text is caught here together with typed negative numbers. The
    // dialog then stays open with the text unchanged, so the user can correct it.
    if (index < 0 || index >= m_resolutions.size() || m_resolutions[index] < 0) {
        ZxMessageBox box(this, g_ml->value("ids_inputv"), MsgOk, MsgOk);
        box.display();
        return;
    }
    accept();
}

double ZxReadCalibDlg::resolution() const {
    const int index = m_magBox->currentIndex();
    // Entry 0 is a valid fallback because the constructor always adds it.
    return index >= 0 && index < m_resolutions.size() ? m_resolutions[index] : m_resolutions[0];
}
