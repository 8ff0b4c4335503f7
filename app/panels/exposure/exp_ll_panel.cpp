/*
 * Adds a low-light check box to the shared exposure sliders and shows the gain as a plain number
 * with one decimal.
 */
#include "panels/exposure/exp_ll_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include "common/build_constants.h"
#include "common/map_loader.h"

ZxLLExpPanel::ZxLLExpPanel(QWidget* parent) {
    m_keptParent = parent;
    initPanel();
}

void ZxLLExpPanel::addVariantRows(QGridLayout& grid) {
    m_lowLight = new QCheckBox(g_ml->value("IDD_CAMERAEXPOSURE.ll"));
    // Disabled until enableLLC(true); setLLC() can still check it meanwhile, and a change is
    // reported through stateLLCChanged.
    m_lowLight->setEnabled(false);
    grid.addWidget(m_lowLight, 1, 0, 1, kGridColumns, Qt::AlignLeft);
    connect(m_lowLight, &QCheckBox::stateChanged, this, &ZxExpPanel::stateLLCChanged);
}

void ZxLLExpPanel::enableLLC(bool on) {
    m_lowLight->setEnabled(on);
}

void ZxLLExpPanel::setLLC(bool on) {
    m_lowLight->setChecked(on);
}

void ZxLLExpPanel::setGainLabel(int value) {
    gainLabel()->setText(QString::asprintf("%.1f", static_cast<double>(value)));
}
