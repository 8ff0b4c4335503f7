// The simulator's state, the test interface and the cameras plugged from
// the environment at load.
#include "sim/v4l2/sim_state.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "sim/v4l2/camera_model.h"
#include "sim/v4l2/device_tree.h"
#include "sim/v4l2/node_stream.h"
#include "sim/v4l2/scene_video.h"

namespace vandrel::v4l2sim {
namespace detail {

// Declared ahead of its definition because RootKeeper plugs cameras with it.
Camera PlugCamera(const CameraSpec& spec, bool journalling);

namespace {

constexpr const char* kCamerasVariable = "VANDREL_USBSIM_CAMERAS";
// Lights the benchmarks' frames as mid grey lights them.
constexpr double kMidExposure = kFullScaleExposure / 2;

// The lowest video numbers no present camera holds, as the kernel gives them.
std::vector<int> FreeVideoNumbers(const SimState& state, size_t count) {
    // Unplugged cameras stay in the list but no longer hold their numbers. With 0, 1 and 4 held, a
    // request for two gives 2 and 3. The caller holds the simulator lock.
    std::vector<int> out;
    for (int n = 0; out.size() < count; ++n) {
        bool taken = false;
        for (const auto& c : state.cameras)
            for (int v : c->videoNumbers) taken = taken || (c->plugged && v == n);
        if (!taken) out.push_back(n);
    }
    return out;
}

// Removes the folder made at load when the program ends.
struct RootKeeper {
    RootKeeper() {
        // The root must be stored before any camera is plugged, since PlugCamera writes the
        // camera's files under State().root.
        auto [root, made] = PrepareRoot();
        State().root = root;
        ownRoot = made;
        PlugFromEnvironment();
    }
    ~RootKeeper() {
        // A root that PrepareRoot did not make is left in place.
        if (ownRoot) RemoveRoot(State().root);
    }
    static void PlugFromEnvironment() {
        const char* list = std::getenv(kCamerasVariable);
        // Unset and empty both mean that no camera is plugged at load.
        if (!list || !*list) return;
        std::stringstream names(list);
        std::string name;
        while (std::getline(names, name, ',')) {
            usbsim::UvcCameraName parsed;
            // Only this name is skipped; those after the next comma are still read.
            if (!usbsim::ParseUvcCameraName(name, parsed)) continue;  // a camera of the bus
            CameraSpec spec;
            spec.vendorId = parsed.vendorId;
            spec.productId = parsed.productId;
            spec.tunnel = parsed.tunnel;
            PlugCamera(spec, false);  // a long run keeps no journal
        }
    }
    bool ownRoot = false;
};

// Constructing this object does the work at load, and destroying it does the clean-up at exit.
const RootKeeper kRootKeeper;

}  // namespace

SimState& State() {
    // Being local to the function, it is made by the first call, so kRootKeeper's constructor can
    // use it during static initialisation.
    static SimState* state = new SimState;
    return *state;
}

Camera PlugCamera(const CameraSpec& spec, bool journalling) {
    // One lock covers choosing the numbers and listing the camera, so two threads plugging at once
    // cannot pick the same video numbers. The camera's own number only counts up and, unlike a
    // video number, is not handed out again after an unplug.
    Lock lock(State().mutex);
    auto camera = MakeCamera(spec, State().nextNumber++);
    camera->videoNumbers = FreeVideoNumbers(State(), spec.metadataNode ? 2 : 1);
    camera->journalling = journalling;
    camera->core->SetJournalling(journalling);
    State().cameras.push_back(camera);
    WriteCamera(State().root, *camera);
    return Camera(camera);
}

}  // namespace detail

using detail::Lock;
using detail::State;

Camera Plug(const CameraSpec& spec) {
    return detail::PlugCamera(spec, true);
}

void Reset() {
    // Unplug takes the simulator mutex itself, and that mutex is not recursive, so the list is
    // copied and the lock released before the loop.
    std::vector<std::shared_ptr<detail::SimCamera>> cameras;
    {
        Lock lock(State().mutex);
        cameras = State().cameras;
    }
    for (const auto& c : cameras) Camera(c).Unplug();
    Lock lock(State().mutex);
    State().cameras.clear();
}

std::string Root() {
    Lock lock(State().mutex);
    return State().root;
}

std::vector<uint8_t> SceneJpeg(uint32_t width, uint32_t height, bool huffmanTables) {
    detail::SceneVideo video;
    const auto profile = std::make_shared<usbsim::UvcProfile>();
    const usbsim::CameraCore core(0x0100, profile);
    // A copy, because Rgb returns a reference to a buffer it reuses. Frames 0 and 1 are
    // overwritten and frame 2 is encoded.
    std::vector<uint8_t> rgb;
    // Two frames: the light reaches the picture late.
    for (uint32_t n = 0; n < 3; ++n) rgb = video.Rgb(n, width, height, detail::kMidExposure, core);
    return detail::EncodeJpeg(rgb.data(), width, height, huffmanTables);
}

void Camera::Unplug() {
    if (!camera_) return;
    Lock lock(State().mutex);
    // A second call ends here, so the nodes are notified and the folders removed only once.
    if (!camera_->plugged) return;
    // Cleared before the notifications, so that a waiter that wakes and takes the lock finds the
    // camera gone.
    camera_->plugged = false;
    for (const auto& [fd, node] : State().fds)
        if (node->camera == camera_) detail::NotifyGone(*node);
    detail::RemoveCamera(State().root, *camera_);
}

bool Camera::Plugged() const {
    Lock lock(State().mutex);
    return camera_ && camera_->plugged;
}

std::vector<std::string> Camera::Nodes() const {
    Lock lock(State().mutex);
    std::vector<std::string> out;
    // The numbers outlast an unplug, so the paths are still returned then, though a camera plugged
    // later may have taken them over.
    if (camera_)
        for (int n : camera_->videoNumbers) out.push_back(detail::NodePath(State().root, n));
    return out;
}

void Camera::With(const std::function<void(usbsim::UvcProfile&)>& f) const {
    Lock lock(State().mutex);
    // `f` runs with the mutex held, so it must not call Plug, Reset, Root or a Camera method that
    // locks: that would deadlock. An empty handle does not run it.
    if (camera_) f(*camera_->profile);
}

std::vector<usbsim::JournalEntry> Camera::ClassRequests() const {
    Lock lock(State().mutex);
    return camera_ ? camera_->core->Journal() : std::vector<usbsim::JournalEntry>();
}

std::vector<ControlWrite> Camera::ControlWrites() const {
    Lock lock(State().mutex);
    return camera_ ? camera_->controlWrites : std::vector<ControlWrite>();
}

std::vector<RawQuery> Camera::RawQueries() const {
    Lock lock(State().mutex);
    return camera_ ? camera_->rawQueries : std::vector<RawQuery>();
}

void Camera::ClearJournal() {
    Lock lock(State().mutex);
    if (!camera_) return;
    // All three records go under one lock, so no request can fall between the clearings.
    camera_->core->ClearJournal();
    camera_->controlWrites.clear();
    camera_->rawQueries.clear();
}

StreamView Camera::Stream() const {
    Lock lock(State().mutex);
    StreamView view;
    if (!camera_) return view;
    for (const auto& [fd, node] : State().fds) {
        if (node->camera != camera_) continue;
        ++view.openNodes;
        // A descriptor without buffers or a stream only counts as open and leaves the view's other
        // fields alone. With four buffers on descriptor 5 and none on 6, the view shows two open
        // nodes and four buffers. If several qualify, the highest descriptor wins, as the map is
        // ordered.
        if (node->buffers.empty() && !node->streaming) continue;
        view.streaming = node->streaming;
        view.pixelFormat = node->format.pixelFormat;
        view.width = node->format.width;
        view.height = node->format.height;
        view.framesDelivered = node->framesDelivered;
        view.buffers = node->buffers.size();
    }
    return view;
}

double Camera::LightExposure() const {
    Lock lock(State().mutex);
    // LightExposureLocked expects the lock to be held already; an empty handle gives 0.
    return camera_ ? detail::LightExposureLocked(*camera_) : 0.0;
}

}  // namespace vandrel::v4l2sim
