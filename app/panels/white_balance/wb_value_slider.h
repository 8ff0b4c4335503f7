#pragma once
// One quantity of a white-balance panel: its caption, its slider and the
// value beside the caption.
#include <QString>
#include <initializer_list>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QSlider;
class QWidget;

struct WbValueSlider {
    QLabel* caption = nullptr;
    QSlider* slider = nullptr;
    QLabel* value = nullptr;

    // The three widgets, owned by `owner` until a layout places them.
    void create(QWidget* owner, const char* captionId, int min, int max, int start);
    // Caption and value in `row`, the slider in the row below.
    void place(QGridLayout& grid, int row) const;
    void set(unsigned value, unsigned min, unsigned max) const;
    int position() const;
    void setLabel(int value) const;
    void enable(bool on) const;
};

// A margin-free grid for a panel's quantities, and the layout that puts a
// row of buttons under it.
QGridLayout* newWbGrid();
QVBoxLayout* gridAboveButtons(QGridLayout* grid, std::initializer_list<QPushButton*> buttons);
