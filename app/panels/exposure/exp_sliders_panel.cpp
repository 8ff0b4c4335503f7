/*
 * Builds the controls common to the exposure variants and decides which slider moves are reported.
 * initGroupBox() lays out a grid of eight columns and lets the variant fill the rows in between
 * through addVariantRows(). The auto-exposure box is the shared state: the enable methods and both
 * value handlers read it, so time and gain are adjustable and reported only while it is unchecked.
 * Values set from outside pass through the same sliders and handlers.
 */
#include "panels/exposure/exp_sliders_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/color_panel.h"
#include "panels/exposure/exp_time_text.h"

namespace {

constexpr int kSliderMaxHeight = 16;
// Closer than this, a time set from outside leaves the handle alone.
constexpr long long kExpTimeJitter = 2;
// Reads as a right-aligned value that can be clicked. Without "border:none"
// the style draws a transparent button as a black box.
const char* const kTimeButtonStyle =
    "QPushButton{text-align:right;background:transparent;border:none;}"
    "QPushButton:hover{border:1px solid lightgray;}";

}  // namespace

void addCaption(QGridLayout& grid, QWidget* caption, int row) {
    grid.addWidget(caption, row, 0, Qt::AlignLeft);
}

// The last column is columns - 1: with 8 columns the value sits in column 7, at the right end of
// its caption's row.
void addValue(QGridLayout& grid, QWidget* value, int row, int columns) {
    grid.addWidget(value, row, columns - 1, Qt::AlignRight);
}

void addSpanning(QGridLayout& grid, QWidget* widget, int row, int columns) {
    grid.addWidget(widget, row, 0, 1, columns);
}

QSlider* ZxExpSlidersPanel::makeSlider() {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setMaximumHeight(kSliderMaxHeight);
    connect(slider, &QSlider::sliderPressed, this, &ZxExpPanel::sliderPressed);
    connect(slider, &QSlider::sliderReleased, this, &ZxExpPanel::sliderReleased);
    return slider;
}

void ZxExpSlidersPanel::initGroupBox() {
    m_autoExp = new QCheckBox(g_ml->value("ids_autoe"));
    m_expTime = makeSlider();
    m_expTimeButton = new QPushButton(QStringLiteral("10ms"));
    m_expTimeButton->setStyleSheet(QString::fromLatin1(kTimeButtonStyle));
    m_gain = makeSlider();
    m_gainLabel = new QLabel(QStringLiteral("1.00"));
    m_defaults = new QPushButton(g_ml->value("ids_defaults"));

    auto* grid = new QGridLayout;
    grid->addWidget(m_autoExp, 0, 0, 1, kGridColumns, Qt::AlignLeft);
    // Runs after the shared widgets are created but before the rows below are added; the variant
    // may use rows 1 to 3.
    addVariantRows(*grid);
    addCaption(*grid, new QLabel(g_ml->value("ids_expti")), 4);
    addValue(*grid, m_expTimeButton, 4, kGridColumns);
    addSpanning(*grid, m_expTime, 5, kGridColumns);
    addCaption(*grid, new QLabel(g_ml->value("ids_gain")), 6);
    addValue(*grid, m_gainLabel, 6, kGridColumns);
    addSpanning(*grid, m_gain, 7, kGridColumns);

    connect(m_autoExp, &QCheckBox::stateChanged, this, &ZxExpPanel::stateAEChanged);
    connect(m_defaults, &QPushButton::clicked, this, &ZxExpPanel::clickedExpDft);
    // After the slider's own release, so the panel's release comes first.
    connect(m_expTime, &QSlider::sliderReleased, this, &ZxExpPanel::expTimeSliderReleased);
    connect(m_expTime, &QSlider::valueChanged, this, &ZxExpSlidersPanel::onValueChangedExpTime);
    connect(m_gain, &QSlider::valueChanged, this, &ZxExpSlidersPanel::onValueChangedExpGain);
    // The panel only announces the click; opening an editor is up to the receiver.
    connect(m_expTimeButton, &QPushButton::clicked, this, &ZxExpPanel::valueExpTimeEdit);

    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addWidget(m_defaults);
    setGroupBoxLayout(box);
}

void ZxExpSlidersPanel::enableExpTime(bool on) {
    const bool sliderOn = on && !m_autoExp->isChecked();
    m_expTime->setEnabled(sliderOn);
    // The flag is read only here, so a change to expTimeEditable shows at the next call of
    // enableExpTime().
    m_expTimeButton->setEnabled(sliderOn && expTimeEditable);
}

void ZxExpSlidersPanel::enableGain(bool on) {
    m_gain->setEnabled(on && !m_autoExp->isChecked());
}

void ZxExpSlidersPanel::enableAE(bool on) {
    m_autoExp->setEnabled(on);
}

void ZxExpSlidersPanel::enableDefBtn(bool on) {
    m_defaults->setEnabled(on);
}

void ZxExpSlidersPanel::setAutoExp(bool on) {
    // Must come first, since the enable methods read the box: with it still checked,
    // enableExpTime(true) would leave the slider disabled. A change also emits stateAEChanged at
    // this point, before the controls below are updated. A user's click on the box only emits that
    // signal and does not run these steps.
    m_autoExp->setChecked(on);
    enableExpTime(!on);
    enableGain(!on);
    enableTarget(on);
}

bool ZxExpSlidersPanel::isAutoExp() const {
    return m_autoExp->isChecked();
}

void ZxExpSlidersPanel::setGainValue(int value, int min, int max) {
    setSliderValue(*m_gain, static_cast<unsigned>(value), static_cast<unsigned>(min),
                   static_cast<unsigned>(max));
}

void ZxExpSlidersPanel::setExpTimeValue(int value, int min, int max) {
    // Applied before the distance is taken, because a new range can itself move the handle by
    // clamping it.
    if (min != 0 || max != 0) m_expTime->setRange(min, max);
    // Computed in 64 bits so that two distant int values cannot overflow. With the handle at 100,
    // a value of 101 is ignored and 102 moves it.
    const long long distance = static_cast<long long>(value) - m_expTime->value();
    if (distance >= kExpTimeJitter || distance <= -kExpTimeJitter) m_expTime->setValue(value);
}

int ZxExpSlidersPanel::getExpSliderPos() const {
    return m_expTime->value();
}

int ZxExpSlidersPanel::getGainSliderPos() const {
    return m_gain->value();
}

void ZxExpSlidersPanel::setExpTimeLabel(unsigned time) {
    setTimeText(time);
}

void ZxExpSlidersPanel::setTimeText(unsigned long long microseconds) {
    m_expTimeButton->setText(expTimeButtonText(microseconds));
}

// Requiring the handle to be held keeps a position set by setExpTimeValue() from being reported as
// the user's choice when nobody is dragging.
void ZxExpSlidersPanel::onValueChangedExpTime(int value) {
    // The control panel turns the position into a time and sets the text.
    if (m_expTime->isSliderDown() && !isAutoExp()) emit valueExpTimeChanged(value);
}

void ZxExpSlidersPanel::onValueChangedExpGain(int value) {
    // Unlike the time slider, this does not ask whether the handle is held, so with auto exposure
    // off a change made by setGainValue() is reported too.
    if (!isAutoExp()) emit valueExpGainChanged(value);
    // Virtual, so the variant chooses the text. It runs in auto exposure as well, which keeps the
    // label in step with the gain set from outside.
    setGainLabel(value);
}
