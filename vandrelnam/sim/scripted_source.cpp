/*
 * Simulates network cameras in memory, with fixed devices, stored parameter values and generated
 * frames. ScriptedSource keeps the devices, the open cameras and a text journal under one mutex;
 * each ScriptedCamera reads and writes its values through it and streams from its own thread.
 * Remove and Change collect the cameras concerned under that mutex, release it, and then deliver
 * events on short-lived threads. The release matters because delivery can lead back into the
 * source, for example through Note.
 */
#include "sim/scripted_source.h"

#include <chrono>
#include <condition_variable>
#include <cstring>

#include "core/library.h"
#include "sim/vandrelnam_sim.h"

namespace vandrelnam::sim {
namespace {

// Indexed by the value of parameter 39: 0 is 640 x 480, 1 is 320 x 240.
const Resolutions kResolutions = {{640, 480}, {320, 240}};
constexpr int kFrameIntervalMs = 40;

// Parameter ids of the script with their ranges: {id, min, max, default}.
struct ScriptRange {
    int id, min, max, def;
};
const ScriptRange kRanges[] = {
    {1, 100, 2000000, 20000},
    {2, 100, 500, 100},
    {3, 16, 220, 120},
    {4, 2000, 15000, 6503},
    {5, 200, 2500, 1000},
    {6, -100, 100, 0},
    {7, -180, 180, 0},
    {8, 0, 255, 128},
    {9, -64, 64, 0},
    {10, 20, 180, 100},
    {11, 0, 1, 1},
    {12, 0, 1, 0},
    {13, 0, 1, 0},
    {14, 0, 2, 1},
    {17, 0, 1, 0},
    {18, 0, 100, 10},
    {19, -127, 127, 0},
    {20, -127, 127, 0},
    {21, -127, 127, 0},
    {22, 0, 100, 0},
    {32, 0, 640, 160},
    {33, 0, 480, 120},
    {34, 0, 640, 320},
    {35, 0, 480, 240},
    {36, 0, 1, 0},
    {37, 0, 1, 0},
    {39, 0, 1, 0},
};

// An id in absent gets neither a range nor a starting value. Device B, made with {36}, refuses to
// read or write 36 at first but accepts 129.
ScriptedDevice MakeDevice(const char* id, const char* name, uint32_t capabilities,
                          std::set<int> absent) {
    ScriptedDevice device;
    SetText(device.record.id, sizeof device.record.id, id);
    SetText(device.record.name, sizeof device.record.name, name);
    device.record.capabilities = capabilities;
    for (OrvixnamParaRange& entry : device.record.para) entry.absent = 1;
    for (const ScriptRange& r : kRanges) {
        if (absent.count(r.id)) continue;
        SetPara(device.record, r.id, r.min, r.max, r.def);
        device.values[r.id] = r.def;
    }
    // Flags without a range: monochrome, and the flips' other ids.
    device.values[128] = 0;
    device.values[129] = 0;
    device.values[130] = 0;
    return device;
}

}  // namespace

// One open scripted camera: frames from a thread of its own.
class ScriptedCamera : public NetworkCamera {
  public:
    ScriptedCamera(ScriptedSource& source, std::string id) : source_(source), id_(std::move(id)) {}
    ~ScriptedCamera() override {
        // The thread is joined first, as it uses this object and source_; then the camera leaves
        // the source's open set.
        Stop();
        source_.Closed(this);
    }

    bool Size(int& width, int& height) override {
        int index = 0;
        source_.Get(id_, 39, index);
        // An index outside the list falls back to 0; a negative one becomes a huge size_t and so
        // fails the same test.
        const auto& r = kResolutions[static_cast<size_t>(index) < kResolutions.size() ? index : 0];
        width = r.first;
        height = r.second;
        return true;
    }

    bool Start(CameraSink& sink) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) return true;
        sink_ = &sink;
        running_ = true;
        thread_ = std::thread(&ScriptedCamera::Stream, this);
        return true;
    }

    void Stop() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = false;
        }
        wake_.notify_all();
        // Joined after the lock is released, since Stream needs mutex_ to notice the stop. A
        // repeated Stop finds nothing to join.
        if (thread_.joinable()) thread_.join();
    }

    int GetPara(int id, int& value) override { return source_.Get(id_, id, value) ? 0 : -1; }
    int PutPara(int id, int value) override { return source_.Put(id_, id, value) ? 0 : -1; }

    const std::string& id() const { return id_; }
    // Events of the camera's side, on the caller's thread (a library thread).
    void Tell(unsigned event, unsigned param) {
        // The lock is held through OnEvent, so the sink must not start or stop this camera from
        // there. Before the first Start there is no sink and the event is dropped.
        std::lock_guard<std::mutex> lock(mutex_);
        if (sink_) sink_->OnEvent(event, param);
    }

  private:
    void Stream() {
        std::vector<uint8_t> frame;
        for (uint32_t n = 0;; ++n) {
            int width = 0, height = 0;
            // Read anew for each frame, so a change of parameter 39 takes effect with the next
            // one.
            Size(width, height);
            const size_t row = (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
            frame.assign(row * height, 0);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) VnSim_Pattern(n, x, y, &frame[row * y + 3 * x]);
            // Called without mutex_, so Stop and Tell can take it meanwhile. A stop made then is
            // seen by the wait's predicate at once, without the 40 ms delay.
            sink_->OnFrame(frame.data(), width, height);
            std::unique_lock<std::mutex> lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::milliseconds(kFrameIntervalMs),
                               [&] { return !running_; }))
                return;
        }
    }

    ScriptedSource& source_;
    std::string id_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    CameraSink* sink_ = nullptr;
    std::thread thread_;
};

ScriptedSource::ScriptedSource() {
    Script();
}

// Takes no lock itself: Reset already holds mutex_, and the constructor runs before the object is
// shared.
void ScriptedSource::Script() {
    devices_.clear();
    devices_["~SIMNET-A"] = MakeDevice("~SIMNET-A", "SimNet A", 0x40 | 0x800, {});
    devices_["~SIMNET-B"] = MakeDevice("~SIMNET-B", "SimNet B", 0x20 | 0x4000, {36});
    devices_["~SIMNET-C"] = MakeDevice("~SIMNET-C", "SimNet C", 0, {12});
}

std::vector<OrvixnamDevice> ScriptedSource::List() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<OrvixnamDevice> listed;
    for (const auto& [id, device] : devices_)
        if (device.listed) listed.push_back(device.record);
    return listed;
}

std::unique_ptr<NetworkCamera> ScriptedSource::Open(const OrvixnamDevice& device) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Noted before the checks, so refused attempts show in the journal too.
    journal_ += std::string("Open ") + device.id + "\n";
    auto it = devices_.find(device.id);
    if (it == devices_.end() || !it->second.listed || it->second.failOpen) return nullptr;
    auto camera = std::make_unique<ScriptedCamera>(*this, device.id);
    open_.insert(camera.get());
    return camera;
}

Resolutions ScriptedSource::ResolutionsOf(const OrvixnamDevice& device) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A removed camera stays in devices_ and so still reports its resolutions.
    return devices_.count(device.id) ? kResolutions : Resolutions{};
}

void ScriptedSource::Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    journal_ += line + "\n";
}

void ScriptedSource::Closed(ScriptedCamera* camera) {
    std::lock_guard<std::mutex> lock(mutex_);
    journal_ += "Close\n";
    open_.erase(camera);
}

bool ScriptedSource::Get(const std::string& id, int para, int& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = devices_.find(id);
    if (it == devices_.end()) return false;
    auto v = it->second.values.find(para);
    if (v == it->second.values.end()) return false;
    value = v->second;
    return true;
}

bool ScriptedSource::Put(const std::string& id, int para, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Written before the lookup, so a refused write is journalled as well.
    journal_ += "Put " + std::to_string(para) + " " + std::to_string(value) + "\n";
    auto it = devices_.find(id);
    if (it == devices_.end()) return false;
    auto v = it->second.values.find(para);
    if (v == it->second.values.end()) return false;
    v->second = value;
    return true;
}

// Cameras already open stay in open_ and read the default values from then on.
void ScriptedSource::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    Script();
    journal_.clear();
}

// Removal hides the device from List and Open, while its values stay until Reset. The list event
// goes out before the cameras' error events, and the delivery threads have ended when this
// returns.
bool ScriptedSource::Remove(const std::string& id) {
    std::vector<ScriptedCamera*> gone;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = devices_.find(id);
        if (it == devices_.end() || !it->second.listed) return false;
        it->second.listed = false;
        for (ScriptedCamera* camera : open_)
            if (camera->id() == id) gone.push_back(camera);
    }
    // mutex_ must be free here: ListChanged waits for a thread on which Raise calls Note, and Note
    // locks it.
    Library::Instance().ListChanged();
    for (ScriptedCamera* camera : gone) {
        std::thread teller([camera] { camera->Tell(VANDRELNAM_EVENT_ERROR, 0); });
        teller.join();
    }
    return true;
}

void ScriptedSource::FailOpen(const std::string& id, bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = devices_.find(id);
    if (it != devices_.end()) it->second.failOpen = fail;
}

bool ScriptedSource::Change(const std::string& id, int para, int value) {
    std::vector<ScriptedCamera*> told;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = devices_.find(id);
        if (it == devices_.end()) return false;
        // Unlike Put, this adds an id the device did not have and writes no journal line of its
        // own.
        it->second.values[para] = value;
        for (ScriptedCamera* camera : open_)
            if (camera->id() == id) told.push_back(camera);
    }
    for (ScriptedCamera* camera : told) {
        std::thread teller(
            [camera, para] { camera->Tell(VANDRELNAM_EVENT_PARA, static_cast<unsigned>(para)); });
        teller.join();
    }
    return true;
}

int ScriptedSource::Value(const std::string& id, int para) {
    int value = 0;
    // A failed lookup leaves value at 0, so 0 can also mean an unknown device or id.
    Get(id, para, value);
    return value;
}

std::string ScriptedSource::Journal() {
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_;
}

void ScriptedSource::ClearJournal() {
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.clear();
}

ScriptedSource& Source() {
    // The cast holds because MakeCameraSource below creates a ScriptedSource in this build.
    return static_cast<ScriptedSource&>(Library::Instance().source());
}

}  // namespace vandrelnam::sim

namespace vandrelnam {
std::unique_ptr<CameraSource> MakeCameraSource() {
    return std::make_unique<sim::ScriptedSource>();
}
}  // namespace vandrelnam
