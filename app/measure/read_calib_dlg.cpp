#include "measure/read_calib_dlg.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/build_constants.h"
#include "shell/map_loader.h"

ZxReadCalibDlg::ZxReadCalibDlg(QList<Calibration> calibrations, double resolution, QWidget* parent)
    : QDialog(parent), m_magBox(new QComboBox), m_resolutionBox(new QDoubleSpinBox) {
    setWindowTitle(g_ml->value("ids_res"));
    setWindowFlags(windowFlags() &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));
    m_resolutions << resolution;
    m_magBox->addItem(g_ml->value("ids_customize"));
    for (const Calibration& calibration : calibrations) {
        m_resolutions << calibration.resolution;
        m_magBox->addItem(calibration.magnification);
    }
    m_resolutionBox->setRange(0, 1e12);
    m_resolutionBox->setDecimals(2);
    m_resolutionBox->setValue(resolution);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(g_ml->value("ids_beilv")), 0, 0);
    grid->addWidget(m_magBox, 0, 1);
    grid->addWidget(new QLabel(g_ml->value("ids_res")), 1, 0);
    grid->addWidget(m_resolutionBox, 1, 1);
    grid->addWidget(new QLabel(g_ml->value("IDD_CALIBRATE.pm")), 1, 2);
    auto* cancel = new QPushButton(g_ml->value("ids_cancel"));
    auto* ok = new QPushButton(g_ml->value("ids_ok"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_magBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ZxReadCalibDlg::onMagnificationIndexChanged);
    connect(m_resolutionBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double value) {
                if (m_magBox->currentIndex() == 0) m_resolutions[0] = value;
            });
}

void ZxReadCalibDlg::onMagnificationIndexChanged(int index) {
    if (index < 0 || index >= m_resolutions.size()) return;
    // Only the custom entry is typed in.
    m_resolutionBox->setEnabled(index == 0);
    m_resolutionBox->setValue(m_resolutions[index]);
}

double ZxReadCalibDlg::resolution() const {
    const int index = m_magBox->currentIndex();
    return index >= 0 && index < m_resolutions.size() ? m_resolutions[index] : m_resolutions[0];
}
