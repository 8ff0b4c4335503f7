/*
 * Shows five colour quantities as rows of caption, value label and slider, built from one table
 * and kept in m_rows under the same index. A slider change runs to the quantity's slot, which
 * emits the panel's signal and then writes the label. Values set from code take the same path,
 * since the sliders' signals are not blocked. The defaults button only passes its click on, so new
 * values have to come back through the setters.
 */
#include "panels/color_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

struct QuantitySpec {
    const char* caption;
    int min;
    int max;
    int initial;
};

// Indexed by Quantity, so the rows must stand in the order of that enum; a swapped row would give
// a slider another quantity's caption and range.
const QuantitySpec kQuantities[ZxColorPanel::QuantityCount] = {
    {"ids_hue", -180, 180, 0}, {"ids_sat", 0, 255, 128},    {"ids_bri", -128, 128, 0},
    {"ids_con", -150, 150, 0}, {"ids_gamma", 20, 180, 100},
};

constexpr int kSliderMaxHeight = 16;
constexpr int kGridColumns = 8;

}  // namespace

// Limits of 0 and 0 mean "keep the present range". Otherwise the range goes first, because the
// slider clamps the value to it: 200 set on a slider still ending at 180 would stay at 180. Signed
// values travel as unsigned and are cast back, so -20 passed in arrives as -20 again. setRange can
// itself move the slider and raise valueChanged before the final value is set.
void setSliderValue(QSlider& slider, unsigned value, unsigned min, unsigned max) {
    if (min != 0 || max != 0) slider.setRange(static_cast<int>(min), static_cast<int>(max));
    slider.setValue(static_cast<int>(value));
}

ZxColorPanel::ZxColorPanel(QWidget* parent) : ZxPanel() {
    m_keptParent = parent;
    initPanel();
}

void ZxColorPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/color.png"), g_ml->value("ids_coloradjust"));
}

void ZxColorPanel::initGroupBox() {
    m_defaults = new QPushButton(g_ml->value("ids_defaults"));
    auto* grid = new QGridLayout;
    for (int q = 0; q < QuantityCount; ++q) {
        const QuantitySpec& spec = kQuantities[q];
        Row& row = m_rows[q];
        row.slider = new QSlider(Qt::Horizontal);
        row.slider->setMaximumHeight(kSliderMaxHeight);
        row.slider->setRange(spec.min, spec.max);
        row.slider->setValue(spec.initial);
        row.label = new QLabel(QString::number(spec.initial));
        // Each quantity takes two grid rows, with the caption and value above the slider: the
        // third one, q = 2, uses rows 5 and 6.
        const int top = 1 + 2 * q;
        grid->addWidget(new QLabel(g_ml->value(spec.caption)), top, 0, Qt::AlignLeft);
        grid->addWidget(row.label, top, kGridColumns - 1, Qt::AlignRight);
        grid->addWidget(row.slider, top + 1, 0, 1, kGridColumns);
    }
    // Connected after the initial values are set, so building the panel emits no change; that is
    // why the labels are given their first text directly.
    connect(m_rows[Hue].slider, &QSlider::valueChanged, this, &ZxColorPanel::onValueChangedHue);
    connect(m_rows[Sat].slider, &QSlider::valueChanged, this, &ZxColorPanel::onValueChangedSat);
    connect(m_rows[Bri].slider, &QSlider::valueChanged, this, &ZxColorPanel::onValueChangedBri);
    connect(m_rows[Cont].slider, &QSlider::valueChanged, this,
            &ZxColorPanel::onValueChangedContrast);
    connect(m_rows[Gamma].slider, &QSlider::valueChanged, this, &ZxColorPanel::onValueChangedGamma);
    connect(m_defaults, &QPushButton::clicked, this, &ZxColorPanel::clickedColorDft);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addWidget(m_defaults);
    setGroupBoxLayout(box);
}

void ZxColorPanel::setValue(Quantity quantity, unsigned value, unsigned min, unsigned max) {
    setSliderValue(*m_rows[quantity].slider, value, min, max);
}

// Changes the text only; the slider stays where it is and nothing is emitted.
void ZxColorPanel::setLabel(Quantity quantity, int value) {
    m_rows[quantity].label->setText(QString::number(value));
}

// A value equal to the slider's present one raises no valueChanged, so neither the signal nor the
// label update follows.
void ZxColorPanel::setHueValue(unsigned v, unsigned lo, unsigned hi) {
    setValue(Hue, v, lo, hi);
}
void ZxColorPanel::setSatValue(unsigned v, unsigned lo, unsigned hi) {
    setValue(Sat, v, lo, hi);
}
void ZxColorPanel::setBriValue(unsigned v, unsigned lo, unsigned hi) {
    setValue(Bri, v, lo, hi);
}
void ZxColorPanel::setContValue(unsigned v, unsigned lo, unsigned hi) {
    setValue(Cont, v, lo, hi);
}
void ZxColorPanel::setGammaValue(unsigned v, unsigned lo, unsigned hi) {
    setValue(Gamma, v, lo, hi);
}
// Disables the slider against user input only; setHueValue still moves it, and the label is
// untouched.
void ZxColorPanel::enableHue(bool e) {
    m_rows[Hue].slider->setEnabled(e);
}
void ZxColorPanel::enableSat(bool e) {
    m_rows[Sat].slider->setEnabled(e);
}
void ZxColorPanel::enableBri(bool e) {
    m_rows[Bri].slider->setEnabled(e);
}
void ZxColorPanel::enableCont(bool e) {
    m_rows[Cont].slider->setEnabled(e);
}
void ZxColorPanel::enableGamma(bool e) {
    m_rows[Gamma].slider->setEnabled(e);
}
// Reads the slider, not the label, so a text set through SetHueLabel has no effect on the result.
int ZxColorPanel::getHueSliderPos() const {
    return m_rows[Hue].slider->value();
}
int ZxColorPanel::getSatSliderPos() const {
    return m_rows[Sat].slider->value();
}
int ZxColorPanel::getBriSliderPos() const {
    return m_rows[Bri].slider->value();
}
int ZxColorPanel::getContSliderPos() const {
    return m_rows[Cont].slider->value();
}
int ZxColorPanel::getGammaSliderPos() const {
    return m_rows[Gamma].slider->value();
}
void ZxColorPanel::SetHueLabel(int v) {
    setLabel(Hue, v);
}
void ZxColorPanel::SetSatLabel(int v) {
    setLabel(Sat, v);
}
void ZxColorPanel::SetBriLabel(int v) {
    setLabel(Bri, v);
}
void ZxColorPanel::SetContLabel(int v) {
    setLabel(Cont, v);
}
void ZxColorPanel::SetGammaLabel(int v) {
    setLabel(Gamma, v);
}
void ZxColorPanel::enableDefBtn(bool e) {
    m_defaults->setEnabled(e);
}

// The signal goes out before the label is written, so directly connected listeners run first, and
// a label text they set for this quantity is replaced by the slider's value.
void ZxColorPanel::onValueChangedHue(int value) {
    emit valueHueChanged(value);
    SetHueLabel(value);
}
void ZxColorPanel::onValueChangedSat(int value) {
    emit valueSatChanged(value);
    SetSatLabel(value);
}
void ZxColorPanel::onValueChangedBri(int value) {
    emit valueBriChanged(value);
    SetBriLabel(value);
}
void ZxColorPanel::onValueChangedContrast(int value) {
    emit valueConChanged(value);
    SetContLabel(value);
}
void ZxColorPanel::onValueChangedGamma(int value) {
    emit valueGamChanged(value);
    SetGammaLabel(value);
}
