/*
 * Builds and removes a folder tree on disk that looks like the sysfs and dev entries of USB
 * cameras. PrepareRoot picks or makes the root, then WriteCamera and RemoveCamera add and take
 * away a camera below it. Both derive the paths afresh from the camera's number and video numbers,
 * so these must not change in between. Errors of the calls that take an error_code are dropped,
 * and failed text writes are not reported either.
 */
#include "sim/v4l2/device_tree.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vandrel::v4l2sim::detail {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRootVariable = "VANDREL_V4L2_ROOT";
constexpr int kBus = 1;
constexpr int kVideoMajor = 81;

// Four lowercase digits with leading zeros, as sysfs prints USB ids: 0x1A becomes 001a.
std::string Hex4(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", v & 0xFFFF);
    return text;
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text << '\n';
}

std::string PortName(const SimCamera& camera) {
    return std::to_string(kBus) + "-" + std::to_string(camera.number);
}

fs::path UsbFolder(const fs::path& root, const SimCamera& camera) {
    return root / "sys/devices/vandrel-sim" / ("usb" + std::to_string(kBus)) / PortName(camera);
}

std::string InterfaceName(const SimCamera& camera) {
    return PortName(camera) + ":1.0";
}

// The device descriptor, then the configuration the camera's profile lays out.
std::vector<uint8_t> Descriptors(const SimCamera& camera) {
    const uint16_t v = camera.spec.vendorId, p = camera.spec.productId;
    // USB stores two-byte fields low byte first, so vendor 0x1234 becomes 34 12. The first byte is
    // the descriptor's own length of 18, which lets a parser step on to the configuration appended
    // below.
    std::vector<uint8_t> d = {18,         0x01,
                              0x00,       0x02,
                              0xEF,       0x02,
                              0x01,       64,
                              uint8_t(v), uint8_t(v >> 8),
                              uint8_t(p), uint8_t(p >> 8),
                              0x00,       0x01,
                              0,          2,
                              0,          1};
    const std::vector<uint8_t> config = camera.profile->ConfigurationDescriptor();
    d.insert(d.end(), config.begin(), config.end());
    return d;
}

}  // namespace

std::pair<std::string, bool> PrepareRoot() {
    const char* given = std::getenv(kRootVariable);
    std::string root;
    bool made = false;
    // An empty variable counts as unset.
    if (given && *given) {
        root = given;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vandrel-v4l2sim.XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
        // On failure the empty root tells the caller that there is none.
        if (!mkdtemp(pattern.data())) return {std::string(), false};
        root = pattern;
        made = true;
        // Later calls in this process, and child processes that inherit the environment, find the
        // same root through the variable.
        setenv(kRootVariable, root.c_str(), 1);
    }
    std::error_code ec;
    fs::create_directories(fs::path(root) / "dev", ec);
    fs::create_directories(fs::path(root) / "sys/class/video4linux", ec);
    return {root, made};
}

// Deletes whatever folder it is given, so the caller must go by PrepareRoot's flag to spare a root
// that the variable named.
void RemoveRoot(const std::string& root) {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
}

std::string NodePath(const std::string& root, int videoNumber) {
    return (fs::path(root) / "dev" / ("video" + std::to_string(videoNumber))).string();
}

void WriteCamera(const std::string& rootText, const SimCamera& camera) {
    const fs::path root(rootText);
    const fs::path usb = UsbFolder(root, camera);
    const fs::path interface = usb / InterfaceName(camera);
    std::error_code ec;
    fs::create_directories(interface, ec);
    WriteText(usb / "idVendor", Hex4(camera.spec.vendorId));
    WriteText(usb / "idProduct", Hex4(camera.spec.productId));
    WriteText(usb / "product", camera.spec.product);
    WriteText(usb / "busnum", std::to_string(kBus));
    WriteText(usb / "devnum", std::to_string(camera.number + 1));
    const std::vector<uint8_t> descriptors = Descriptors(camera);
    std::ofstream(usb / "descriptors", std::ios::binary)
        .write(reinterpret_cast<const char*>(descriptors.data()),
               static_cast<std::streamsize>(descriptors.size()));
    WriteText(interface / "bInterfaceClass", "0e");
    WriteText(interface / "bInterfaceSubClass", "01");
    WriteText(interface / "bInterfaceNumber", "00");
    for (size_t i = 0; i < camera.videoNumbers.size(); ++i) {
        const std::string name = "video" + std::to_string(camera.videoNumbers[i]);
        const fs::path node = interface / "video4linux" / name;
        fs::create_directories(node, ec);
        WriteText(node / "name", camera.spec.product);
        WriteText(node / "index", std::to_string(i));
        WriteText(node / "dev",
                  std::to_string(kVideoMajor) + ":" + std::to_string(camera.videoNumbers[i]));
        // The target is relative to the node folder: three steps up lead through video4linux and
        // the interface folder to the USB folder, from where the interface is named again.
        fs::create_directory_symlink("../../../" + InterfaceName(camera), node / "device", ec);
        fs::create_directory_symlink(fs::relative(node, root / "sys/class/video4linux"),
                                     root / "sys/class/video4linux" / name, ec);
    }
    // Opening for output is what creates each node, as an empty regular file.
    for (int number : camera.videoNumbers) std::ofstream(NodePath(rootText, number)).flush();
}

void RemoveCamera(const std::string& rootText, const SimCamera& camera) {
    const fs::path root(rootText);
    std::error_code ec;
    for (int number : camera.videoNumbers) fs::remove(NodePath(rootText, number), ec);
    // The links go before the folders they point to, so none is left dangling.
    for (int number : camera.videoNumbers)
        fs::remove(root / "sys/class/video4linux" / ("video" + std::to_string(number)), ec);
    fs::remove_all(UsbFolder(root, camera), ec);
}

}  // namespace vandrel::v4l2sim::detail
