/*
 * Finds USB cameras by walking the video4linux class in sysfs and opens their nodes through
 * libv4l2. readNode accepts or rejects one entry, and listV4l2Cameras groups the accepted nodes by
 * USB device and puts nodes and cameras in a stable order. openCaptureNode then tries a camera's
 * nodes in that order and returns the first that can stream video. V4l2Node owns the descriptor
 * and closes it.
 */
#include "camera/uvc/uvc_v4l2_nodes.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;

namespace {

// Names the environment variable that puts another folder in place of "/", for sysfs and the
// device nodes alike.
constexpr const char* kRootVariable = "VANDREL_V4L2_ROOT";
constexpr const char* kVideoClassCode = "0e";

// Returns the first line without trailing blanks; a file that cannot be read gives an empty
// string, which parseNumber turns into -1.
std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// -1 when the text is not a number of that base.
long parseNumber(const std::string& text, int base) {
    if (text.empty()) return -1;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, base);
    // The whole text has to be used up: in base 16 "12ab" gives 4779, while "12xy" gives -1.
    return end && *end == '\0' && value >= 0 ? value : -1;
}

struct Node {
    long index;   // the kernel's index among the device's nodes
    long number;  // N of "videoN"
    std::string path;
};

// One video node of a video-class USB interface, with the USB device's
// identity in `camera` (its nodes not filled); false for any other node.
bool readNode(const fs::path& root, const fs::path& entry, V4l2Camera& camera, Node& node) {
    const std::string name = entry.filename().string();
    if (name.rfind("video", 0) != 0) return false;
    node.number = parseNumber(name.substr(5), 10);
    node.path = (root / "dev" / name).string();
    std::error_code ec;
    if (node.number < 0 || !fs::exists(node.path, ec)) return false;
    // Class entries are symbolic links. They are resolved to real paths because the parent folder
    // taken below has to be that of the device, not of the link.
    const fs::path nodeDir = fs::canonical(entry, ec);
    if (ec) return false;
    const fs::path interface = fs::canonical(nodeDir / "device", ec);
    if (ec || readText(interface / "bInterfaceClass") != kVideoClassCode) return false;
    // The USB device's folder is the parent of its interface's folder, and it holds the ids and
    // the product name.
    const fs::path usb = interface.parent_path();
    const long vendor = parseNumber(readText(usb / "idVendor"), 16);
    const long product = parseNumber(readText(usb / "idProduct"), 16);
    // Checked before the casts to 16 bits, which would silently cut a larger number.
    if (vendor < 0 || vendor > 0xFFFF || product < 0 || product > 0xFFFF) return false;
    camera.usbPath = usb.string();
    camera.vendorId = static_cast<uint16_t>(vendor);
    camera.productId = static_cast<uint16_t>(product);
    camera.product = readText(usb / "product");
    const long index = parseNumber(readText(nodeDir / "index"), 10);
    // Without a readable index the node counts as 0, and the node number then settles the order.
    node.index = index < 0 ? 0 : index;
    return true;
}

}  // namespace

std::string v4l2Root() {
    const char* root = std::getenv(kRootVariable);
    return root && *root ? std::string(root) : std::string("/");
}

std::string v4l2DeviceFolder() {
    return (fs::path(v4l2Root()) / "dev").string();
}

// Returns one entry per USB device, ordered by its lowest video number; within a camera the nodes
// go by index, then by number.
std::vector<V4l2Camera> listV4l2Cameras() {
    const fs::path root(v4l2Root());
    std::map<std::string, std::pair<V4l2Camera, std::vector<Node>>> byDevice;
    std::error_code ec;
    // Nodes come and go while this runs: a failing step ends the listing.
    for (auto it = fs::directory_iterator(root / "sys/class/video4linux", ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        V4l2Camera camera;
        Node node;
        if (!readNode(root, it->path(), camera, node)) continue;
        auto& entry = byDevice[camera.usbPath];
        // Later nodes of the same device overwrite the identity with equal data; the node paths
        // are filled in only after the walk, so none are lost.
        entry.first = std::move(camera);
        entry.second.push_back(std::move(node));
    }
    std::vector<std::pair<long, V4l2Camera>> ordered;
    for (auto& [usb, entry] : byDevice) {
        std::vector<Node>& list = entry.second;
        std::sort(list.begin(), list.end(), [](const Node& a, const Node& b) {
            return a.index != b.index ? a.index < b.index : a.number < b.number;
        });
        // Every group has at least one node, since it is created just before one is added. The
        // lowest number need not belong to the first node, so all are compared.
        long first = list.front().number;
        for (const Node& n : list) {
            entry.first.nodes.push_back(n.path);
            first = std::min(first, n.number);
        }
        ordered.emplace_back(first, std::move(entry.first));
    }
    // The map is sorted by path text, which says nothing about video numbers, hence this second
    // sort.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<V4l2Camera> out;
    for (auto& entry : ordered) out.push_back(std::move(entry.second));
    return out;
}

// Gives an empty vector when the file cannot be opened.
std::vector<uint8_t> readUsbDescriptors(const V4l2Camera& camera) {
    std::ifstream in(fs::path(camera.usbPath) / "descriptors", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

V4l2Node::~V4l2Node() {
    if (m_fd >= 0) v4l2_close(m_fd);
}

// Closes the descriptor held so far and leaves the other node at -1, so that each descriptor is
// closed once. Without the self check, assigning a node to itself would close it and lose it.
V4l2Node& V4l2Node::operator=(V4l2Node&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) v4l2_close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

// Repeats a call that a signal interrupted. On false errno holds the reason, EBADF for a node that
// is not open.
bool V4l2Node::ioctl(unsigned long request, void* argument) const {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    int result;
    do {
        result = v4l2_ioctl(m_fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result >= 0;
}

V4l2Node openCaptureNode(const V4l2Camera& camera) {
    for (const std::string& path : camera.nodes) {
        V4l2Node node(v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        // A node that fails a test is closed as it goes out of scope, and the next one is tried.
        if (!node) continue;
        v4l2_capability caps{};
        if (!node.ioctl(VIDIOC_QUERYCAP, &caps)) continue;
        // The general capabilities cover the whole device, so a metadata node would pass for a
        // capture node; device_caps, where given, describes this node alone.
        const uint32_t own =
            (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
        if ((own & V4L2_CAP_VIDEO_CAPTURE) && (own & V4L2_CAP_STREAMING)) return node;
    }
    return V4l2Node();
}
