/*
 * Runs two independent quantities, temperature and tint, through the same steps: create, place,
 * then connect. Values from outside go to the sliders, and each slider change is emitted and then
 * written to its label. The push and defaults buttons are passed straight on as the base panel's
 * signals. initGroupBox must have run before any other method, because it makes the widgets they
 * use.
 */
#include "panels/white_balance/wb_temp_tint_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/white_balance/wb_ranges.h"

ZxTWBPanel::ZxTWBPanel(QWidget* parent) {
    m_keptParent = parent;
    initPanel();
}

void ZxTWBPanel::initGroupBox() {
    m_defaults = new QPushButton(g_ml->value("ids_defaults"));
    m_push = new QPushButton(g_ml->value("ids_whitebalance"));
    m_temp.create(this, "IDD_CAMERAWB.tem", kWbTempMin, kWbTempMax, kWbTempStart);
    m_tint.create(this, "IDD_CAMERAWB.tint", kWbTintMin, kWbTintMax, kWbTintStart);
    m_note = new QLabel(g_ml->value("IDD_CAMERAWB.com"));
    // Lets a long note break over several lines instead of forcing the panel wider.
    m_note->setWordWrap(true);

    QGridLayout* grid = newWbGrid();
    // Temperature fills rows 1 and 2 and tint rows 3 and 4, so a further quantity would start at
    // row 5.
    m_temp.place(*grid, 1);
    m_tint.place(*grid, 3);
    QVBoxLayout* box = gridAboveButtons(grid, {m_push, m_defaults});
    // Added after the grid and the button row, so the note ends up at the bottom.
    box->addWidget(m_note);
    setGroupBoxLayout(box);

    connect(m_push, &QPushButton::clicked, this, &ZxWBPanel::clickedWB);
    connect(m_defaults, &QPushButton::clicked, this, &ZxWBPanel::clickedWBDft);
    // Connected once both sliders have their starts, so 6503 and 1000 are not emitted as changes.
    connect(m_temp.slider, &QSlider::valueChanged, this, &ZxTWBPanel::onValueChangedWBTemp);
    connect(m_tint.slider, &QSlider::valueChanged, this, &ZxTWBPanel::onValueChangedWBTint);
}

void ZxTWBPanel::enableTemp(bool on) {
    m_temp.enable(on);
}

void ZxTWBPanel::enableTint(bool on) {
    m_tint.enable(on);
}

void ZxTWBPanel::enableBtns(bool on) {
    m_defaults->setEnabled(on);
    m_push->setEnabled(on);
}

void ZxTWBPanel::setTempValue(unsigned value, unsigned min, unsigned max) {
    m_temp.set(value, min, max);
}

void ZxTWBPanel::setTintValue(unsigned value, unsigned min, unsigned max) {
    m_tint.set(value, min, max);
}

int ZxTWBPanel::getTempSliderPos() const {
    return m_temp.position();
}

int ZxTWBPanel::getTintSliderPos() const {
    return m_tint.position();
}

void ZxTWBPanel::setTempLabel(int value) {
    m_temp.setLabel(value);
}

void ZxTWBPanel::SetTintLabel(int value) {
    m_tint.setLabel(value);
}

// Emitting comes first, so the label is written last and shows this value even if a directly
// connected receiver wrote another.
void ZxTWBPanel::onValueChangedWBTemp(int value) {
    emit valueWBTempChanged(value);
    setTempLabel(value);
}

void ZxTWBPanel::onValueChangedWBTint(int value) {
    emit valueWBTintChanged(value);
    SetTintLabel(value);
}
