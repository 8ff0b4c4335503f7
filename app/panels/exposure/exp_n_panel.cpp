/*
 * Adds a target slider with its value to the shared exposure controls, and supplies the time and
 * gain texts for this variant. The target works opposite to the time and gain sliders: it is
 * usable, and its changes are reported, only while auto exposure is on.
 */
#include "panels/exposure/exp_n_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/color_panel.h"

namespace {

constexpr int kTargetMin = 16;
constexpr int kTargetMax = 220;
constexpr int kTargetStart = 120;

}  // namespace

ZxNExpPanel::ZxNExpPanel(QWidget* parent) {
    m_keptParent = parent;
    initPanel();
}

void ZxNExpPanel::addVariantRows(QGridLayout& grid) {
    m_target = makeSlider();
    m_target->setRange(kTargetMin, kTargetMax);
    // Set before the signal is connected, so the start value is not reported; the label gets the
    // same number directly.
    m_target->setValue(kTargetStart);
    m_targetLabel = new QLabel(QString::number(kTargetStart));
    addCaption(grid, new QLabel(g_ml->value("ids_expta")), 2);
    addValue(grid, m_targetLabel, 2, kGridColumns);
    addSpanning(grid, m_target, 3, kGridColumns);
    connect(m_target, &QSlider::valueChanged, this, &ZxNExpPanel::onValueChangedAETgt);
}

void ZxNExpPanel::enableTarget(bool on) {
    // Reads the auto-exposure box, so setAutoExp() must change the box before it calls this.
    m_target->setEnabled(on && isAutoExp());
}

void ZxNExpPanel::setTargetValue(int value, int min, int max) {
    setSliderValue(*m_target, static_cast<unsigned>(value), static_cast<unsigned>(min),
                   static_cast<unsigned>(max));
}

void ZxNExpPanel::setTargetLabel(int value) {
    m_targetLabel->setText(QString::number(value));
}

void ZxNExpPanel::setExpTimeLabel(unsigned time) {
    // Widened first: a long millisecond time must not wrap.
    const unsigned long long microseconds = inMilliseconds ? time * 1000ULL : time;
    setTimeText(microseconds);
}

void ZxNExpPanel::setGainLabel(int value) {
    // Dividing by 100.0 keeps the fraction that an integer division would drop.
    gainLabel()->setText(QString::asprintf("%2.2f", value / 100.0));
}

void ZxNExpPanel::onValueChangedAETgt(int value) {
    // With auto exposure off the value is not passed on, but the label still follows the slider.
    if (isAutoExp()) emit valueAETgtChanged(value);
    setTargetLabel(value);
}
