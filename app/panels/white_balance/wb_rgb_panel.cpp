/*
 * Builds the gain panel in one of two layouts, chosen once by m_modeVariant. Both layouts create
 * all three mode buttons and all three sliders, so the other methods work the same whether a
 * widget is visible or not. Clicking a mode button emits wbMode, while setWBMode ticks a button
 * from code. The enable calls pass through sliderRule and pushRule, which combine the caller's
 * wish with the ticked mode.
 */
#include "panels/white_balance/wb_rgb_panel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/white_balance/wb_ranges.h"

namespace {

// The group's button ids; each stands for one mode.
enum ModeButton { AutoButton = 0, ManualButton = 1, RegionButton = 2 };

struct ModeButtonSpec {
    const char* textId;
    int mode;
};
// Indexed by button id, so the rows must keep the order of ModeButton. Ids and modes differ:
// button 0 stands for mode 1 and button 1 for mode 0.
const ModeButtonSpec kModeButtons[] = {
    {"IDD_CAMERAWB.gl", kWbModeAuto},
    {"IDD_CAMERAWB.m", kWbModeManual},
    {"IDD_CAMERAWB.roi", kWbModeRegion},
};

}  // namespace

// m_modeVariant is set before initPanel because the group box layout depends on it.
ZxRGBWBPanel::ZxRGBWBPanel(QWidget* parent, bool modeVariant) : m_modeVariant(modeVariant) {
    m_keptParent = parent;
    initPanel();
}

void ZxRGBWBPanel::initGroupBox() {
    m_defaults = new QPushButton(g_ml->value("ids_defaults"));
    m_push = new QPushButton(g_ml->value("ids_whitebalance"));
    // A button group is exclusive by default, so ticking one mode unticks the last, hidden buttons
    // included.
    m_modes = new QButtonGroup(this);
    for (int id = 0; id < 3; ++id) {
        auto* radio = new QRadioButton(g_ml->value(kModeButtons[id].textId), this);
        radio->hide();  // shown where a variant places it
        m_modes->addButton(radio, id);
    }
    modeButton(AutoButton)->setChecked(true);
    makeGainSliders();

    QGridLayout* grid = newWbGrid();
    if (m_modeVariant)
        placeModeVariant(*grid);
    else
        placePlainVariant(*grid);
    setGroupBoxLayout(gridAboveButtons(grid, {m_push, m_defaults}));

    connect(m_push, &QPushButton::clicked, this, &ZxWBPanel::clickedWB);
    connect(m_defaults, &QPushButton::clicked, this, &ZxWBPanel::clickedWBDft);
    // buttonClicked reacts to user clicks but not to setChecked, so setWBMode does not echo back
    // as wbMode.
    connect(m_modes, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &ZxRGBWBPanel::onRadioClickedWB);
}

// Each slider takes two rows, caption above and slider below: red fills rows 3 and 4, blue 5 and
// 6.
void ZxRGBWBPanel::placeModeVariant(QGridLayout& grid) {
    grid.addWidget(modeButton(AutoButton), 1, 0, Qt::AlignLeft);
    grid.addWidget(modeButton(ManualButton), 2, 0, Qt::AlignLeft);
    modeButton(AutoButton)->show();
    modeButton(ManualButton)->show();
    red().place(grid, 3);
    blue().place(grid, 5);
    // The green gain and the region button have no place in this form.
    for (QWidget* unused :
         {static_cast<QWidget*>(green().caption), static_cast<QWidget*>(green().slider),
          static_cast<QWidget*>(green().value)})
        unused->hide();
}

void ZxRGBWBPanel::placePlainVariant(QGridLayout& grid) {
    red().place(grid, 1);
    green().place(grid, 3);
    blue().place(grid, 5);
}

QRadioButton* ZxRGBWBPanel::modeButton(int id) const {
    return static_cast<QRadioButton*>(m_modes->button(id));
}

// Reads the mode at the moment of the call. A later mode change does not re-enable anything by
// itself, so the enable methods must be called again after it.
bool ZxRGBWBPanel::sliderRule(bool on) const {
    return m_modeVariant ? on && modeButton(ManualButton)->isChecked() : on;
}

// In the mode form the region button stays hidden, so it gets ticked through setWBMode(2) and not
// by a click.
bool ZxRGBWBPanel::pushRule(bool on) const {
    return m_modeVariant ? on && modeButton(RegionButton)->isChecked() : on;
}

void ZxRGBWBPanel::enableBtns(bool on) {
    m_defaults->setEnabled(on);
    m_push->setEnabled(pushRule(on));
}

void ZxRGBWBPanel::enableBtnPush(bool on) {
    m_push->setEnabled(pushRule(on));
}

void ZxRGBWBPanel::enableBtnDft(bool on) {
    m_defaults->setEnabled(on);
}

void ZxRGBWBPanel::enableWBR(bool on) {
    red().enable(sliderRule(on));
}

void ZxRGBWBPanel::enableWBG(bool on) {
    green().enable(sliderRule(on));
}

void ZxRGBWBPanel::enableWBB(bool on) {
    blue().enable(sliderRule(on));
}

void ZxRGBWBPanel::enableWBMode(bool on) {
    for (QAbstractButton* radio : m_modes->buttons()) radio->setEnabled(on);
}

bool ZxRGBWBPanel::isManual() const {
    return modeButton(ManualButton)->isChecked();
}

// Looks the mode up in the table: mode 0 ticks button 1, and mode 7 matches no row and leaves the
// ticks alone.
void ZxRGBWBPanel::setWBMode(int mode) {
    for (int id = 0; id < 3; ++id)
        if (kModeButtons[id].mode == mode) modeButton(id)->setChecked(true);
}

// checkedId is -1 when nothing is ticked; that case is reported as automatic.
void ZxRGBWBPanel::onRadioClickedWB() {
    const int id = m_modes->checkedId();
    emit wbMode(id >= 0 && id < 3 ? kModeButtons[id].mode : kWbModeAuto);
}
