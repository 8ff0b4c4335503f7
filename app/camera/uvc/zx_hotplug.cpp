#include "camera/uvc/zx_hotplug.h"

#include "camera/base/lib_loader.h"
#include "camera/uvc/uvc_v4l2_device_source.h"
#include "common/build_constants.h"

namespace {

struct FixedName {
    uint16_t productId;
    const char* (*name)();
};

// Tested in this order, on the product id alone.
const FixedName kFixedNames[] = {
    {0x0547, get__DEVNAME_0547},
    {0xABCE, get__DEVNAME_ABCE},
    {0xABCD, get__DEVNAME_ABCD},
};

QString hex4(uint16_t value) {
    return QString::number(value, 16).rightJustified(4, QLatin1Char('0'));
}

}  // namespace

QString uvcDeviceId(uint16_t vendorId, uint16_t productId) {
    return hex4(vendorId) + hex4(productId);
}

QString uvcDisplayName(uint16_t productId, const std::string& registryName) {
    for (const FixedName& f : kFixedNames)
        if (f.productId == productId) return QString::fromUtf8(f.name());
    return QString::fromLocal8Bit(registryName.data(), static_cast<int>(registryName.size()));
}

std::unique_ptr<UvcDeviceSource> makeUvcDeviceSource() {
    return std::make_unique<UvcV4l2DeviceSource>();
}

ZxHotplug::ZxHotplug(QObject* parent) : ZxHotplug(parent, makeUvcDeviceSource()) {}

ZxHotplug::ZxHotplug(QObject* parent, std::unique_ptr<UvcDeviceSource> source)
    : QThread(parent), m_source(std::move(source)) {
    m_source->setChangeListener([this] { enumCam(); });
    // Nothing is connected yet, so this first report is lost; the owner
    // enumerates again once it listens.
    enumCam();
}

ZxHotplug::~ZxHotplug() {
    m_source->setChangeListener({});
    quit();
    wait();
    // wait() has ordered what the thread read of this object as it started
    // before the object goes, but inside Qt, out of the thread checker's
    // sight; the mark run() leaves last carries that order where it sees it.
    (void)m_ran.load(std::memory_order_acquire);
}

void ZxHotplug::enumCam() {
    QVector<QString> ids, names;
    for (const UvcUsbDevice& d : m_source->list()) {
        if (!match_pid_vid(d.vendorId, d.productId)) continue;
        names.append(uvcDisplayName(d.productId, d.registryName));
        ids.append(uvcDeviceId(d.vendorId, d.productId));
    }
    emit devicePlug(ids, names);
}
