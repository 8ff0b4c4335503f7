// The calls of libv4l2 that the simulated device answers: its nodes open as
// descriptors of their own (eventfds, so that poll sees a waiting frame),
// and every request on them is the simulator's. Descriptors and mappings
// that are not the simulator's go to the system as libv4l2 passes them on.
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "sim/v4l2/control_map.h"
#include "sim/v4l2/device_tree.h"
#include "sim/v4l2/node_stream.h"

namespace vandrel::v4l2sim::detail {
namespace {

constexpr const char* kDriver = "uvcvideo";

// Turns an errno into the -1 result of the calls that return an int; Map sets errno itself, as it
// must return MAP_FAILED.
int Fail(int error) {
    errno = error;
    return -1;
}

// Null means the descriptor is not the simulator's. The caller must hold the state lock; the
// returned share keeps the node alive even after Close has taken it out of the table.
std::shared_ptr<OpenNode> NodeOf(int fd) {
    const auto found = State().fds.find(fd);
    return found == State().fds.end() ? nullptr : found->second;
}

void QueryCapability(const OpenNode& node, v4l2_capability& caps) {
    // Clearing first and copying at most one byte less than each field keeps the strings
    // terminated, however long the product name is.
    std::memset(&caps, 0, sizeof caps);
    const SimCamera& camera = *node.camera;
    std::strncpy(reinterpret_cast<char*>(caps.driver), kDriver, sizeof caps.driver - 1);
    std::strncpy(reinterpret_cast<char*>(caps.card), camera.spec.product.c_str(),
                 sizeof caps.card - 1);
    const std::string bus = "usb-vandrel-sim-1-" + std::to_string(camera.number);
    std::strncpy(reinterpret_cast<char*>(caps.bus_info), bus.c_str(), sizeof caps.bus_info - 1);
    caps.version = 0x060100;
    // capabilities speaks for the whole device and lists both kinds of node, device_caps only for
    // the opened one: node 0 captures video, the others carry metadata.
    caps.capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING |
                        V4L2_CAP_EXT_PIX_FORMAT | V4L2_CAP_DEVICE_CAPS;
    caps.device_caps = (node.node == 0 ? V4L2_CAP_VIDEO_CAPTURE : V4L2_CAP_META_CAPTURE) |
                       V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
}

// A request on a capture node; 0 or an errno.
int CaptureRequest(const std::shared_ptr<OpenNode>& node, unsigned long request, void* arg,
                   Lock& lock) {
    SimCamera& camera = *node->camera;
    switch (request) {
        case VIDIOC_ENUM_FMT:
            return EnumFormat(camera, *static_cast<v4l2_fmtdesc*>(arg));
        case VIDIOC_ENUM_FRAMESIZES:
            return EnumFrameSizes(camera, *static_cast<v4l2_frmsizeenum*>(arg));
        // The type is checked here because GetFormat returns nothing and overwrites it.
        case VIDIOC_G_FMT: {
            auto& f = *static_cast<v4l2_format*>(arg);
            if (f.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
            GetFormat(*node, f);
            return 0;
        }
        case VIDIOC_S_FMT:
            return SetFormat(*node, *static_cast<v4l2_format*>(arg), true);
        case VIDIOC_TRY_FMT:
            return SetFormat(*node, *static_cast<v4l2_format*>(arg), false);
        case VIDIOC_REQBUFS:
            return RequestBuffers(*node, *static_cast<v4l2_requestbuffers*>(arg));
        case VIDIOC_QUERYBUF:
            return QueryBuffer(*node, *static_cast<v4l2_buffer*>(arg));
        case VIDIOC_QBUF:
            return QueueBuffer(*node, *static_cast<v4l2_buffer*>(arg));
        case VIDIOC_DQBUF:
            // The lock goes along because this call can wait for a frame and must let go of it
            // meanwhile.
            return DequeueBuffer(*node, *static_cast<v4l2_buffer*>(arg), lock);
        case VIDIOC_STREAMON:
            if (*static_cast<int*>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
            return StreamOn(node);
        case VIDIOC_STREAMOFF:
            if (*static_cast<int*>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
            StreamOff(*node, lock);
            // The stream is taken down in either case; with the camera unplugged the caller still
            // gets ENODEV.
            return camera.plugged ? 0 : ENODEV;
        case VIDIOC_QUERYCTRL:
            return QueryControl(camera, *static_cast<v4l2_queryctrl*>(arg));
        case VIDIOC_G_CTRL:
            return GetControl(camera, *static_cast<v4l2_control*>(arg));
        case VIDIOC_S_CTRL:
            return SetControl(camera, *static_cast<v4l2_control*>(arg));
        case UVCIOC_CTRL_QUERY:
            return RawQuery(camera, *static_cast<uvc_xu_control_query*>(arg));
        default:
            return ENOTTY;
    }
}

// Routes one ioctl. The lock is dropped before a foreign request goes to the system, which may
// block. VIDIOC_QUERYCAP is answered ahead of the plugged and node checks, so it works on metadata
// nodes and after unplugging.
int Request(int fd, unsigned long request, void* arg) {
    Lock lock(State().mutex);
    const std::shared_ptr<OpenNode> node = NodeOf(fd);
    if (!node) {
        lock.unlock();
        return ::ioctl(fd, request, arg);
    }
    if (!arg) return Fail(EFAULT);
    if (request == VIDIOC_QUERYCAP) {
        QueryCapability(*node, *static_cast<v4l2_capability*>(arg));
        return 0;
    }
    // A gone camera still lets its stream be taken down.
    if (!node->camera->plugged && request != VIDIOC_STREAMOFF && request != VIDIOC_REQBUFS)
        return Fail(ENODEV);
    if (node->node != 0) return Fail(ENOTTY);  // the metadata node streams nothing here
    const int error = CaptureRequest(node, request, arg, lock);
    return error ? Fail(error) : 0;
}

int Open(const char* file, int flags) {
    Lock lock(State().mutex);
    for (const auto& camera : State().cameras) {
        if (!camera->plugged) continue;
        for (size_t i = 0; i < camera->videoNumbers.size(); ++i) {
            // A plain text comparison: another spelling of the same path, say with a doubled
            // slash, is not found.
            if (NodePath(State().root, camera->videoNumbers[i]) != file) continue;
            auto node = std::make_shared<OpenNode>();
            // The eventfd's own non-blocking flag lets Drain read an empty counter without
            // hanging; the caller's O_NONBLOCK is kept on the node, where DequeueBuffer looks at
            // it.
            node->fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            if (node->fd < 0) return -1;
            node->camera = camera;
            node->node = static_cast<int>(i);
            node->nonBlocking = (flags & O_NONBLOCK) != 0;
            node->format = FirstFormat(*camera);
            State().fds[node->fd] = node;
            return node->fd;
        }
    }
    return Fail(ENOENT);
}

int Close(int fd) {
    Lock lock(State().mutex);
    const std::shared_ptr<OpenNode> node = NodeOf(fd);
    if (!node) {
        lock.unlock();
        return ::close(fd);
    }
    // Out of the table first, as StreamOff may release the lock while it joins the producer, and
    // no new call should find the node then. The descriptor is closed last, so its number cannot
    // be reused while the producer may still write to it.
    State().fds.erase(fd);
    StreamOff(*node, lock);
    node->buffers.clear();
    lock.unlock();
    return ::close(fd);
}

void* Map(size_t length, int fd, int64_t offset) {
    Lock lock(State().mutex);
    const std::shared_ptr<OpenNode> node = NodeOf(fd);
    const std::shared_ptr<Buffer> buffer = node ? BufferAt(*node, offset) : nullptr;
    if (!buffer || length > buffer->length) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    // Mapping hands out the buffer's one block of memory and counts the handouts. The share kept
    // here holds the memory after the node drops its buffers: mapped twice, it takes two unmaps to
    // let go.
    auto& mapping = State().mappings[buffer->memory];
    mapping.first = buffer;
    ++mapping.second;
    return buffer->memory;
}

// Finds a mapping by its exact start address; length matters only for memory passed on to the
// system.
int Unmap(void* start, size_t length) {
    Lock lock(State().mutex);
    const auto found = State().mappings.find(start);
    if (found == State().mappings.end()) {
        lock.unlock();
        return ::munmap(start, length);
    }
    if (--found->second.second == 0) State().mappings.erase(found);
    return 0;
}

}  // namespace
}  // namespace vandrel::v4l2sim::detail

namespace sim = vandrel::v4l2sim::detail;

// libv4l2's own calls, exported beside the test interface.
#pragma GCC visibility push(default)
extern "C" {

FILE* v4l2_log_file = nullptr;

int v4l2_open(const char* file, int oflag, ...) {
    return file ? sim::Open(file, oflag) : sim::Fail(EFAULT);
}

int v4l2_close(int fd) {
    return sim::Close(fd);
}

// The third argument is fetched as a pointer whatever the request, so the caller must pass one.
int v4l2_ioctl(int fd, unsigned long int request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    return sim::Request(fd, request, arg);
}

// The address, protection and flags have no effect, since the memory was already mapped readable
// and writable when its Buffer was made.
void* v4l2_mmap(void* start, size_t length, int prot, int flags, int fd, int64_t offset) {
    (void)start, (void)prot, (void)flags;
    return sim::Map(length, fd, offset);
}

int v4l2_munmap(void* start, size_t length) {
    return sim::Unmap(start, length);
}

// The rest of libv4l2's calls: not offered by the simulated device.
int v4l2_dup(int) {
    return sim::Fail(EINVAL);
}
int v4l2_fd_open(int, int) {
    return sim::Fail(EINVAL);
}
// Frames travel through mapped buffers; QueryCapability announces streaming and no read/write
// capability.
ssize_t v4l2_read(int, void*, size_t) {
    return sim::Fail(EINVAL);
}
ssize_t v4l2_write(int, const void*, size_t) {
    return sim::Fail(EINVAL);
}
// Controls are reached through v4l2_ioctl with VIDIOC_S_CTRL and VIDIOC_G_CTRL.
int v4l2_set_control(int, int, int) {
    return sim::Fail(EINVAL);
}
int v4l2_get_control(int, int) {
    return sim::Fail(EINVAL);
}

}  // extern "C"
#pragma GCC visibility pop
