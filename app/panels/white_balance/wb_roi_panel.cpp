/*
 * Offers three exclusive mode buttons above the gain sliders and keeps the sliders in step with
 * the mode. A click and a call from code both end in setAutoWB, which sets the ticks and the
 * slider locks; the click then also emits the mode. The defaults button follows enableBtnDft, as
 * enableBtns is not overridden here.
 */
#include "panels/white_balance/wb_roi_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/white_balance/wb_ranges.h"

ZxROIWBPanel::ZxROIWBPanel(QWidget* parent) {
    m_keptParent = parent;
    initPanel();
}

void ZxROIWBPanel::initGroupBox() {
    // Siblings of one parent: they exclude each other with no group, and
    // none is ticked until the camera tells its mode.
    m_auto = new QRadioButton(g_ml->value("ids_glauto"));
    m_manual = new QRadioButton(g_ml->value("ids_mau"));
    m_region = new QRadioButton(g_ml->value("ids_roi"));
    makeGainSliders();
    m_defaults = new QPushButton(g_ml->value("ids_defaults"));

    auto* box = new QVBoxLayout;
    for (QRadioButton* radio : {m_auto, m_manual, m_region}) {
        box->addWidget(radio, 1, Qt::AlignLeft);
        // Connected to clicked and not toggled, so the ticks set by setAutoWB do not come back as
        // user choices.
        connect(radio, &QRadioButton::clicked, this, &ZxROIWBPanel::onWBRadioClicked);
    }
    auto* grid = new QGridLayout;
    // Rows step by two because each slider sits in the row below its caption.
    red().place(*grid, 0);
    green().place(*grid, 2);
    blue().place(*grid, 4);
    box->addLayout(grid);
    box->addWidget(m_defaults);
    setGroupBoxLayout(box);

    connect(m_defaults, &QPushButton::clicked, this, &ZxWBPanel::clickedWBDft);
}

void ZxROIWBPanel::enableBtnDft(bool on) {
    m_defaults->setEnabled(on);
}

void ZxROIWBPanel::enableWBR(bool on) {
    red().enable(on);
}

void ZxROIWBPanel::enableWBG(bool on) {
    green().enable(on);
}

void ZxROIWBPanel::enableWBB(bool on) {
    blue().enable(on);
}

void ZxROIWBPanel::enableWBMode(bool on) {
    for (QRadioButton* radio : {m_auto, m_manual, m_region}) radio->setEnabled(on);
}

// Going from manual to region, v = 2: unticking manual is refused, automatic stays off, and
// ticking region then releases manual. All three gains end up locked, since they are free for v =
// 0 alone.
void ZxROIWBPanel::setAutoWB(int v) {
    // The ticked button of an exclusive set refuses to untick; ticking the
    // next one unticks it.
    m_manual->setChecked(v == kWbModeManual);
    m_auto->setChecked(v != kWbModeManual && v != kWbModeRegion);
    m_region->setChecked(v == kWbModeRegion);
    const bool manual = v == kWbModeManual;
    enableWBR(manual);
    enableWBG(manual);
    enableWBB(manual);
}

bool ZxROIWBPanel::isManual() const {
    return m_manual->isChecked();
}

bool ZxROIWBPanel::isROi() const {
    return m_region->isChecked();
}

// sender() is valid only while a signal is being delivered, so this slot must not be called
// directly; a null sender would count as manual.
void ZxROIWBPanel::onWBRadioClicked() {
    const QObject* from = sender();
    const int v = from == m_auto ? kWbModeAuto : from == m_region ? kWbModeRegion : kWbModeManual;
    // The panel is brought up to date before the signal, so receivers that ask isManual or isROi
    // see the new mode.
    setAutoWB(v);
    emit stateAutoWBChanged(v);
}
