/*
 * Stacks a captioned slider with a number label for sharpness and one for denoising, above a
 * defaults button. Both live in m_rows, indexed by quantity, so one loop builds them and the
 * accessors pick their row by name. A slider change goes through a private handler that signals
 * the owner and then updates the label.
 */
#include "panels/misc_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/color_panel.h"

namespace {

constexpr int kGridColumns = 8;
// Indexed by the same quantity as m_rows, so the order must follow the enum.
const char* const kCaptions[ZxMiscPanel::QuantityCount] = {"ids_srp", "ids_den"};

}  // namespace

ZxMiscPanel::ZxMiscPanel(QWidget* parent) : ZxPanel() {
    m_keptParent = parent;
    initPanel();
}

void ZxMiscPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/misc.png"), g_ml->value("ids_misc"));
}

void ZxMiscPanel::initGroupBox() {
    auto* grid = new QGridLayout;
    for (int q = 0; q < QuantityCount; ++q) {
        Row& row = m_rows[q];
        row.slider = new QSlider(Qt::Horizontal);
        row.label = new QLabel(QStringLiteral("0"));
        // Each quantity takes two grid rows, caption and number above the slider: quantity 0 uses
        // rows 1 and 2, quantity 1 rows 3 and 4.
        const int top = 1 + 2 * q;
        grid->addWidget(new QLabel(g_ml->value(kCaptions[q])), top, 0, Qt::AlignLeft);
        grid->addWidget(row.label, top, kGridColumns - 1, Qt::AlignRight);
        grid->addWidget(row.slider, top + 1, 0, 1, kGridColumns);
    }
    // Connected to handlers rather than straight to the signals, because the number label must
    // follow the slider as well.
    connect(m_rows[Sharpness].slider, &QSlider::valueChanged, this,
            &ZxMiscPanel::onValueChangedSharpness);
    connect(m_rows[Denoise].slider, &QSlider::valueChanged, this,
            &ZxMiscPanel::onValueChangedDenoise);
    m_defaults = new QPushButton(g_ml->value("ids_defaults"));
    connect(m_defaults, &QPushButton::clicked, this, &ZxMiscPanel::clickedMiscDefault);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addWidget(m_defaults);
    setGroupBoxLayout(box);
}

void ZxMiscPanel::setSharpnessValue(int value, int min, int max) {
    // The casts fit the helper shared with the frame speed panel, which passes it unsigned values.
    setSliderValue(*m_rows[Sharpness].slider, unsigned(value), unsigned(min), unsigned(max));
}
void ZxMiscPanel::setDenoiseValue(int value, int min, int max) {
    setSliderValue(*m_rows[Denoise].slider, unsigned(value), unsigned(min), unsigned(max));
}
int ZxMiscPanel::getSharpnessSliderPos() const {
    return m_rows[Sharpness].slider->value();
}
int ZxMiscPanel::getDenoiseSliderPos() const {
    return m_rows[Denoise].slider->value();
}
void ZxMiscPanel::enableSharpness(bool enable) {
    m_rows[Sharpness].slider->setEnabled(enable);
}
void ZxMiscPanel::enableDenoise(bool enable) {
    m_rows[Denoise].slider->setEnabled(enable);
}
// Changes the text alone; the slider does not move and no signal is sent.
void ZxMiscPanel::setSharpnessLabel(int value) {
    m_rows[Sharpness].label->setText(QString::number(value));
}
void ZxMiscPanel::setDenoiseLabel(int value) {
    m_rows[Denoise].label->setText(QString::number(value));
}

void ZxMiscPanel::onValueChangedSharpness(int value) {
    // Directly connected receivers run before the label changes, so the label ends up with the
    // slider's value even if a receiver sets other text.
    emit valueSharpnessChanged(value);
    setSharpnessLabel(value);
}
void ZxMiscPanel::onValueChangedDenoise(int value) {
    emit valueDenoiseChanged(value);
    setDenoiseLabel(value);
}
