#pragma once
// A PlBase on a camera whose picture follows the exposure it was given: the
// scene's brightness is k x time x gain / 100, clipped at 255, and a new
// setting reaches the picture `delay` frames after the frame during which it
// was written. Frames are made one by one by the test, so the loop runs on
// the frame sequence alone: no clock, no sleeping.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "control/auto_exposure.h"
#include "pipeline/pl_base.h"
#include "pipeline/pl_base_fixture.h"
#include "pipeline/pl_new.h"

namespace vandrel::test {

// The device: the sensor's time and gain as last written, each write recorded.
class SceneCam : public RecordingCam {
  public:
    HRESULT SetExpoTimeInternal(uint32_t us) override {
        ++timeWrites;
        const HRESULT hr = failNext ? failNext : RecordingCam::SetExpoTimeInternal(us);
        failNext = S_OK;
        if (hr >= 0) sensorTime = us;
        return hr;
    }
    HRESULT SetExpoAGainInternal(uint16_t g) override {
        ++gainWrites;
        const HRESULT hr = failNext ? failNext : RecordingCam::SetExpoAGainInternal(g);
        failNext = S_OK;
        if (hr >= 0) sensorGain = g;
        return hr;
    }
    bool TakesExpoBoth() const override { return both; }
    HRESULT SetExpoBothInternal(uint32_t us, uint16_t g) override {
        Record("ExpoBoth(%u,%u)", us, g);
        sensorTime = us;
        sensorGain = g;
        return result;
    }
    bool HasSequencer() override { return sequencer; }
    HRESULT SetSequencerExpoTime(uint16_t index, uint32_t us) override {
        return Record("SeqTime(%u,%u)", index, us), result;
    }
    HRESULT SetSequencerExpoGain(uint16_t index, uint16_t g) override {
        return Record("SeqGain(%u,%u)", index, g), result;
    }

    uint32_t sensorTime = 0;
    uint16_t sensorGain = 0;
    int timeWrites = 0, gainWrites = 0;
    HRESULT failNext = S_OK;  // the answer of the next time or gain write
    bool both = false, sequencer = false;
};

// Model: RAW8 on a 12-bit colour sensor with gains 100 to 5000, the exposure
// controls driven by the library, settings 3 frames in flight.
constexpr uint32_t kSceneInterval = 3;
constexpr uint8_t kSmallFrame = 3;  // 64 x 48 of the fixture's model

inline PlBaseModel SceneModel(uint64_t extraFlags = 0, uint32_t interval = kSceneInterval) {
    PlBaseModel m = BaseModel(MF_SENSOR0 | kRaw8 | extraFlags);
    m.aeInterval = interval;
    return m;
}

// A pipeline owner on the scene model, driving `device`, with the fixture's
// exposure limits and RAW8 frames; the caller sets the callbacks and starts.
inline std::unique_ptr<PlBase> MakeSceneBase(const PlBaseModel& model, Implcfg& cfg, Cam& device) {
    auto base = std::make_unique<PlBase>(model, &cfg, 1, 4, 640 * 480 * 2);
    base->SetDevice(&device);
    base->multiThread = 0;
    base->expoMin = 100;
    base->expoMax = 2000000;
    base->expoDefault = 10000;
    base->pixelFormat = kFormatRaw8;
    return base;
}

struct SceneRig {
    explicit SceneRig(const PlBaseModel& m = SceneModel(), const char* params = "eeprom")
        : model(m),
          cfg(std::make_unique<Implcfg>("TestCam", params)),
          base(MakeSceneBase(model, *cfg, device)) {
        base->onEvent = [this](uint32_t code) { events.push_back(code); };
        base->onExposure = [this](uint16_t) { ++notifications; };
    }
    ~SceneRig() { base.reset(); }

    // The stream's start on the small frame, as the camera object runs it.
    void Start() {
        base->InitPipeLineStep1(kSmallFrame);
        base->InitPipeLineStep2();
    }
    PlPipeline& P() const { return *base->Live(); }

    PlBaseModel model;
    std::unique_ptr<Implcfg> cfg;
    SceneCam device;
    std::unique_ptr<PlBase> base;
    std::vector<uint32_t> events;
    int notifications = 0;
};

// The scene in front of the camera and the frames it gives.
class Scene {
  public:
    Scene(SceneRig& rig, double k, uint32_t delay, bool reportsExposure)
        : rig_(rig), k_(k), delay_(std::max<uint32_t>(delay, 1)), reports_(reportsExposure) {
        const PlResolution size = rig.base->CurrentFrame();
        pixels_.assign(static_cast<size_t>(size.width) * size.height, 0);
        frame_.data = pixels_.data();
        frame_.pixelFormat = kFormatRaw8;
    }

    // One frame through the exposure step; its brightness.
    int32_t Frame() {
        history_.push_back({rig_.device.sensorTime, rig_.device.sensorGain});
        if (history_.size() > delay_) history_.pop_front();
        const Setting exposed = history_.front();
        const double b = k_ * exposed.time * exposed.gain / 100.0;
        brightness_ = static_cast<int32_t>(std::min(255.0, b));
        std::fill(pixels_.begin(), pixels_.end(), static_cast<uint8_t>(brightness_));
        frame_.info = {};
        if (reports_) {
            frame_.info.expotime = exposed.time;
            frame_.info.expogain = exposed.gain;
        }
        PL_AutoExposure(*rig_.base, frame_);
        return brightness_;
    }
    int32_t Brightness() const { return brightness_; }
    FrontBuffer& Buffer() { return frame_; }

  private:
    struct Setting {
        uint32_t time;
        uint16_t gain;
    };
    SceneRig& rig_;
    double k_;
    uint32_t delay_;
    bool reports_;
    std::deque<Setting> history_;
    std::vector<uint8_t> pixels_;
    FrontBuffer frame_;
    int32_t brightness_ = 0;
};

}  // namespace vandrel::test
