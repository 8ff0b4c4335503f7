/*
 * Builds a checkbox, a temperature slider and a defaults button, and turns their Qt signals into
 * the signals of the base panel. Outside code sets the state through setAutoWB and setTempValue,
 * and changes come back out through the two private slots. The widgets are null until initGroupBox
 * has run, so it must come before the other methods.
 */
#include "panels/white_balance/wb_auto_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/white_balance/wb_ranges.h"

ZxAWBPanel::ZxAWBPanel(QWidget* parent) {
    m_keptParent = parent;
    initPanel();
}

void ZxAWBPanel::initGroupBox() {
    m_auto = new QCheckBox(g_ml->value("ids_auto"));
    m_auto->setEnabled(false);
    m_defaults = new QPushButton(g_ml->value("ids_defaults"));
    m_temp.create(this, "IDD_CAMERAWB.tem", kWbTempMin, kWbTempMax, kWbTempStart);

    QGridLayout* grid = newWbGrid();
    grid->addWidget(m_auto, 0, 0, 1, kWbGridColumns, Qt::AlignLeft);
    m_temp.place(*grid, 1);
    setGroupBoxLayout(gridAboveButtons(grid, {m_defaults}));

    // Connected after create has set the start value, so building the panel emits nothing.
    connect(m_auto, &QCheckBox::stateChanged, this, &ZxAWBPanel::onStateChangedAWB);
    connect(m_defaults, &QPushButton::clicked, this, &ZxWBPanel::clickedWBDft);
    connect(m_temp.slider, &QSlider::valueChanged, this, &ZxAWBPanel::onValueChangedWBTemp);
}

void ZxAWBPanel::enableTemp(bool on) {
    m_temp.enable(on);
}

void ZxAWBPanel::enableAWB(bool on) {
    m_auto->setEnabled(on);
}

void ZxAWBPanel::enableBtns(bool on) {
    m_defaults->setEnabled(on);
}

// setChecked fires stateChanged when the tick really changes, so a call from code also emits
// stateAutoWBChanged. enableTint is still the base's empty version here.
void ZxAWBPanel::setAutoWB(int v) {
    m_auto->setChecked(v != 0);
    enableTemp(v == 0);
    enableTint(v == 0);
}

void ZxAWBPanel::setTempValue(unsigned value, unsigned min, unsigned max) {
    m_temp.set(value, min, max);
}

bool ZxAWBPanel::isAutoWB() const {
    return m_auto->isChecked();
}

int ZxAWBPanel::getTempSliderPos() const {
    return m_temp.position();
}

void ZxAWBPanel::setTempLabel(int value) {
    m_temp.setLabel(value);
}

// Qt reports a ticked box as 2, which goes out as 1.
void ZxAWBPanel::onStateChangedAWB(int state) {
    // The camera takes on/off, not Qt's check state.
    emit stateAutoWBChanged(state != 0 ? 1 : 0);
}

void ZxAWBPanel::onValueChangedWBTemp(int value) {
    emit valueWBTempChanged(value);
    setTempLabel(value);
}
