#pragma once
// Shared ground of the model-driver tests: the model rows, a pipeline that
// does what the drivers rely on (running state, speed with exposure re-apply,
// the per-resolution index), and a simulated camera of the model.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "api/models/model_table.h"
#include "base/private_flags.h"
#include "models/driver/model_pipeline.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/usbsim.h"
#include "usb/cam.h"
#include "usb/model_ids.h"

namespace vandrel::test {

// The registered rows, built once per program.
inline const ModelTable& Rows() {
    static const std::unique_ptr<ModelTable> table = [] {
        auto t = std::make_unique<ModelTable>();
        RegisterModelRows(*t);
        return t;
    }();
    return *table;
}

// The row of a model: its USB 3 row, or with `usb2` its USB 2 twin (the only
// row of a USB 2 model either way).
inline const ModelEntry& Row(modelids::Model model, bool usb2) {
    const ModelTable& table = Rows();
    const modelids::ModelIdentity& id = modelids::Identity(model);
    const uint16_t pid = id.twinName && !usb2 ? id.usb3[0] : id.usb2[0];
    const ModelEntry* entry = table.Match(kModelVendorId, pid);
    if (!entry) throw std::runtime_error("no row");
    return *entry;
}

// A pipeline reduced to what the model drivers use. Its speed and exposure
// re-application write to the device only while running, as the real one.
class FakePipeline : public ModelPipeline {
  public:
    uint8_t* ResolutionByte() override { return &resolution; }
    void SetResolutionIndex(uint8_t index) override { resolution = index; }
    uint16_t SpeedLevel() const override { return speed; }
    void StoreSpeedLevel(uint16_t level) override { speed = level; }
    bool SkipMode() const override { return skip; }
    uint32_t CurrentExposureTime() const override { return exposure; }
    uint32_t DefaultExposureTime() const override { return defaultExposure; }
    uint8_t DefaultPixelFormat() const override { return 0; }
    uint32_t GetGrabTimeout() const override {
        return device && device->TriggerMode() ? 0xFFFFFFFFu : 2000000 / 1000 + 3000;
    }
    bool IsUshortPipeline() const override { return false; }
    HRESULT InitPipeLineStep1(uint8_t index) override {
        calls.push_back("InitPipeLineStep1");
        running = true;
        resolution = index;
        return S_OK;
    }
    HRESULT SetSpeed(uint16_t level, bool force) override {
        calls.push_back("SetSpeed");
        if (!force && level == speed) return S_FALSE;
        speed = level;
        if (running) {
            const HRESULT hr = device->SetSpeedInternal(level);
            if (hr < 0) return hr;
        }
        return CallExpoProcTime();
    }
    HRESULT CallExpoProcTime() override {
        calls.push_back("CallExpoProcTime");
        return running ? device->SetExpoTimeInternal(exposure) : S_OK;
    }
    HRESULT CallExpoProcGain() override {
        calls.push_back("CallExpoProcGain");
        return running ? device->SetExpoAGainInternal(gain) : S_OK;
    }
    void ReloadDefectsForRes() override { calls.push_back("ReloadDefectsForRes"); }
    HRESULT SetLightFrequency(uint8_t mode) override {
        lightFrequency = mode;
        return S_OK;
    }

    Cam* device = nullptr;
    uint8_t resolution = 0;
    uint16_t speed = 0;
    bool skip = false;
    bool running = false;
    uint32_t exposure = 10000;
    uint32_t defaultExposure = 85000;
    uint16_t gain = 100;
    uint8_t lightFrequency = 0;
    std::vector<std::string> calls;
};

// Whether `frame` is one whole frame of `stream`'s pattern: its bytes, the
// last `trailer` left out, are the pattern XOR that frame's key.
inline bool IsPatternFrame(const std::vector<uint8_t>& frame, const usbsim::FrameStream* stream,
                           uint32_t trailer) {
    if (!stream || stream->FrameLength() != frame.size() || frame.size() < trailer) return false;
    const size_t pixels = frame.size() - trailer;
    std::vector<uint8_t> base(pixels);
    stream->Pattern().Render(0, 0, base.data(), pixels);
    const uint8_t key = static_cast<uint8_t>(frame[0] ^ base[0]);
    for (size_t i = 0; i < pixels; ++i)
        if ((frame[i] ^ base[i]) != key) return false;
    return true;
}

inline std::string IdOf(const usbsim::PlugSpec& spec) {
    char id[64];
    snprintf(id, sizeof id, "zx-%u-%u-%u-%u", spec.bus, spec.address, spec.vendorId,
             spec.productId);
    return id;
}

// (register, value) of the decoded writes, in order.
using Writes = std::vector<std::pair<uint16_t, uint16_t>>;

inline Writes WritesOf(const usbsim::Device& cam) {
    Writes out;
    for (const usbsim::RegisterWrite& w : cam.RegisterWrites()) out.emplace_back(w.reg, w.value);
    return out;
}

// The pairs of a register list, pauses (register 0xFFFF) left out.
inline Writes PairsOf(std::initializer_list<uint16_t> list) {
    Writes out;
    for (auto it = list.begin(); it != list.end() && it + 1 != list.end(); it += 2)
        if (*it != 0xFFFF) out.emplace_back(*it, *(it + 1));
    return out;
}

inline Writes Concat(std::initializer_list<Writes> parts) {
    Writes out;
    for (const Writes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Where `part` appears as a contiguous run in `all`, or -1.
inline long Find(const Writes& all, const Writes& part, size_t from = 0) {
    if (part.empty() || all.size() < part.size()) return -1;
    for (size_t i = from; i + part.size() <= all.size(); ++i)
        if (std::equal(part.begin(), part.end(), all.begin() + static_cast<long>(i)))
            return static_cast<long>(i);
    return -1;
}

inline std::ostream& operator<<(std::ostream& out, const std::pair<uint16_t, uint16_t>& w) {
    char text[24];
    snprintf(text, sizeof text, "{0x%04x, %u}", w.first, w.second);
    return out << text;
}

class ModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        savedFlags_ = PrivateFlags();
    }
    void TearDown() override {
        g_privateFlags = savedFlags_;
        usbsim::Reset();
    }

    // Plugs the model's camera (its first product id of the link, or the B
    // variant's) with the direct-CMOS profile.
    usbsim::PlugSpec PlugModel(modelids::Model model, bool usb2, bool variantB = false,
                               uint16_t revision = 0x0100) {
        const modelids::ModelIdentity& id = modelids::Identity(model);
        const uint16_t* ids = id.twinName && !usb2 ? id.usb3 : id.usb2;
        usbsim::PlugSpec spec;
        spec.bus = 1;
        spec.address = 10;
        spec.productId = ids[variantB ? 1 : 0];
        spec.revision = revision;
        profile = std::make_shared<usbsim::DirectCmosProfile>(model, variantB);
        spec.profile = profile;
        cam = usbsim::Plug(spec);
        return spec;
    }

    usbsim::Device cam;
    std::shared_ptr<usbsim::DirectCmosProfile> profile;
    FakePipeline pipeline;

  private:
    uint32_t savedFlags_ = 0;
};

}  // namespace vandrel::test
