#include "measure/scale_bar_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

#include "shell/build_constants.h"
#include "shell/map_loader.h"

ZxScaleBarDlg::ZxScaleBarDlg(bool calibrated, int unit, QWidget* parent)
    : QDialog(parent), m_length(new QDoubleSpinBox), m_unit(new QComboBox) {
    setWindowTitle(g_ml->value("ids_scalebar"));
    m_length->setRange(0, 1e9);
    m_length->setDecimals(2);
    m_unit->addItem(QStringLiteral("px"), UnitPx);
    if (calibrated) {
        m_unit->addItem(QStringLiteral("nm"), UnitNm);
        m_unit->addItem(g_ml->value("ids_abbrum"), UnitUm);
        m_unit->addItem(QStringLiteral("mm"), UnitMm);
        m_unit->addItem(QStringLiteral("cm"), UnitCm);
        m_unit->addItem(QStringLiteral("m"), UnitM);
        m_unit->addItem(QStringLiteral("inch"), UnitInch);
        m_unit->setCurrentIndex(qBound(0, unit, m_unit->count() - 1));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(g_ml->value("ids_ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(g_ml->value("ids_cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QFormLayout(this);
    layout->addRow(g_ml->value("ids_sheet5"), m_length);
    layout->addRow(g_ml->value("ids_unit"), m_unit);
    layout->addRow(buttons);
}

float ZxScaleBarDlg::getLength() const {
    return static_cast<float>(m_length->value());
}

eUnit ZxScaleBarDlg::getUnit() const {
    return static_cast<eUnit>(m_unit->currentData().toInt());
}
