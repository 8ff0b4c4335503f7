#pragma once
// The Linux device source: the USB devices libusb lists, and libusb's hot
// plug followed on a thread of its own. That thread only posts a queued call
// to the object the source was built on, so the listener runs on the
// constructing (GUI) thread, as the device list expects.
#include <libusb.h>

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

#include "camera/uvc/uvc_device_source.h"

// Lives on the constructing thread: a change emitted on the event thread is
// queued to it through a connection made before that thread starts.
class UvcChangeRelay : public QObject {
    Q_OBJECT
  signals:
    void changed();
};

class UvcLibusbDeviceSource : public UvcDeviceSource {
  public:
    UvcLibusbDeviceSource();
    // Stops the event thread and deregisters from hot plug before the
    // context goes, so no callback reaches a freed source.
    ~UvcLibusbDeviceSource() override;
    UvcLibusbDeviceSource(const UvcLibusbDeviceSource&) = delete;
    UvcLibusbDeviceSource& operator=(const UvcLibusbDeviceSource&) = delete;

    std::vector<UvcUsbDevice> list() override;
    void setChangeListener(std::function<void()> listener) override;

    // Whether arrivals and removals are followed (libusb may lack hot plug).
    bool followsHotplug() const { return m_registered; }

  private:
    static int LIBUSB_CALL onHotplug(libusb_context*, libusb_device*, libusb_hotplug_event,
                                     void* self);
    void runEvents();
    void notifyChange();

    libusb_context* m_context = nullptr;
    libusb_hotplug_callback_handle m_hotplug = 0;
    bool m_registered = false;
    std::atomic<int> m_stop{0};
    std::thread m_events;
    std::unique_ptr<UvcChangeRelay> m_receiver;
    std::function<void()> m_listener;
};
