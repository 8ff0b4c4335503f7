#pragma once
// Watches USB devices coming and going and, after every change, tells which
// connected devices are accepted UVC cameras: their ids ("vvvvpppp") and
// display names, element i of both describing one device.
#include <QThread>
#include <QVector>
#include <atomic>
#include <memory>

#include "camera/uvc/uvc_device_source.h"

// Eight lower-case hex digits, vendor first ("0ac83420").
QString uvcDeviceId(uint16_t vendorId, uint16_t productId);
// True when (vendor id, product id) is one of the program's known UVC devices.
bool match_pid_vid(uint16_t vendorId, uint16_t productId);
// The fixed name of three product ids, else the platform's name.
QString uvcDisplayName(uint16_t productId, const std::string& registryName);

class ZxHotplug : public QThread {
    Q_OBJECT
  public:
    // Uses the platform's device source.
    explicit ZxHotplug(QObject* parent = nullptr);
    ZxHotplug(QObject* parent, std::unique_ptr<UvcDeviceSource> source);
    ~ZxHotplug() override;

    // Enumerates the accepted devices and emits devicePlug, also when none.
    void enumCam();

  signals:
    void devicePlug(const QVector<QString>& ids, const QVector<QString>& names);

  protected:
    // The device source follows hot plug on its own thread and hands every
    // change to the constructing thread; this thread has nothing to wait on.
    // It only marks its end (see the destructor).
    void run() override { m_ran.store(true, std::memory_order_release); }

  private:
    std::unique_ptr<UvcDeviceSource> m_source;
    std::atomic<bool> m_ran{false};
};

// This platform's device source: the cameras V4L2 shows.
std::unique_ptr<UvcDeviceSource> makeUvcDeviceSource();
