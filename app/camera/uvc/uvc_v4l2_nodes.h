#pragma once
// The video-class cameras V4L2 shows: each camera's USB identity and its
// video nodes, read from sysfs (class video4linux), one entry per USB device
// however many nodes the kernel made for it; and one node opened through
// libv4l2. Paths start at VANDREL_V4L2_ROOT when it is set (a simulated
// device tree), else at "/".
#include <cstdint>
#include <string>
#include <vector>

struct V4l2Camera {
    std::string usbPath;  // the USB device's sysfs folder
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string product;             // the USB product string
    std::vector<std::string> nodes;  // device node paths, by the kernel's node index
};

// The folder standing for "/".
std::string v4l2Root();
// The folder of the device nodes, which arrivals and departures change.
std::string v4l2DeviceFolder();
// The cameras with a video-class interface whose nodes exist, ordered by
// their first node's number.
std::vector<V4l2Camera> listV4l2Cameras();
// The camera's USB descriptors (device, then configuration), as sysfs holds
// them; empty when they cannot be read.
std::vector<uint8_t> readUsbDescriptors(const V4l2Camera& camera);

// An open V4L2 node, closed with the object.
class V4l2Node {
  public:
    V4l2Node() = default;
    explicit V4l2Node(int fd) : m_fd(fd) {}
    ~V4l2Node();
    V4l2Node(V4l2Node&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    V4l2Node& operator=(V4l2Node&& other) noexcept;
    V4l2Node(const V4l2Node&) = delete;
    V4l2Node& operator=(const V4l2Node&) = delete;

    int fd() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // One request through libv4l2, again when a signal interrupts it; false
    // on failure, errno telling why.
    bool ioctl(unsigned long request, void* argument) const;

  private:
    int m_fd = -1;
};

// The camera's first node that captures video, opened non-blocking; an
// empty node when none opens.
V4l2Node openCaptureNode(const V4l2Camera& camera);
