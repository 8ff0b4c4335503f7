/*
 * Holds the red, green and blue sliders for the panels derived from it and routes each colour
 * separately. A derived panel calls makeGainSliders while building its group box, then places the
 * sliders in its own layout. Until then the slider pointers are null, so no setter, getter or
 * label call may come earlier.
 */
#include "panels/white_balance/wb_gains_panel.h"

#include <QSlider>

#include "panels/white_balance/wb_ranges.h"

// The starts are set before the connections are made, so they emit no change signals.
void ZxWBGainsPanel::makeGainSliders() {
    m_red.create(this, "ids_red", kWbGainMin, kWbGainMax, kWbRedStart);
    m_green.create(this, "ids_green", kWbGainMin, kWbGainMax, kWbGreenStart);
    m_blue.create(this, "ids_blue", kWbGainMin, kWbGainMax, kWbBlueStart);
    connect(m_red.slider, &QSlider::valueChanged, this, &ZxWBGainsPanel::onWBRValueChanged);
    connect(m_green.slider, &QSlider::valueChanged, this, &ZxWBGainsPanel::onWBGValueChanged);
    connect(m_blue.slider, &QSlider::valueChanged, this, &ZxWBGainsPanel::onWBBValueChanged);
}

// Negative limits arrive as the bits of a signed number: with 32-bit integers, -127 comes in as
// 4294967169.
void ZxWBGainsPanel::setWBRValue(unsigned value, unsigned min, unsigned max) {
    m_red.set(value, min, max);
}

void ZxWBGainsPanel::setWBGValue(unsigned value, unsigned min, unsigned max) {
    m_green.set(value, min, max);
}

void ZxWBGainsPanel::setWBBValue(unsigned value, unsigned min, unsigned max) {
    m_blue.set(value, min, max);
}

int ZxWBGainsPanel::getWBRSliderPos() const {
    return m_red.position();
}

int ZxWBGainsPanel::getWBGSliderPos() const {
    return m_green.position();
}

int ZxWBGainsPanel::getWBBSliderPos() const {
    return m_blue.position();
}

void ZxWBGainsPanel::setWBRLabel(int value) {
    m_red.setLabel(value);
}

void ZxWBGainsPanel::setWBGLabel(int value) {
    m_green.setLabel(value);
}

void ZxWBGainsPanel::setWBBLabel(int value) {
    m_blue.setLabel(value);
}

// The signal goes out first, so a directly connected receiver runs before the label is written and
// the label ends up showing the slider's value.
void ZxWBGainsPanel::onWBRValueChanged(int value) {
    emit valueWBRChanged(value);
    setWBRLabel(value);
}

void ZxWBGainsPanel::onWBGValueChanged(int value) {
    emit valueWBGChanged(value);
    setWBGLabel(value);
}

void ZxWBGainsPanel::onWBBValueChanged(int value) {
    emit valueWBBChanged(value);
    setWBBLabel(value);
}
