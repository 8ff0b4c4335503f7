/*
 * Runs the capture stream of an opened node: format negotiation, the buffer cycle and the thread
 * that makes frames. A buffer goes from the caller to the queued list, is filled by the producer
 * and moved to the done list, and a dequeue gives it back. The node's eventfd polls readable while
 * done frames wait, and its condition variable wakes blocked dequeues and the producer. The
 * simulator lock guards this state and is released for rendering, waiting and joining. The order
 * is format, then buffers, then streaming, as buffers take their size from the format.
 */
#include "sim/v4l2/node_stream.h"

#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "sim/v4l2/scene_video.h"

namespace vandrel::v4l2sim::detail {
namespace {

// With at most 32 buffers the largest offset is 31 * 16777216 = 520093696, which fits the 32-bit
// offset field of v4l2_buffer.
constexpr uint32_t kMaxBuffers = 32;
// Mapping offsets of buffer i are i times this.
constexpr int64_t kOffsetStep = int64_t{1} << 24;

struct Offered {
    uint32_t fourcc;
    bool emulated;  // made by libv4l2's conversion
    const char* description;
};

uint32_t FourccOf(Pixels pixels) {
    return pixels == Pixels::kMjpeg ? V4L2_PIX_FMT_MJPEG : V4L2_PIX_FMT_YUYV;
}

// The position in this list is the index that EnumFormat answers to. The two converted formats are
// added for any camera, so the list is never empty and SetFormat can fall back on its first entry.
std::vector<Offered> OfferedFormats(const SimCamera& camera) {
    std::vector<Offered> out;
    for (Pixels p : {Pixels::kMjpeg, Pixels::kYuyv}) {
        const auto& formats = FormatsOf(camera);
        if (std::any_of(formats.begin(), formats.end(),
                        [p](const SimFormat& f) { return f.pixels == p; }))
            out.push_back({FourccOf(p), false, p == Pixels::kMjpeg ? "Motion-JPEG" : "YUYV 4:2:2"});
    }
    out.push_back({V4L2_PIX_FMT_RGB24, true, "RGB3"});
    out.push_back({V4L2_PIX_FMT_BGR24, true, "BGR3"});
    return out;
}

bool Offers(const SimCamera& camera, uint32_t fourcc) {
    for (const Offered& o : OfferedFormats(camera))
        if (o.fourcc == fourcc) return true;
    return false;
}

bool HasNative(const SimCamera& camera, Pixels pixels, uint32_t width, uint32_t height) {
    for (const SimFormat& f : FormatsOf(camera))
        if (f.pixels == pixels && f.width == width && f.height == height) return true;
    return false;
}

// The sizes of a pixel format, in the camera's order; converted formats
// have every size the camera gives.
std::vector<std::pair<uint32_t, uint32_t>> SizesOf(const SimCamera& camera, uint32_t fourcc) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    const bool converted = fourcc == V4L2_PIX_FMT_RGB24 || fourcc == V4L2_PIX_FMT_BGR24;
    for (const SimFormat& f : FormatsOf(camera)) {
        const std::pair<uint32_t, uint32_t> size{f.width, f.height};
        if ((converted || FourccOf(f.pixels) == fourcc) &&
            std::find(out.begin(), out.end(), size) == out.end())
            out.push_back(size);
    }
    return out;
}

// sizeImage becomes the size of the buffers made later. For 640 by 480, YUYV has 1280 bytes a line
// and 614400 in all, RGB24 has 1920 and 921600; MJPEG has no fixed line length, hence 0.
NodeFormat Complete(uint32_t fourcc, uint32_t width, uint32_t height) {
    NodeFormat f;
    f.pixelFormat = fourcc;
    f.width = width;
    f.height = height;
    switch (fourcc) {
        case V4L2_PIX_FMT_MJPEG:
            f.bytesPerLine = 0;
            f.sizeImage = width * height * 2;  // the camera's largest frame
            break;
        case V4L2_PIX_FMT_YUYV:
            f.bytesPerLine = width * 2;
            f.sizeImage = f.bytesPerLine * height;
            break;
        default:
            f.bytesPerLine = width * 3;
            f.sizeImage = f.bytesPerLine * height;
            break;
    }
    return f;
}

// One read returns the whole count and resets it to zero, so the descriptor stops polling readable
// however many frames were signalled.
void Drain(int fd) {
    eventfd_t value;
    eventfd_read(fd, &value);
}

// Frame `n` of the camera in the node's format, into `out`.
void RenderFrame(SceneVideo& video, uint32_t n, const NodeFormat& f, double exposure,
                 const SimCamera& camera, bool yuyvSource, std::vector<uint8_t>& out) {
    const std::vector<uint8_t>& rgb = video.Rgb(n, f.width, f.height, exposure, *camera.core);
    switch (f.pixelFormat) {
        case V4L2_PIX_FMT_MJPEG:
            out = EncodeJpeg(rgb.data(), f.width, f.height, camera.spec.huffmanTables);
            return;
        case V4L2_PIX_FMT_YUYV:
            out.resize(size_t{f.width} * f.height * 2);
            RgbToYuyv(rgb.data(), f.width, f.height, out.data());
            return;
        default: {
            // libv4l2 converts from the camera's YUYV where it gives one.
            const bool bgr = f.pixelFormat == V4L2_PIX_FMT_BGR24;
            out.resize(rgb.size());
            // The detour through YUYV makes neighbouring pixels share their colour, so the output
            // carries that loss.
            if (yuyvSource) {
                std::vector<uint8_t> yuyv(size_t{f.width} * f.height * 2);
                RgbToYuyv(rgb.data(), f.width, f.height, yuyv.data());
                YuyvToRgb(yuyv.data(), f.width, f.height, out.data(), bgr);
                return;
            }
            std::memcpy(out.data(), rgb.data(), rgb.size());
            if (bgr)
                for (size_t i = 0; i + 2 < out.size(); i += 3) std::swap(out[i], out[i + 2]);
            return;
        }
    }
}

void Produce(std::shared_ptr<OpenNode> node) {
    SceneVideo video;
    std::vector<uint8_t> frame;
    SimCamera& camera = *node->camera;
    const double fps = camera.spec.framesPerSecond > 0 ? camera.spec.framesPerSecond : 30;
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / fps));
    auto next = std::chrono::steady_clock::now();
    uint32_t n = 0;
    Lock lock(State().mutex);
    while (node->streaming && camera.plugged) {
        // Taken under the lock, because rendering runs without it so that other calls are not held
        // up for a whole frame.
        const NodeFormat f = node->format;
        const double exposure = LightExposureLocked(camera);
        const bool yuyvSource = HasNative(camera, Pixels::kYuyv, f.width, f.height);
        lock.unlock();
        RenderFrame(video, n, f, exposure, camera, yuyvSource, frame);
        lock.lock();
        // The stream may have been stopped or the camera unplugged during rendering; this frame
        // must then not be delivered.
        if (!node->streaming || !camera.plugged) break;
        if (!node->queued.empty()) {  // else the frame is dropped, as the driver drops it
            const uint32_t index = node->queued.front();
            node->queued.pop_front();
            Buffer& b = *node->buffers[index];
            const size_t bytes = std::min(frame.size(), b.length);
            std::memcpy(b.memory, frame.data(), bytes);
            b.bytesUsed = static_cast<uint32_t>(bytes);
            b.sequence = n;
            b.state = Buffer::kDone;
            node->done.push_back(index);
            ++node->framesDelivered;
            eventfd_write(node->fd, 1);
            node->wake.notify_all();
        }
        // Counts dropped frames too, so the caller sees a gap in the sequence: with no buffer
        // queued for frame 5, 4 is followed by 6.
        ++n;
        next += interval;
        const auto now = std::chrono::steady_clock::now();
        // After a delay the schedule restarts from now instead of catching up: 100 ms late at 30
        // frames a second yields one frame at once, not three.
        if (next < now) next = now;
        node->wake.wait_until(lock, next, [&] { return !node->streaming || !camera.plugged; });
    }
}

// Whether another descriptor of the camera holds its stream's buffers.
bool OwnedElsewhere(const OpenNode& node) {
    for (const auto& [fd, other] : State().fds)
        if (other.get() != &node && other->camera == node.camera && !other->buffers.empty())
            return true;
    return false;
}

}  // namespace

// Rounds up to whole pages, the unit mmap works in: with 4096-byte pages, 614400 stays and 614401
// becomes 618496. A failed mapping leaves memory null, which RequestBuffers turns into ENOMEM.
Buffer::Buffer(size_t bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    length = (bytes + page - 1) / page * page;
    memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        memory = nullptr;
        length = 0;
    }
}

// Runs when the last share goes, be it the node's list or the table of mappings, so memory the
// program still has mapped stays valid.
Buffer::~Buffer() {
    if (memory) munmap(memory, length);
}

NodeFormat FirstFormat(const SimCamera& camera) {
    const SimFormat& f = FormatsOf(camera).front();
    return Complete(FourccOf(f.pixels), f.width, f.height);
}

int EnumFormat(const SimCamera& camera, v4l2_fmtdesc& desc) {
    if (desc.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
    const std::vector<Offered> offered = OfferedFormats(camera);
    if (desc.index >= offered.size()) return EINVAL;
    const Offered& o = offered[desc.index];
    const uint32_t index = desc.index;
    std::memset(&desc, 0, sizeof desc);
    desc.index = index;
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    desc.pixelformat = o.fourcc;
    desc.flags = (o.emulated ? V4L2_FMT_FLAG_EMULATED : 0) |
                 (o.fourcc == V4L2_PIX_FMT_MJPEG ? V4L2_FMT_FLAG_COMPRESSED : 0);
    std::strncpy(reinterpret_cast<char*>(desc.description), o.description,
                 sizeof desc.description - 1);
    return 0;
}

int EnumFrameSizes(const SimCamera& camera, v4l2_frmsizeenum& size) {
    if (!Offers(camera, size.pixel_format)) return EINVAL;
    const auto sizes = SizesOf(camera, size.pixel_format);
    if (size.index >= sizes.size()) return EINVAL;
    size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    size.discrete.width = sizes[size.index].first;
    size.discrete.height = sizes[size.index].second;
    return 0;
}

void GetFormat(const OpenNode& node, v4l2_format& format) {
    const NodeFormat& f = node.format;
    std::memset(&format.fmt, 0, sizeof format.fmt);
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = f.width;
    format.fmt.pix.height = f.height;
    format.fmt.pix.pixelformat = f.pixelFormat;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    format.fmt.pix.bytesperline = f.bytesPerLine;
    format.fmt.pix.sizeimage = f.sizeImage;
    format.fmt.pix.colorspace = V4L2_COLORSPACE_SRGB;
}

// Bends the request to what the camera has instead of refusing it, and reports the result in
// format. With set false nothing on the node changes.
int SetFormat(OpenNode& node, v4l2_format& format, bool set) {
    if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
    const SimCamera& camera = *node.camera;
    uint32_t fourcc = format.fmt.pix.pixelformat;
    if (!Offers(camera, fourcc)) fourcc = OfferedFormats(camera).front().fourcc;
    // The nearest size the format has.
    const auto sizes = SizesOf(camera, fourcc);
    auto best = sizes.front();
    // -1 marks that no size was compared yet; on a tie the earlier size stays. Asked for 800 by
    // 600, 640 by 480 is 280 away and 1280 by 720 is 600 away, so 640 by 480 wins.
    long bestDistance = -1;
    for (const auto& s : sizes) {
        const long d = std::labs(long(s.first) - long(format.fmt.pix.width)) +
                       std::labs(long(s.second) - long(format.fmt.pix.height));
        if (bestDistance < 0 || d < bestDistance) best = s, bestDistance = d;
    }
    const NodeFormat chosen = Complete(fourcc, best.first, best.second);
    if (set) {
        // Existing buffers were sized for the current format, so it is frozen until they are
        // released. Trying a format is still allowed.
        if (!node.buffers.empty() || OwnedElsewhere(node)) return EBUSY;
        node.format = chosen;
    }
    OpenNode shown;
    shown.format = chosen;
    GetFormat(shown, format);
    return 0;
}

int RequestBuffers(OpenNode& node, v4l2_requestbuffers& request) {
    if (request.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || request.memory != V4L2_MEMORY_MMAP)
        return EINVAL;
    if (node.streaming) return EBUSY;
    if (request.count == 0) {
        node.buffers.clear();  // mapped ones live on until unmapped
        node.queued.clear();
        node.done.clear();
        return 0;
    }
    // Checked only after the release above, so that a gone camera's buffers can still be freed.
    if (!node.camera->plugged) return ENODEV;
    if (OwnedElsewhere(node)) return EBUSY;
    node.buffers.clear();
    request.count = std::min(request.count, kMaxBuffers);
    for (uint32_t i = 0; i < request.count; ++i) {
        auto b = std::make_shared<Buffer>(node.format.sizeImage);
        if (!b->memory) return ENOMEM;
        node.buffers.push_back(std::move(b));
    }
    return 0;
}

int QueryBuffer(OpenNode& node, v4l2_buffer& buffer) {
    if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.index >= node.buffers.size())
        return EINVAL;
    const Buffer& b = *node.buffers[buffer.index];
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.length = static_cast<uint32_t>(b.length);
    // A key for v4l2_mmap, not a real position: buffer 2 gets 33554432, and BufferAt divides it
    // back.
    buffer.m.offset = static_cast<uint32_t>(buffer.index * kOffsetStep);
    buffer.bytesused = b.bytesUsed;
    buffer.flags = V4L2_BUF_FLAG_MAPPED | (b.state == Buffer::kQueued ? V4L2_BUF_FLAG_QUEUED : 0) |
                   (b.state == Buffer::kDone ? V4L2_BUF_FLAG_DONE : 0);
    return 0;
}

int QueueBuffer(OpenNode& node, v4l2_buffer& buffer) {
    if (!node.camera->plugged) return ENODEV;
    if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.memory != V4L2_MEMORY_MMAP ||
        buffer.index >= node.buffers.size())
        return EINVAL;
    Buffer& b = *node.buffers[buffer.index];
    // A buffer already queued or still waiting to be dequeued is refused, as queuing it again
    // would list its index twice.
    if (b.state != Buffer::kUser) return EINVAL;
    b.state = Buffer::kQueued;
    node.queued.push_back(buffer.index);
    buffer.flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_QUEUED;
    return 0;
}

int DequeueBuffer(OpenNode& node, v4l2_buffer& buffer, Lock& lock) {
    if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
    // Each wake runs all the checks again, since a finished frame, a stop and unplugging share one
    // condition. Unplugging comes first, so frames still on the done list are not handed out
    // afterwards.
    for (;;) {
        if (!node.camera->plugged) return ENODEV;
        if (!node.streaming) return EINVAL;
        if (!node.done.empty()) break;
        if (node.nonBlocking) return EAGAIN;
        node.wake.wait(lock);
    }
    const uint32_t index = node.done.front();
    node.done.pop_front();
    // Emptied only with the last frame, so poll keeps reporting while others wait.
    if (node.done.empty()) Drain(node.fd);
    Buffer& b = *node.buffers[index];
    b.state = Buffer::kUser;
    buffer.index = index;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.bytesused = b.bytesUsed;
    buffer.length = static_cast<uint32_t>(b.length);
    buffer.sequence = b.sequence;
    buffer.field = V4L2_FIELD_NONE;
    buffer.flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_DONE;
    return 0;
}

int StreamOn(const std::shared_ptr<OpenNode>& node) {
    if (!node->camera->plugged) return ENODEV;
    if (node->buffers.empty()) return EINVAL;
    if (node->streaming) return 0;
    // Set before the thread starts, since Produce leaves its loop at once when it is false.
    node->streaming = true;
    node->producer = std::thread(Produce, node);
    return 0;
}

void StreamOff(OpenNode& node, Lock& lock) {
    node.streaming = false;
    node.wake.notify_all();
    if (node.producer.joinable()) {
        // Moved out under the lock so that a second call cannot join the same thread. The lock
        // must go before the join, as the producer needs it to see the cleared flag and finish.
        std::thread producer = std::move(node.producer);
        lock.unlock();
        producer.join();
        lock.lock();
    }
    for (const auto& b : node.buffers) b->state = Buffer::kUser;
    node.queued.clear();
    node.done.clear();
    // After unplugging the counter is left alone, so poll keeps waking the program and its next
    // dequeue tells it ENODEV.
    if (node.camera->plugged) Drain(node.fd);
}

std::shared_ptr<Buffer> BufferAt(const OpenNode& node, int64_t offset) {
    // Undoes QueryBuffer's offsets: 33554432 gives index 2, while 33554433 lies between steps and
    // gives null.
    if (offset < 0 || offset % kOffsetStep != 0) return nullptr;
    const auto index = static_cast<size_t>(offset / kOffsetStep);
    return index < node.buffers.size() ? node.buffers[index] : nullptr;
}

// Wakes pollers through the descriptor and blocked dequeues through the condition. The camera's
// plugged flag must be false beforehand, or DequeueBuffer finds nothing changed and waits again.
void NotifyGone(OpenNode& node) {
    eventfd_write(node.fd, 1);
    node.wake.notify_all();
}

}  // namespace vandrel::v4l2sim::detail
