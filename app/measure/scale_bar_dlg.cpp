/*
 * Asks for a scale bar's length, and for its unit when the view is calibrated. The text field and
 * unit box are the only store: getLength and getUnit convert their content on each call, and
 * onAccept uses getLength itself to decide whether the dialog may close. A caller thus reads the
 * same length that passed the check.
 */
#include "measure/scale_bar_dlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cfloat>
#include <cmath>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "measure/calibration_units.h"

ZxScaleBarDlg::ZxScaleBarDlg(bool calibrated, int unit, QWidget* parent)
    : QDialog(parent), m_calibrated(calibrated), m_lengthEdit(new QLineEdit) {
    setWindowTitle(g_ml->value("ids_scalebar"));
    setWindowFlags(windowFlags() &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));
    auto* row = new QHBoxLayout;
    row->addWidget(m_lengthEdit);
    // The unit box exists only in the calibrated case; otherwise m_unitBox stays null and a fixed
    // label takes its place.
    if (calibrated) {
        m_unitBox = new QComboBox;
        // The entries must follow the order of eUnit, pixels first, because getUnit casts the
        // index straight to the enum.
        m_unitBox->addItem(g_ml->value("IDD_CALIBRATE.pi"));
        m_unitBox->addItems(lengthUnitTexts(QString()));
        // A box has a line edit only while it is editable, so this must come before lineEdit() is
        // used. Making that line read-only then prevents free text.
        m_unitBox->setEditable(true);
        m_unitBox->lineEdit()->setReadOnly(true);
        m_unitBox->setCurrentIndex(unit);
        row->addWidget(m_unitBox);
    } else {
        row->addWidget(new QLabel(g_ml->value("IDD_CALIBRATE.pi")));
    }
    auto* cancel = new QPushButton(g_ml->value("ids_cancel"));
    auto* ok = new QPushButton(g_ml->value("ids_ok"));
    cancel->setAutoDefault(false);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
    m_lengthEdit->setFocus();
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
    connect(ok, &QPushButton::pressed, this, &ZxScaleBarDlg::onAccept);
}

float ZxScaleBarDlg::getLength() const {
    // The range is tested on the double before narrowing: 1e39 is finite but too large for a
    // float, so it gives 0.
    const double value = typedNumber(m_lengthEdit->text());
    // Beyond a float, or no number: no length.
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX ? static_cast<float>(value) : 0.f;
}

eUnit ZxScaleBarDlg::getUnit() const {
    if (!m_calibrated || !m_unitBox) return UnitPx;
    const int index = m_unitBox->currentIndex();
    // An index outside the enum's range, as when nothing is selected, falls back to pixels.
    return index >= UnitPx && index <= UnitInch ? static_cast<eUnit>(index) : UnitPx;
}

void ZxScaleBarDlg::onAccept() {
    // This one test refuses zero, negative lengths and the 0 that stands for unusable text.
    if (getLength() > FLT_MIN) {
        accept();
        return;
    }
    ZxMessageBox box(this, g_ml->value("ids_inputv"), MsgOk, MsgOk);
    box.display();
}
