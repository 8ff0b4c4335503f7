/*
 * Builds the cooler and fan controls and ties them together through their Qt signals. Checking a
 * radio button, by click or by setTecOn(), ends in onTecStatusChanged(), which reports the state
 * and, for on, drives the fan slider to its maximum; the slider arriving at 0 checks off in turn.
 * setFanSpeedValue() moves the same slider, so a change it makes is reported like a user's, while
 * setTemp() reports nothing.
 */
#include "panels/cooling_panel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/color_panel.h"

namespace {

// Whole degrees, in force until setTemp() brings a range in tenths.
constexpr int kTempMin = -50;
constexpr int kTempMax = 40;
constexpr int kTempStart = 10;
constexpr int kTenths = 10;
constexpr int kFanColumns = 8;

}  // namespace

ZxTecPanel::ZxTecPanel(QWidget* parent) : ZxPanel() {
    m_keptParent = parent;
    // Virtual calls reach this class's overrides only once the base constructor is done, so the
    // setup runs from this body.
    initPanel();
}

void ZxTecPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/cooling.png"), g_ml->value("ids_cool"));
}

void ZxTecPanel::initGroupBox() {
    auto* box = new QVBoxLayout;
    box->addWidget(makeCoolerBox());
    box->addWidget(makeFanBox());
    setGroupBoxLayout(box);
    // Neither radio button is checked yet, so temperature and Apply start disabled.
    updateTempEnabled();
}

QWidget* ZxTecPanel::makeCoolerBox() {
    m_on = new QRadioButton(g_ml->value("ids_on"));
    m_off = new QRadioButton(g_ml->value("ids_off"));
    m_temp = new QSpinBox;
    m_temp->setRange(kTempMin, kTempMax);
    m_temp->setValue(kTempStart);
    m_apply = new QPushButton(g_ml->value("ids_apply"));
    const QString caption = g_ml->value("ids_ttemp") + QStringLiteral("(") +
                            g_ml->value("ids_ucelsius") + QStringLiteral("):");
    auto* grid = new QGridLayout;
    grid->addWidget(m_on, 0, 0, Qt::AlignLeft);
    grid->addWidget(new QLabel(caption), 1, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(m_temp, 1, 2, Qt::AlignRight);
    grid->addWidget(m_apply, 1, 3, Qt::AlignRight);
    grid->addWidget(m_off, 2, 0, Qt::AlignLeft);
    connect(m_on, &QRadioButton::toggled, this, &ZxTecPanel::onTecStatusChanged);
    connect(m_off, &QRadioButton::toggled, this, &ZxTecPanel::onTecStatusChanged);
    connect(m_apply, &QPushButton::clicked, this, &ZxTecPanel::onTecTempChanged);
    auto* cooler = new QGroupBox(g_ml->value("ids_tec"));
    cooler->setLayout(grid);
    return cooler;
}

QWidget* ZxTecPanel::makeFanBox() {
    m_fan = new QSlider(Qt::Horizontal);
    m_fan->setTickInterval(1);
    m_fan->setTickPosition(QSlider::TicksAbove);
    connect(m_fan, &QSlider::valueChanged, this, &ZxTecPanel::onFanSpeedLevelChanged);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(g_ml->value("ids_off")), 0, 0, Qt::AlignLeft);
    grid->addWidget(new QLabel(g_ml->value("ids_high")), 0, kFanColumns - 1, Qt::AlignRight);
    grid->addWidget(m_fan, 1, 0, 1, kFanColumns);
    auto* fan = new QGroupBox(g_ml->value("ids_fan"));
    fan->setLayout(grid);
    return fan;
}

void ZxTecPanel::setTemp(int value, int min, int max) {
    // The range goes first because the spin box clamps the value to it. Division truncates towards
    // zero: 105 shows as 10 and -55 as -5.
    if (min != 0 || max != 0) m_temp->setRange(min / kTenths, max / kTenths);
    m_temp->setValue(value / kTenths);
}

int ZxTecPanel::getTempValue() const {
    return m_temp->value();
}

// A button that is already checked emits no toggled signal, so repeating the current state reports
// nothing.
void ZxTecPanel::setTecOn(bool on) {
    (on ? m_on : m_off)->setChecked(true);
}

void ZxTecPanel::enableTecOn(bool enable) {
    m_on->setEnabled(enable);
    m_off->setEnabled(enable);
    // The usable state depends on whether the switch is enabled, so it is worked out again here.
    updateTempEnabled();
}

void ZxTecPanel::setFanSpeedValue(unsigned value, unsigned min, unsigned max) {
    setSliderValue(*m_fan, value, min, max);
}

void ZxTecPanel::enableFanSpeedSet(bool enable) {
    m_fan->setEnabled(enable);
}

int ZxTecPanel::getFanSpeedSliderPos() const {
    return m_fan->value();
}

void ZxTecPanel::updateTempEnabled() {
    const bool usable = m_on->isChecked() && m_on->isEnabled();
    m_temp->setEnabled(usable);
    m_apply->setEnabled(usable);
}

void ZxTecPanel::onTecStatusChanged(bool checked) {
    updateTempEnabled();
    // The button left behind reports too; only the newly checked one counts.
    if (!checked) return;
    if (m_on->isChecked()) {
        emit tecStatusChanged(true, m_temp->value());
        // Comes after the status report, so listeners hear of the cooler first and of the fan
        // level second. A slider already at its maximum emits nothing.
        m_fan->setValue(m_fan->maximum());
    } else if (m_off->isChecked()) {
        emit tecStatusChanged(false, 0);
    }
}

void ZxTecPanel::onTecTempChanged() {
    emit tecTempChanged(m_temp->value());
}

void ZxTecPanel::onFanSpeedLevelChanged(int level) {
    // Runs before the level is reported, so tecStatusChanged(false, 0) goes out ahead of
    // fanSpeedLevelChanged(0). If off is already checked, only the level is reported.
    if (level == 0) m_off->setChecked(true);
    emit fanSpeedLevelChanged(level);
}
