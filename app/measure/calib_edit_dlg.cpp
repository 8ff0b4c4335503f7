/*
 * Shows one calibration in a small fixed-size form and lets it close by OK only when the name and
 * resolution hold up. The constructor fills the widgets, onAccept checks their text, and
 * getCalibration reads the same widgets back. The checks live in onAccept alone, so getCalibration
 * is for use after the dialog was accepted.
 */
#include "measure/calib_edit_dlg.h"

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

ZxCalibEditDlg::ZxCalibEditDlg(Calibration calibration, const QList<Calibration>& calibrations,
                               QWidget* parent)
    : QDialog(parent),
      m_magnification(calibration.magnification),
      m_resolution(calibration.resolution),
      m_unit(calibration.unit),
      m_magBox(new QComboBox),
      m_resolutionEdit(new QLineEdit),
      m_unitBox(new QComboBox) {
    setWindowTitle(g_ml->value("ids_edit"));
    setWindowFlags(windowFlags() &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));
    // The list includes the name being edited, which is why onAccept compares with m_magnification
    // before it searches here.
    for (const Calibration& c : calibrations) m_names << c.magnification;
    m_magBox->setEditable(true);
    m_magBox->addItems({QStringLiteral("4X"), QStringLiteral("10X"), QStringLiteral("20X"),
                        QStringLiteral("40X"), QStringLiteral("100X")});
    // Adding items to an empty box selects the first one; clearing that lets the edit text show a
    // name that is not among the presets.
    m_magBox->setCurrentIndex(-1);
    m_magBox->setEditText(m_magnification);
    m_resolutionEdit->setText(QString::number(m_resolution, 'f', 2));
    m_unitBox->addItems(lengthUnitTexts(QString()));
    m_unitBox->setEditable(true);
    // An editable box with a read-only line can be picked from but not typed into, so the index
    // stays the true choice.
    m_unitBox->lineEdit()->setReadOnly(true);
    // Units count from 1 and box entries from 0: unit 2 selects entry 1, and getCalibration adds
    // the 1 back.
    m_unitBox->setCurrentIndex(m_unit - 1);

    auto* group = new QGroupBox;
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(g_ml->value("ids_beilv")), 0, 0);
    grid->addWidget(m_magBox, 0, 1);
    grid->addWidget(new QLabel(g_ml->value("ids_res")), 1, 0);
    grid->addWidget(m_resolutionEdit, 1, 1);
    grid->addWidget(new QLabel(g_ml->value("IDD_CALIBRATE.pm")), 1, 2);
    grid->addWidget(new QLabel(g_ml->value("ids_unit")), 2, 0);
    grid->addWidget(m_unitBox, 2, 1);
    const CancelOkRow buttons = makeCancelOkRow(*this);
    buttons.cancel->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons.row);
    setFixedSize(sizeHint());
    connect(buttons.ok, &QPushButton::released, this, &ZxCalibEditDlg::onAccept);
}

void ZxCalibEditDlg::onAccept() {
    const QString name = m_magBox->currentText();
    bool number = false;
    // The parser takes "inf" and "nan" as numbers, and nan <= 0 is false, so the test below needs
    // isfinite beside the flag and the sign.
    const double resolution = typedNumber(m_resolutionEdit->text(), &number);
    // A calibration needs a finite resolution above 0.
    if (name.isEmpty() || !number || !std::isfinite(resolution) || resolution <= 0) {
        ZxMessageBox box(this, g_ml->value("ids_inputv"), MsgOk, MsgOk);
        box.display();
        return;
    }
    // The match is exact and case-sensitive. With 4X and 10X in the list, editing 4X may keep 4X
    // but may not become 10X.
    if (name != m_magnification && m_names.contains(name)) {
        // The name goes in as an argument, never as part of a format.
        ZxMessageBox box(this, g_ml->value("ids_calibratedlgmagnificationexists").arg(name), MsgOk,
                         MsgOk);
        box.display();
        return;
    }
    accept();
}

Calibration ZxCalibEditDlg::getCalibration() {
    m_magnification = m_magBox->currentText();
    m_resolution = typedNumber(m_resolutionEdit->text());
    m_unit = m_unitBox->currentIndex() + 1;
    return {m_magnification, m_resolution, m_unit};
}
