#pragma once
// Internal state of the simulated V4L2 device: the cameras, the open
// descriptors with their buffers, and the memory the program mapped. All of
// it is guarded by the one simulator mutex (State().mutex); a stream's
// producer renders its frames without it.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/usb/camera_core.h"
#include "sim/v4l2/v4l2sim.h"

namespace vandrel::v4l2sim::detail {

struct SimCamera {
    uint32_t number = 0;  // its USB port on the simulated bus
    CameraSpec spec;
    std::shared_ptr<usbsim::UvcProfile> profile;
    std::unique_ptr<usbsim::CameraCore> core;  // the camera's side of its class requests
    std::vector<int> videoNumbers;             // N of /dev/videoN: capture, metadata
    bool plugged = true;
    std::vector<ControlWrite> controlWrites;
    std::vector<RawQuery> rawQueries;
    bool journalling = true;
};

// One buffer of a stream, mapped by the program; it lives while the stream
// or a mapping holds it.
struct Buffer {
    explicit Buffer(size_t length);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    void* memory = nullptr;
    size_t length = 0;
    uint32_t bytesUsed = 0;
    uint32_t sequence = 0;
    enum State { kUser, kQueued, kDone } state = kUser;
};

// The format of an open capture node.
struct NodeFormat {
    uint32_t pixelFormat = 0;  // V4L2 fourcc as set
    uint32_t width = 0, height = 0;
    uint32_t bytesPerLine = 0;
    uint32_t sizeImage = 0;
};

// One open descriptor of a node.
struct OpenNode {
    int fd = -1;  // an eventfd: readable while a frame waits or the camera is gone
    std::shared_ptr<SimCamera> camera;
    int node = 0;  // 0 capture, 1 metadata
    bool nonBlocking = false;
    NodeFormat format;
    std::vector<std::shared_ptr<Buffer>> buffers;
    std::deque<uint32_t> queued, done;
    bool streaming = false;
    std::thread producer;
    std::condition_variable wake;
    uint64_t framesDelivered = 0;
};

struct SimState {
    std::mutex mutex;
    std::vector<std::shared_ptr<SimCamera>> cameras;
    std::map<int, std::shared_ptr<OpenNode>> fds;
    // The program's mappings of each buffer, and how often it mapped it.
    std::map<void*, std::pair<std::shared_ptr<Buffer>, int>> mappings;
    uint32_t nextNumber = 1;
    std::string root;
};

// Made on first use and never destroyed: producers may outlive main.
SimState& State();

// The current exposure that lights `camera`'s picture (microseconds at gain 1).
double LightExposureLocked(SimCamera& camera);
// The formats of `camera` (its own, or the default list).
const std::vector<SimFormat>& FormatsOf(const SimCamera& camera);

}  // namespace vandrel::v4l2sim::detail
