// The Zavro capture panel's timed-capture start and stop with its checks,
// the information line and watermark, and the OemCapture* settings.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "panels/capture/oem_capture_panel_zavro.h"

namespace {

// loadCapParams and saveCapParams share these keys; a renamed key leaves the value stored under
// the old one unread.
const QString kWatermarkDate = QStringLiteral("OemCaptureWatermarkDate");
const QString kWatermarkTime = QStringLiteral("OemCaptureWatermarkTime");
const QString kWatermarkTemp = QStringLiteral("OemCaptureWatermarkTemp");
const QString kCaptureTime = QStringLiteral("OemCaptureTime");
const QString kCaptureNumber = QStringLiteral("OemCaptureNumber");
const QString kCaptureTotalTime = QStringLiteral("OemCaptureTotalTime");
const QString kCaptureLightComp = QStringLiteral("OemCaptureLightComp");
const QString kCaptureMode = QStringLiteral("OemCaptureMode");
const QString kCaptureLight = QStringLiteral("OemCaptureLight");
const QString kCaptureLightVal = QStringLiteral("OemCaptureLightVal");

// The program's settings store, top level.
std::unique_ptr<QSettings> openStore() {
    return std::make_unique<QSettings>(QString::fromLatin1(get__APP_ORG_NAME()),
                                       QString::fromLatin1(get__CFG_NAME()));
}

// Stored text that is no number, such as "abc", gives the fallback just as a missing key does.
int readInt(const QSettings& store, const QString& key, int fallback) {
    bool converted = false;
    const int value = store.value(key, fallback).toInt(&converted);
    return converted ? value : fallback;
}

}  // namespace

// Returns the text id of the first failed check, not the text. With 3 s of compensation an
// interval of 6 s is refused, as 2 * 3 >= 6, and 7 s passes.
const char* ZxOemCapturePanel_ZAVRO::refusalToStart() const {
    const int interval = getCapTime();
    if (interval < 1) return "ids_capspanerr";
    if (m_capMode == ModeTotalTime && getCapTotalTime() < 1) return "ids_captterr";
    // The light goes off twice the compensation after it came on: it must
    // be off before the next capture's light comes on, in every mode.
    if (m_ui.compSwitch->isChecked() && 2 * m_ui.compTime->value() >= interval)
        return "ids_capstless";
    return nullptr;
}

void ZxOemCapturePanel_ZAVRO::onCapBtnClicked() {
    const bool start = !showsRunning();
    // Stopping is never refused.
    if (start) {
        if (const char* refusal = refusalToStart()) {
            ZxMessageBox(this, g_ml->value(refusal), MsgOk, MsgOk).display();
            return;
        }
    }
    // The button changes before the signal goes out, so a listener that answers at once with
    // setAutoCapStatus(false) has the last word.
    setAutoCapStatus(start);
    emit startCapture(start);
}

void ZxOemCapturePanel_ZAVRO::showInfo() {
    const QString date = m_clock().toString(QStringLiteral("yyyy.MM.dd"));
    const QString time = m_clock().toString(QStringLiteral("hh:mm:ss"));
    // An empty std::function throws when called, hence the test; with no source the text is empty.
    const QString temperature = m_temperature ? m_temperature() : QString();
    m_ui.date->setText(date);
    m_ui.time->setText(time);
    m_ui.temperature->setText(temperature);

    QString watermark;
    // The text members refer to the local strings above, which outlive the array.
    const struct {
        const QCheckBox* part;
        const QString& text;
    } parts[] = {{m_ui.dateSwitch, date}, {m_ui.timeSwitch, time}, {m_ui.tempSwitch, temperature}};
    for (const auto& part : parts) {
        // An empty part (no camera, no temperature) adds no separator.
        if (!part.part->isChecked() || part.text.isEmpty()) continue;
        if (!watermark.isEmpty()) watermark += QLatin1Char(' ');
        watermark += part.text;
    }
    // Emitted on every tick and click, also with an empty text when nothing is ticked, so that
    // listeners learn of a watermark switched off.
    emit showWatermark(watermark);
}

// setValue cuts a number outside a spin box's range to that range, so a stored count of 0 shows as
// 1.
void ZxOemCapturePanel_ZAVRO::loadCapParams() {
    const std::unique_ptr<QSettings> store = openStore();
    m_ui.dateSwitch->setChecked(store->value(kWatermarkDate, false).toBool());
    m_ui.timeSwitch->setChecked(store->value(kWatermarkTime, false).toBool());
    m_ui.tempSwitch->setChecked(store->value(kWatermarkTemp, false).toBool());
    const int interval = readInt(*store, kCaptureTime, kDefaultInterval);
    // The default of 300 s becomes 5 min and 0 s.
    m_ui.intervalMinutes->setValue(interval / 60);
    m_ui.intervalSeconds->setValue(interval % 60);
    m_ui.count->setValue(readInt(*store, kCaptureNumber, kDefaultCount));
    const int total = readInt(*store, kCaptureTotalTime, kDefaultTotalTime);
    // 86400 s becomes 24 h 0 min, and 5400 s becomes 1 h and 1800 / 60 = 30 min.
    m_ui.totalHours->setValue(total / 3600);
    m_ui.totalMinutes->setValue(total % 3600 / 60);
    m_ui.compTime->setValue(readInt(*store, kCaptureLightComp, kDefaultLightComp));
    setCapMode(readInt(*store, kCaptureMode, ModeContinuous));
    m_ui.compSwitch->setChecked(readInt(*store, kCaptureLight, 0) != 0);
    // setChecked emits no clicked signal, so onCapCompCkbClicked does not run and the field is set
    // here.
    m_ui.compTime->setEnabled(m_ui.compSwitch->isChecked());
    // -1 stands for no stored level; setLightSourceValue then adopts the camera's own.
    m_rememberedLight = readInt(*store, kCaptureLightVal, -1);
}

int ZxOemCapturePanel_ZAVRO::lightLevelToKeep() const {
    // Until a camera gave the slider its range, its position says nothing:
    // the level read at start is kept.
    return m_lightRangeKnown ? m_ui.light->value() : m_rememberedLight;
}

void ZxOemCapturePanel_ZAVRO::saveCapParams() const {
    // QSettings writes pending changes when it is destroyed, here at the return.
    const std::unique_ptr<QSettings> store = openStore();
    store->setValue(kWatermarkDate, m_ui.dateSwitch->isChecked());
    store->setValue(kWatermarkTime, m_ui.timeSwitch->isChecked());
    store->setValue(kWatermarkTemp, m_ui.tempSwitch->isChecked());
    store->setValue(kCaptureTime, getCapTime());
    // Count and total time come from the fields, not from getCapNum and getCapTotalTime, which
    // give 0 outside their own mode; so the values of the modes not chosen survive too.
    store->setValue(kCaptureNumber, m_ui.count->value());
    store->setValue(kCaptureTotalTime,
                    m_ui.totalHours->value() * 3600 + m_ui.totalMinutes->value() * 60);
    store->setValue(kCaptureLightComp, m_ui.compTime->value());
    const int mode = m_ui.countChoice->isChecked()   ? ModeCount
                     : m_ui.totalChoice->isChecked() ? ModeTotalTime
                                                     : ModeContinuous;
    store->setValue(kCaptureMode, mode);
    store->setValue(kCaptureLight, m_ui.compSwitch->isChecked() ? 1 : 0);
    store->setValue(kCaptureLightVal, lightLevelToKeep());
}
