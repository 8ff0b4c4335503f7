#pragma once
// The Linux device source: one device per video-class camera V4L2 shows
// (its nodes grouped by USB device), and hot plug followed by watching the
// device-node folder (inotify) from the constructing (GUI) thread's event
// loop: every batch of arrivals, departures and permission changes of video
// nodes tells the listener once.
#include <QSocketNotifier>
#include <memory>

#include "camera/uvc/uvc_device_source.h"

class UvcV4l2DeviceSource : public UvcDeviceSource {
  public:
    UvcV4l2DeviceSource();
    ~UvcV4l2DeviceSource() override;
    UvcV4l2DeviceSource(const UvcV4l2DeviceSource&) = delete;
    UvcV4l2DeviceSource& operator=(const UvcV4l2DeviceSource&) = delete;

    std::vector<UvcUsbDevice> list() override;
    void setChangeListener(std::function<void()> listener) override;

    // Whether arrivals and departures are followed (the folder could be watched).
    bool followsHotplug() const { return m_notifier != nullptr; }

  private:
    void onEvents();

    int m_inotify = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_listener;
};
