#pragma once
// Test interface of the simulated V4L2 device. The simulator is a stand-in
// for libv4l2 (same soname, libv4l2.so.0) and for the kernel's video-class
// driver behind it: programs that load it instead of the system library see
// the simulated cameras through v4l2_open, v4l2_ioctl and v4l2_mmap, and
// find them in a sysfs-like folder it writes (VANDREL_V4L2_ROOT stands for
// "/": sys/class/video4linux, the USB device folders, dev/videoN). When the
// variable is unset at load the simulator makes a folder of its own, sets
// the variable for the process and removes the folder at exit.
//
// A simulated camera is a USB video-class camera as sim/usb models it (its
// controls, extension units and index/value tunnel answer as the
// UvcProfile of the simulated bus does), seen through V4L2: its standard
// controls as the kernel's controls, UVCIOC_CTRL_QUERY for raw requests to
// any unit, Motion-JPEG and YUYV at its frame sizes, and packed RGB or BGR
// converted as libv4l2 converts. It looks at the photograph of the simulated
// sensors, lit by the exposure and gain its controls hold. The cameras that
// VANDREL_USBSIM_CAMERAS names as "uvc-<vendor><product>[-<tunnel>]" are
// plugged at load:
//
//     v4l2sim::CameraSpec spec;             // 0547:ab01, no tunnel, the default formats
//     spec.tunnel = usbsim::UvcTunnel::kDralix;
//     v4l2sim::Camera cam = v4l2sim::Plug(spec);
//     ... the program lists, opens and streams it through V4L2 ...
//     cam.Unplug();                          // mid-stream: DQBUF fails with ENODEV
//
// Every call is thread-safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/usb/journal.h"
#include "sim/usb/profiles/uvc_profile.h"

#define VANDREL_V4L2SIM_API __attribute__((visibility("default")))

namespace vandrel::v4l2sim {

namespace usbsim = vandrel::usbsim;

namespace detail {
struct SimCamera;
}

enum class Pixels : uint8_t { kMjpeg, kYuyv };

struct SimFormat {
    Pixels pixels = Pixels::kMjpeg;
    uint32_t width = 640;
    uint32_t height = 480;
};

struct CameraSpec {
    uint16_t vendorId = 0x0547;
    uint16_t productId = 0xAB01;
    std::string product = "Simulated UVC camera";
    usbsim::UvcTunnel tunnel = usbsim::UvcTunnel::kNone;
    // Empty: Motion-JPEG 1280 x 720, 1920 x 1080, 640 x 480 and YUYV
    // 640 x 480, 320 x 240.
    std::vector<SimFormat> formats;
    // The kernel makes a second node for the stream's metadata.
    bool metadataNode = true;
    double framesPerSecond = 30;
    // Motion-JPEG frames carry their Huffman tables (cameras usually leave
    // them out, for the decoder's standard ones).
    bool huffmanTables = false;
};

// One V4L2 control write as the camera took it (after clamping).
struct ControlWrite {
    uint32_t id = 0;
    int32_t value = 0;
};

// One UVCIOC_CTRL_QUERY: the request, its bytes (sent, or answered) and
// whether the camera answered it.
struct RawQuery {
    uint8_t unit = 0;
    uint8_t selector = 0;
    uint8_t query = 0;
    std::vector<uint8_t> data;
    bool answered = false;
};

struct StreamView {
    bool streaming = false;
    uint32_t pixelFormat = 0;  // as the program set it (V4L2 fourcc)
    uint32_t width = 0, height = 0;
    uint64_t framesDelivered = 0;
    size_t buffers = 0;
    size_t openNodes = 0;  // descriptors open on the camera's nodes
};

// A handle to one plugged (or formerly plugged) camera; copies share it.
class VANDREL_V4L2SIM_API Camera {
  public:
    Camera() = default;
    explicit Camera(std::shared_ptr<detail::SimCamera> camera) : camera_(std::move(camera)) {}

    // Takes the camera away: its nodes and folders go, its descriptors
    // answer ENODEV, a stream ends (poll reports it, DQBUF fails).
    void Unplug();
    bool Plugged() const;
    // The device node paths: the capture node first, then the metadata node.
    std::vector<std::string> Nodes() const;
    // Runs `f` on the camera's controls and tunnel under the simulator lock.
    void With(const std::function<void(usbsim::UvcProfile&)>& f) const;
    // The class requests the camera received, as the simulated bus journals them.
    std::vector<usbsim::JournalEntry> ClassRequests() const;
    std::vector<ControlWrite> ControlWrites() const;
    std::vector<RawQuery> RawQueries() const;
    void ClearJournal();
    StreamView Stream() const;
    // The exposure (microseconds at gain 1) that now lights the picture.
    double LightExposure() const;

  private:
    std::shared_ptr<detail::SimCamera> camera_;
};

VANDREL_V4L2SIM_API Camera Plug(const CameraSpec& spec);
// Unplugs every camera (test set-up).
VANDREL_V4L2SIM_API void Reset();
// The folder standing for "/".
VANDREL_V4L2SIM_API std::string Root();
// A Motion-JPEG frame of the scene at `width` x `height` as a camera of
// this simulator sends it, lit at mid exposure (benchmarks).
VANDREL_V4L2SIM_API std::vector<uint8_t> SceneJpeg(uint32_t width, uint32_t height,
                                                   bool huffmanTables = false);

}  // namespace vandrel::v4l2sim
