/*
 * Runs one capture session at a time on an open V4L2 node. start() settles the format, maps and
 * queues the buffers, turns streaming on and launches the worker; run() then lends each filled
 * buffer to the handler and queues it back. The streamed layout and the buffer list carry no lock,
 * because they change only while no worker runs. That is why every way out, whether a stop, a lost
 * camera or a restart, passes through finish(), which joins first and releases afterwards.
 */
#include "camera/uvc/uvc_v4l2_stream.h"

#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A request only: the driver may grant another number, and mapBuffers() goes by the count it
// writes back.
constexpr uint32_t kBufferCount = 4;
// A worker with no frame for this long looks at its stop flag again.
constexpr int kPollMs = 1000;

bool isJpeg(uint32_t pixelFormat) {
    return pixelFormat == V4L2_PIX_FMT_MJPEG || pixelFormat == V4L2_PIX_FMT_JPEG;
}

// Type and memory must match what VIDIOC_REQBUFS was given, or the driver rejects the buffer. The
// value-initialisation zeroes the remaining fields.
v4l2_buffer mmapBuffer(uint32_t index) {
    v4l2_buffer b{};
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    b.index = index;
    return b;
}

}  // namespace

// The wake-up is non-blocking so that start() can drain it even when no signal is pending. If
// eventfd() fails, m_wake is -1 and start() refuses to run.
UvcV4l2Device::UvcV4l2Device(V4l2Node node, std::vector<UvcFormat> formats,
                             std::vector<uint32_t> pixelFormats, int active)
    : m_node(std::move(node)),
      m_formats(std::move(formats)),
      m_pixelFormats(std::move(pixelFormats)),
      m_active(active),
      m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

UvcV4l2Device::~UvcV4l2Device() {
    stop();
    finish();
    // Closed only after the join, since the worker polls this descriptor.
    if (m_wake >= 0) ::close(m_wake);
}

int UvcV4l2Device::activeFormat() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_active;
}

void UvcV4l2Device::setActiveFormat(int index) {
    // An index outside the list is ignored: with three formats only 0 to 2 pass. A running stream
    // keeps its format, because the index is read again only by the next start().
    if (index < 0 || index >= static_cast<int>(m_formats.size())) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_active = index;
}

void UvcV4l2Device::setFrameHandler(FrameHandler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

bool UvcV4l2Device::setFormat(int index) {
    const UvcFormat& wanted = m_formats[index];
    const uint32_t native = m_pixelFormats[index];
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = static_cast<uint32_t>(wanted.width);
    f.fmt.pix.height = static_cast<uint32_t>(wanted.height);
    // Anything but Motion-JPEG reaches us as packed RGB, converted by libv4l2.
    f.fmt.pix.pixelformat = isJpeg(native) ? native : V4L2_PIX_FMT_RGB24;
    f.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver may adjust the size and layout and writes back what it chose, so everything below
    // reads f rather than the wanted format.
    if (!m_node.ioctl(VIDIOC_S_FMT, &f)) return false;
    const uint32_t got = f.fmt.pix.pixelformat;
    Streamed s;
    s.width = static_cast<int>(f.fmt.pix.width);
    s.height = static_cast<int>(f.fmt.pix.height);
    s.bytesPerRow = static_cast<int>(f.fmt.pix.bytesperline);
    if (isJpeg(got)) {
        s.pixels = UvcPixels::Mjpeg;
    } else if (got == V4L2_PIX_FMT_RGB24 || got == V4L2_PIX_FMT_BGR24) {
        s.pixels = got == V4L2_PIX_FMT_RGB24 ? UvcPixels::Rgb24 : UvcPixels::Bgr24;
        // A row holds at least three bytes per pixel: at width 640, a reported 0 becomes 1920,
        // while a padded 2048 stays.
        if (s.bytesPerRow < 3 * s.width) s.bytesPerRow = 3 * s.width;
    } else {
        return false;  // neither the camera nor libv4l2 gives a layout we take
    }
    m_streamed = s;
    return true;
}

bool UvcV4l2Device::mapBuffers() {
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (!m_node.ioctl(VIDIOC_REQBUFS, &request) || request.count == 0) return false;
    for (uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer b = mmapBuffer(i);
        if (!m_node.ioctl(VIDIOC_QUERYBUF, &b)) return false;
        void* start = v4l2_mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_node.fd(),
                                b.m.offset);
        if (start == MAP_FAILED) return false;
        // Recorded before it is queued, so that a failing VIDIOC_QBUF still leaves the mapping for
        // releaseBuffers(). The position in the list equals the buffer index, which run() relies
        // on.
        m_buffers.push_back({start, b.length});
        if (!m_node.ioctl(VIDIOC_QBUF, &b)) return false;
    }
    return true;
}

// Also cleans up after a start() that failed halfway, when only some buffers are mapped. Streaming
// ends first, then the mappings go, and the final request with count 0 lets the driver free its
// buffers.
void UvcV4l2Device::releaseBuffers() {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    m_node.ioctl(VIDIOC_STREAMOFF, &type);  // fails harmlessly when the camera is gone
    for (const Mapped& m : m_buffers) v4l2_munmap(m.start, m.length);
    m_buffers.clear();
    v4l2_requestbuffers none{};
    none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    none.memory = V4L2_MEMORY_MMAP;
    m_node.ioctl(VIDIOC_REQBUFS, &none);
}

bool UvcV4l2Device::start() {
    if (m_running.load()) return true;
    // A worker that ended by itself is still joinable, and assigning a new thread over it would
    // terminate the program.
    finish();
    if (!m_node || m_wake < 0) return false;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (!setFormat(activeFormat()) || !mapBuffers() || !m_node.ioctl(VIDIOC_STREAMON, &type)) {
        releaseBuffers();
        return false;
    }
    eventfd_t drained;
    eventfd_read(m_wake, &drained);  // an old stop signal must not end the new stream
    // Both flags are set before the thread exists; setting m_running later could overwrite the
    // false of a worker that ended at once.
    m_stop = false;
    m_running = true;
    m_worker = std::thread([this] { run(); });
    return true;
}

void UvcV4l2Device::stop() {
    if (!m_worker.joinable()) return;
    m_stop = true;
    // Wakes the poll right away instead of letting it run out its 1000 ms.
    eventfd_write(m_wake, 1);
    // From its own handler the worker ends after the handler returns.
    if (m_worker.get_id() == std::this_thread::get_id()) return;
    finish();
}

void UvcV4l2Device::finish() {
    if (!m_worker.joinable() || m_worker.get_id() == std::this_thread::get_id()) return;
    m_worker.join();
    releaseBuffers();
}

void UvcV4l2Device::run() {
    FrameHandler handler;  // set before the start; taken once
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_handler;
    }
    pollfd fds[2] = {{m_node.fd(), POLLIN, 0}, {m_wake, POLLIN, 0}};
    while (!m_stop.load()) {
        const int ready = ::poll(fds, 2, kPollMs);
        if (ready < 0 && errno == EINTR) continue;
        // The signal stays unread here; the next start() drains it.
        if (ready < 0 || (fds[1].revents & POLLIN)) break;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;  // the camera is gone
        if (!(fds[0].revents & POLLIN)) continue;
        v4l2_buffer b = mmapBuffer(0);
        if (!m_node.ioctl(VIDIOC_DQBUF, &b)) {
            if (errno == EAGAIN) continue;
            break;  // ENODEV: the camera is gone
        }
        // Empty or damaged frames skip the handler but are still queued again below, so the driver
        // does not run out of buffers.
        if (handler && b.index < m_buffers.size() && b.bytesused > 0 &&
            !(b.flags & V4L2_BUF_FLAG_ERROR)) {
            UvcFrame frame;
            // Points into the mapped buffer without a copy, so it holds only until the handler
            // returns and the buffer is queued again.
            frame.data = static_cast<const uint8_t*>(m_buffers[b.index].start);
            frame.width = m_streamed.width;
            frame.height = m_streamed.height;
            frame.bytesPerRow = m_streamed.bytesPerRow;
            frame.pixels = m_streamed.pixels;
            frame.bytes = b.bytesused;
            handler(frame);
        }
        if (!m_node.ioctl(VIDIOC_QBUF, &b)) break;
    }
    // The buffers stay mapped, since this thread cannot join itself; finish() releases them from
    // another thread.
    m_running = false;
}
