/*
 * Makes, places and drives the caption, slider and value label of one quantity, and supplies the
 * layouts around them. create must come first, since the other methods use the pointers it fills.
 * They are const because they change the widgets and not the pointers.
 */
#include "panels/white_balance/wb_value_slider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/color_panel.h"
#include "panels/exposure/exp_sliders_panel.h"
#include "panels/white_balance/wb_ranges.h"

namespace {

constexpr int kSliderMaxHeight = 16;
constexpr int kGridColumns = kWbGridColumns;

}  // namespace

void WbValueSlider::create(QWidget* owner, const char* captionId, int min, int max, int start) {
    caption = new QLabel(g_ml->value(captionId), owner);
    slider = new QSlider(Qt::Horizontal, owner);
    slider->setMaximumHeight(kSliderMaxHeight);
    // The range must precede the value: a new slider runs from 0 to 99 and would cut a start of
    // 6503 to 99.
    slider->setRange(min, max);
    slider->setValue(start);
    value = new QLabel(QString::number(start), owner);
}

void WbValueSlider::place(QGridLayout& grid, int row) const {
    addCaption(grid, caption, row);
    addValue(grid, value, row, kGridColumns);
    addSpanning(grid, slider, row + 1, kGridColumns);
}

// Moves the slider only; the label follows when the panel handles valueChanged.
void WbValueSlider::set(unsigned v, unsigned min, unsigned max) const {
    setSliderValue(*slider, v, min, max);
}

int WbValueSlider::position() const {
    return slider->value();
}

void WbValueSlider::setLabel(int v) const {
    value->setText(QString::number(v));
}

void WbValueSlider::enable(bool on) const {
    slider->setEnabled(on);
}

QGridLayout* newWbGrid() {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

// Buttons appear left to right in list order. The returned box has no parent yet, so the caller
// must install it.
QVBoxLayout* gridAboveButtons(QGridLayout* grid, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons) row->addWidget(button);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addLayout(row);
    return box;
}
