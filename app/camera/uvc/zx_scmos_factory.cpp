/*
 * Turns reports from the hot-plug watcher into a list of devices and signals each rebuild; device
 * objects are made on request from an id and the stored platform.
 */
#include "camera/uvc/zx_scmos_factory.h"

#include "camera/uvc/zxscmos_mac.h"

ZXSCMOSCAMERAMAC::ZXSCMOSCAMERAMAC() : m_platform(defaultUvcPlatform()) {
    m_hotplug = std::make_unique<ZxHotplug>(nullptr);
    startWatching();
}

ZXSCMOSCAMERAMAC::ZXSCMOSCAMERAMAC(std::unique_ptr<UvcDeviceSource> source,
                                   const UvcPlatform& platform)
    : m_platform(platform) {
    m_hotplug = std::make_unique<ZxHotplug>(nullptr, std::move(source));
    startWatching();
}

ZXSCMOSCAMERAMAC::~ZXSCMOSCAMERAMAC() {
    // The watcher's source stops its thread and deregisters as it goes.
    m_hotplug->quit();
    m_hotplug->wait();
    m_hotplug.reset();
}

void ZXSCMOSCAMERAMAC::startWatching() {
    // Connected before the start and enumCam(), so that no report they raise is missed.
    connect(m_hotplug.get(), &ZxHotplug::devicePlug, this, &ZXSCMOSCAMERAMAC::onUVCCamHotplug);
    m_hotplug->start(QThread::InheritPriority);
    m_hotplug->enumCam();
}

ZXSCMOSMAC* ZXSCMOSCAMERAMAC::createSCMOSCamera(const QString& id) {
    return new ZXSCMOSMAC(id, m_platform);
}

void ZXSCMOSCAMERAMAC::onUVCCamHotplug(const QVector<QString>& ids, const QVector<QString>& names) {
    m_devices.clear();  // keeps the capacity in Qt 5
    // The ids set the length: with 2 ids and 1 name the second entry gets a null name, and surplus
    // names are dropped.
    for (int i = 0; i < ids.size(); ++i)
        m_devices.append({ids[i], i < names.size() ? names[i] : QString()});
    emit scmosHotPlug(QString());
}
