/*
 * Turns a line's length in pixels and the real length typed for it into a resolution in pixels per
 * metre. The pixel length arrives through onLengthChanged; the typed length and the unit arrive
 * through their widgets' signals. Changes to these inputs pass through updateRes or a reset and
 * then updateOk, which keeps m_resolution, its field and the buttons in step. An empty
 * m_actualText means that no length holds for the present line. Accepting and rejecting both end
 * in onFinished, which emits the result.
 */
#include "measure/calibration_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <iterator>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "measure/calibration_units.h"

namespace {

// How many of each unit of the unit box make a metre.
constexpr double kPerMetre[] = {1e9, 1e6, 1e3, 1e2, 1};

}  // namespace

ZxCalibrationDlg::ZxCalibrationDlg(const QList<Calibration>& calibrations, bool withApply,
                                   QWidget* parent)
    : QDialog(parent),
      m_magBox(new QComboBox),
      m_unitBox(new QComboBox),
      m_actualEdit(new QLineEdit),
      m_pixelEdit(new QLineEdit),
      m_resolutionEdit(new QLineEdit),
      m_okButton(new QPushButton(g_ml->value("ids_ok"))),
      m_cancelButton(new QPushButton(g_ml->value("ids_cancel"))) {
    setWindowTitle(g_ml->value("ids_calibrate"));
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));
    // The dialog deletes itself once closed, so it must be created with new and its pointer not
    // used afterwards. The result leaves by value through calibrationComplete.
    setAttribute(Qt::WA_DeleteOnClose);
    for (const Calibration& calibration : calibrations) m_names << calibration.magnification;

    m_magBox->setEditable(true);
    m_magBox->addItems({QStringLiteral("4X"), QStringLiteral("10X"), QStringLiteral("20X"),
                        QStringLiteral("40X"), QStringLiteral("100X")});
    m_magBox->setCurrentIndex(-1);
    m_magBox->setEditText(QString());
    m_unitBox->addItems(lengthUnitTexts(QStringLiteral(" ")));
    m_unitBox->setEditable(true);
    m_unitBox->lineEdit()->setReadOnly(true);
    m_unitBox->setCurrentIndex(0);
    // These two fields show results and are written by code only; updateRes also reads the pixel
    // length back from its field.
    m_pixelEdit->setEnabled(false);
    m_resolutionEdit->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(1, 1, 1, 1);
    grid->addWidget(new QLabel(g_ml->value("ids_beilv")), 0, 0);
    grid->addWidget(m_magBox, 0, 1);
    grid->addWidget(new QLabel(g_ml->value("IDD_CALIBRATE.ac")), 1, 0);
    grid->addWidget(m_actualEdit, 1, 1);
    grid->addWidget(m_unitBox, 1, 2);
    grid->addWidget(new QLabel(g_ml->value("IDD_CALIBRATE.pi")), 2, 0);
    grid->addWidget(m_pixelEdit, 2, 1);
    grid->addWidget(new QLabel(g_ml->value("ids_res")), 3, 0);
    grid->addWidget(m_resolutionEdit, 3, 1);
    grid->addWidget(new QLabel(g_ml->value("IDD_CALIBRATE.pm")), 3, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);
    m_okButton->setDefault(true);
    if (withApply) {
        m_applyButton = new QPushButton(g_ml->value("ids_apply"));
        buttons->addWidget(m_applyButton);
        connect(m_applyButton, &QPushButton::clicked, this, &ZxCalibrationDlg::onApply);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The size hint is taken after the last button is added, so that a dialog with Apply gets room
    // for it.
    setFixedSize(sizeHint());

    // The signals are connected after the boxes are filled, so filling them calls no slot;
    // updateOk below sets the buttons' first state.
    connect(m_magBox, &QComboBox::editTextChanged, this,
            &ZxCalibrationDlg::onMagnificationEditChanged);
    connect(m_unitBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ZxCalibrationDlg::onCurUnitIndexChanged);
    connect(m_actualEdit, &QLineEdit::textChanged, this,
            &ZxCalibrationDlg::onActualLengthEditTextChanged);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_okButton, &QPushButton::clicked, this, &ZxCalibrationDlg::onOk);
    connect(this, &QDialog::finished, this, &ZxCalibrationDlg::onFinished);
    updateEdit(0);
    updateOk();
}

// Pixels per unit times units per metre: 200 pixels over 50 micrometres (entry 1) give 200 / 50 *
// 1e6 = 4000000. An actual length of 0 gives infinity, or NaN when pixels is 0 too, and updateOk
// keeps the buttons off for both.
double ZxCalibrationDlg::resolutionOf(double pixels, double actual, int unitIndex) {
    // The inch, entry 5, is not in the table: it is 0.0254 metres, so 100 pixels over 1 inch give
    // about 3937.01.
    if (unitIndex == 5) return pixels / actual / 0.0254;
    // An index outside the table, such as -1 for no selection, counts as metres.
    const double perMetre =
        unitIndex >= 0 && unitIndex < int(std::size(kPerMetre)) ? kPerMetre[unitIndex] : 1;
    return pixels / actual * perMetre;
}

void ZxCalibrationDlg::updateRes(double actual) {
    // The pixel length is taken as displayed, with two decimals: a line of 123.456 pixels counts
    // as 123.46.
    const double pixels = typedNumber(m_pixelEdit->text());
    m_resolution = resolutionOf(pixels, actual, m_unitBox->currentIndex());
    // Only the text is rounded; m_resolution keeps the full value, and that is what the signals
    // carry.
    m_resolutionEdit->setText(QString::number(m_resolution, 'f', 2));
}

// A calibration needs a resolution that is a finite number above 0: an
// infinite, NaN, zero or negative one would turn every measure into
// nonsense.
void ZxCalibrationDlg::updateOk() {
    const bool usable = !m_actualText.isEmpty() && !m_resolutionEdit->text().isEmpty() &&
                        std::isfinite(m_resolution) && m_resolution > 0;
    // OK also needs a name to store the calibration under. Apply does not, because
    // calibrationApply passes the resolution alone.
    m_okButton->setEnabled(usable && !m_magBox->currentText().isEmpty());
    if (m_applyButton) m_applyButton->setEnabled(usable);
}

// Runs on typing and is also called directly by onLengthChanged with an empty text. Text that is
// no number counts as 0, so the resolution is not finite and the buttons go off.
void ZxCalibrationDlg::onActualLengthEditTextChanged(const QString& text) {
    m_actualText = text;
    if (!text.isEmpty()) {
        updateRes(typedNumber(text));
    } else {
        m_resolution = 0;
        m_resolutionEdit->clear();
    }
    updateOk();
}

void ZxCalibrationDlg::onMagnificationEditChanged(const QString& text) {
    m_magnification = text;
    updateOk();
}

void ZxCalibrationDlg::onCurUnitIndexChanged(int) {
    // Without a valid length there is nothing to convert, and the resolution stays 0.
    if (!m_actualText.isEmpty()) updateRes(typedNumber(m_actualText));
    updateOk();
}

void ZxCalibrationDlg::onLengthChanged(double length) {
    // A repeated report of the same length is ignored; otherwise it would discard the real length
    // already typed. A true change empties m_actualText but leaves the text in m_actualEdit, so
    // switching the unit does not bring the old length back into use.
    if (std::fabs(length - m_pixelLength) <= 1e-6) return;
    m_pixelLength = length;
    m_pixelEdit->setText(QString::number(length, 'f', 2));
    // The typed length no longer matches the line until it is confirmed.
    onActualLengthEditTextChanged(QString());
}

// Cuts the name at its first capital X, so "40X" would become "40"; the empty name at the start
// passes unchanged.
void ZxCalibrationDlg::updateEdit(int which) {
    if (which != 0) return;
    QString text = m_magBox->currentText();
    const int x = text.indexOf(QLatin1Char('X'));
    if (x >= 0) text.truncate(x);
    m_magBox->setEditText(text);
    m_magBox->setFocus();
    setEditFocus(0);
}

void ZxCalibrationDlg::setEditFocus(int f) {
    if (f != 0) {
        const QString text = m_magBox->currentText();
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('X')))
            m_magBox->setEditText(text + QLatin1Char('X'));
    }
    m_editFocus = f < 2 ? f : 1;
}

// The resolution needs no check here because updateOk enables OK only for a usable one. A name
// already in the list keeps the dialog open with its input intact.
void ZxCalibrationDlg::onOk(bool) {
    if (m_names.contains(m_magnification)) {
        // The name goes in as an argument, never as part of a format.
        const QString text =
            g_ml->value("ids_calibratedlgmagnificationexists").arg(m_magnification);
        ZxMessageBox box(this, text, MsgOk, MsgOk);
        box.display();
        return;
    }
    accept();
}

void ZxCalibrationDlg::onApply() {
    emit calibrationApply(m_resolution);
}

void ZxCalibrationDlg::onFinished(int result) {
    Calibration calibration;
    if (result == QDialog::Accepted) {
        calibration.magnification = m_magnification;
        calibration.resolution = m_resolution;
        // Entry 0 is unit 1, so micrometres, entry 1, are stored as 2.
        calibration.unit = m_unitBox->currentIndex() + 1;
    } else {
        calibration.resolution = 1.0;
    }
    emit calibrationComplete(calibration);
}
