/*
 * Builds a form of four spin boxes and gives access to their values. The boxes hold the only copy
 * of each value, so a getter returns what the box accepted, which can differ from what the setter
 * was given. No signal is connected here, so a caller has to ask for the values.
 */
#include "panels/capture_panel.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shell/build_constants.h"
#include "shell/map_loader.h"

ZxCapturePanel::ZxCapturePanel(QWidget* parent)
    : ZxPanel(g_ml->value("ids_capture"), QStringLiteral(":/images/capture.svg"), parent),
      m_time(new QDoubleSpinBox),
      m_number(new QSpinBox),
      m_totalTime(new QSpinBox),
      m_lightComp(new QSpinBox) {
    // Limits and decimals are set before the value, because a spin box fits a value to the limits
    // in force at that moment.
    m_time->setRange(0, 3600);
    m_time->setDecimals(1);
    m_time->setValue(5);
    m_number->setRange(0, 9999);
    m_number->setValue(10);
    m_totalTime->setRange(0, 86400);
    m_lightComp->setRange(0, 60000);
    auto* form = new QFormLayout;
    form->addRow(g_ml->value("ids_time"), m_time);
    form->addRow(g_ml->value("ids_capnum"), m_number);
    form->addRow(g_ml->value("ids_captt"), m_totalTime);
    form->addRow(g_ml->value("ids_capls"), m_lightComp);
    body()->addLayout(form);
}

double ZxCapturePanel::getCapTime() const {
    return m_time->value();
}
int ZxCapturePanel::getCapNum() const {
    return m_number->value();
}
int ZxCapturePanel::getCapTotalTime() const {
    return m_totalTime->value();
}
int ZxCapturePanel::getLightCompTime() const {
    return m_lightComp->value();
}

// Rounded to one decimal and held within 0 to 3600: 2.34 reads back as 2.3, 5000 as 3600.
void ZxCapturePanel::setCapTime(double seconds) {
    m_time->setValue(seconds);
}
void ZxCapturePanel::setCapNum(int number) {
    m_number->setValue(number);
}
void ZxCapturePanel::setCapTotalTime(int seconds) {
    m_totalTime->setValue(seconds);
}
void ZxCapturePanel::setLightCompTime(int milliseconds) {
    m_lightComp->setValue(milliseconds);
}
