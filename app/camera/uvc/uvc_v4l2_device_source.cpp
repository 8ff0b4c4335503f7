/*
 * Lists the cameras on request and reports hot plug through inotify. A socket notifier on the
 * inotify descriptor calls onEvents, which empties the queue and calls the listener at most once;
 * the listener gets no details and can call list for the new state.
 */
#include "camera/uvc/uvc_v4l2_device_source.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "camera/uvc/uvc_v4l2_nodes.h"

namespace {

// Nodes appear, go, and get their owner and mode once the system's rules ran.
constexpr uint32_t kNodeEvents = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;

// The length is zero for events without a file name, and the name may be read only when there is
// one.
bool isVideoNode(const inotify_event& event) {
    return event.len > 0 && std::strncmp(event.name, "video", 5) == 0;
}

}  // namespace

// If either inotify step fails, no notifier is made: list still works, but no change is reported.
UvcV4l2DeviceSource::UvcV4l2DeviceSource() {
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) return;
    if (inotify_add_watch(m_inotify, v4l2DeviceFolder().c_str(), kNodeEvents) < 0) {
        ::close(m_inotify);
        m_inotify = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_inotify, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { onEvents(); });
}

UvcV4l2DeviceSource::~UvcV4l2DeviceSource() {
    // The notifier goes first, because it must not watch a descriptor that is already closed.
    m_notifier.reset();
    if (m_inotify >= 0) ::close(m_inotify);
}

std::vector<UvcUsbDevice> UvcV4l2DeviceSource::list() {
    std::vector<UvcUsbDevice> out;
    for (const V4l2Camera& camera : listV4l2Cameras())
        out.push_back({camera.vendorId, camera.productId, camera.product});
    return out;
}

void UvcV4l2DeviceSource::setChangeListener(std::function<void()> listener) {
    m_listener = std::move(listener);
}

void UvcV4l2DeviceSource::onEvents() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        // Reads until the non-blocking descriptor has nothing left, so that a burst ends in one
        // notification.
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // An overflow means events were lost, possibly ones about video nodes, so it counts as
            // a change.
            changed = changed || isVideoNode(*event) || (event->mask & IN_Q_OVERFLOW);
            // Records vary in size: the name's length, padding included, follows the fixed part.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (changed && m_listener) m_listener();
}
