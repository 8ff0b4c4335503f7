#include "measure/calibration_dlg.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "shell/build_constants.h"
#include "shell/map_loader.h"
#include "shell/message_box.h"
#include "shell/printf_text.h"

namespace {

// The length units of the unit box, entry k being eUnit k + 1, with how
// many of each make a metre.
struct LengthUnit {
    const char* textId;
    const char* symbolId;  // a text id, or null for `symbol`
    const char* symbol;
    double perMetre;
};

constexpr LengthUnit kUnits[] = {
    {"ids_nm", nullptr, "nm", 1e9}, {"ids_um", "ids_abbrum", nullptr, 1e6},
    {"ids_mm", nullptr, "mm", 1e3}, {"ids_cm", nullptr, "cm", 1e2},
    {"ids_m", nullptr, "m", 1},     {"ids_in", nullptr, "in", 1 / 0.0254},
};

}  // namespace

ZxCalibrationDlg::ZxCalibrationDlg(const QList<Calibration>& calibrations, bool withApply,
                                   QWidget* parent)
    : QDialog(parent),
      m_magBox(new QComboBox),
      m_actualBox(new QDoubleSpinBox),
      m_unitBox(new QComboBox),
      m_pixelEdit(new QLineEdit),
      m_resolutionEdit(new QLineEdit),
      m_okButton(new QPushButton(g_ml->value("ids_ok"))) {
    setWindowTitle(g_ml->value("ids_calibrate"));
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));
    setAttribute(Qt::WA_DeleteOnClose);
    for (const Calibration& calibration : calibrations) m_names << calibration.magnification;

    m_magBox->setEditable(true);
    m_magBox->addItems({QStringLiteral("4X"), QStringLiteral("10X"), QStringLiteral("20X"),
                        QStringLiteral("40X"), QStringLiteral("100X")});
    m_magBox->setCurrentIndex(-1);
    m_actualBox->setRange(0, 1e9);
    m_actualBox->setDecimals(4);
    for (const LengthUnit& unit : kUnits) {
        const QString symbol =
            unit.symbolId ? g_ml->value(unit.symbolId) : QString::fromLatin1(unit.symbol);
        m_unitBox->addItem(g_ml->value(unit.textId) + QStringLiteral(" (") + symbol +
                           QLatin1Char(')'));
    }
    m_pixelEdit->setEnabled(false);
    m_resolutionEdit->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(1, 1, 1, 1);
    grid->addWidget(new QLabel(g_ml->value("ids_beilv")), 0, 0);
    grid->addWidget(m_magBox, 0, 1);
    grid->addWidget(new QLabel(g_ml->value("IDD_CALIBRATE.ac")), 1, 0);
    grid->addWidget(m_actualBox, 1, 1);
    grid->addWidget(m_unitBox, 1, 2);
    grid->addWidget(new QLabel(g_ml->value("IDD_CALIBRATE.pi")), 2, 0);
    grid->addWidget(m_pixelEdit, 2, 1);
    grid->addWidget(new QLabel(g_ml->value("ids_res")), 3, 0);
    grid->addWidget(m_resolutionEdit, 3, 1);
    grid->addWidget(new QLabel(g_ml->value("IDD_CALIBRATE.pm")), 3, 2);

    auto* cancel = new QPushButton(g_ml->value("ids_cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_okButton);
    m_okButton->setDefault(true);
    if (withApply) {
        m_applyButton = new QPushButton(g_ml->value("ids_apply"));
        buttons->addWidget(m_applyButton);
        connect(m_applyButton, &QPushButton::clicked, this,
                [this] { emit calibrationApply(m_resolution); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_okButton, &QPushButton::clicked, this, &ZxCalibrationDlg::onOk);
    connect(this, &QDialog::finished, this, &ZxCalibrationDlg::onFinished);
    connect(m_actualBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &ZxCalibrationDlg::updateResolution);
    connect(m_unitBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ZxCalibrationDlg::updateResolution);
    connect(m_magBox, &QComboBox::editTextChanged, this, &ZxCalibrationDlg::updateResolution);
    updateResolution();
}

void ZxCalibrationDlg::onLengthChanged(double length) {
    if (std::fabs(length - m_pixelLength) <= 1e-6) return;
    m_pixelLength = length;
    m_pixelEdit->setText(QString::number(length, 'f', 2));
    updateResolution();
}

void ZxCalibrationDlg::updateResolution() {
    const double actual = m_actualBox->value();
    const int unit = m_unitBox->currentIndex();
    const bool known = actual > 0 && m_pixelLength > 0 && unit >= 0;
    m_resolution = known ? m_pixelLength / actual * kUnits[unit].perMetre : 0;
    m_resolutionEdit->setText(known ? QString::number(m_resolution, 'f', 2) : QString());
    m_okButton->setEnabled(known && !m_magBox->currentText().isEmpty());
    if (m_applyButton) m_applyButton->setEnabled(known);
}

void ZxCalibrationDlg::onOk() {
    const QString name = m_magBox->currentText();
    if (m_names.contains(name)) {
        const QString text =
            formatTranslated(g_ml->value("ids_calibratedlgmagnificationexists"), {name});
        ZxMessageBox box(this, text, MsgOk, MsgOk);
        box.display();
        return;
    }
    accept();
}

void ZxCalibrationDlg::onFinished(int result) {
    Calibration calibration;
    if (result == QDialog::Accepted) {
        calibration.magnification = m_magBox->currentText();
        calibration.resolution = m_resolution;
        calibration.unit = m_unitBox->currentIndex() + 1;
    } else {
        calibration.resolution = 1.0;
    }
    emit calibrationComplete(calibration);
}
