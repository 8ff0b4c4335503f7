/*
 * Runs a simulated camera's stream from the raw read to the delivered frame. SimDeliveryCamera
 * joins a driver to the pass-through pipeline: the pipeline's open and read hooks call the driver,
 * and ProcessFrame writes the output. For the C interface, DeliveryStreamTest installs a catalog
 * whose row names DeliveryFactory, which also notes the camera it built. That note and the count
 * of live cameras outlast a test, so SetUp clears both and TearDown checks that no camera is left.
 * SetUp plugs nothing in: a test calls Plug itself before it opens the device.
 */
#pragma once
// Frame delivery end to end on the simulated Model06: the stream machinery's
// test camera with a pipeline object that passes raw frames through (each
// raw byte becomes a grey pixel of the output format), reached either
// directly or through the C interface with a model catalog whose factory
// builds it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "api/delivery/pull_buffer.h"
#include "api/models/model_catalog.h"
#include "camera_fixture.h"
#include "isp/bayer_order.h"
#include "models/familyA/model01.h"
#include "models/familyA/model09.h"
#include "stream_fixture.h"

namespace vandrel::test {

// ProcessFrame runs on the pipeline thread. The frame count is atomic and may be read at any time,
// but rgb and onProcessed are plain members, so set them while no frame is being processed.
class PassThroughStreamPipeline : public StreamPipeline {
  public:
    uint32_t OutputBits() const override { return OutputBitsOfRgb(rgb); }
    uint8_t BayerOrder() const override { return bayerOrderForTest; }
    // Repeats each raw byte over all bytes of its pixel. A raw 0x40 becomes three bytes of 0x40 in
    // RGB24, and in RGB48 six of them, so each 16-bit channel reads 0x4040. In RGB32 the fourth
    // byte gets the value as well.
    bool ProcessFrame(const FrameProcessCall& call) override {
        const uint32_t bits = OutputBitsOfRgb(rgb);
        const uint32_t pixel = bits / 8;
        const uint64_t outRow = RowBytes(call.width, bits);
        auto* out = static_cast<uint8_t*>(call.output);
        for (uint32_t y = 0; y < call.height; ++y) {
            // Input rows are tight with one byte a pixel, while output rows are padded to 4 bytes,
            // so the two need separate strides. Widening y first keeps the product from
            // overflowing 32 bits.
            const uint8_t* in = call.data + uint64_t{y} * call.width;
            uint8_t* row = out + y * outRow;
            if (pixel == 1) {
                std::memcpy(row, in, call.width);
                continue;
            }
            for (uint32_t x = 0; x < call.width; ++x)
                std::memset(row + uint64_t{x} * pixel, in[x], pixel);
        }
        // Counted before the hook runs, so a hook that reads the count finds its own frame
        // included.
        processed.fetch_add(1);
        if (onProcessed) onProcessed();
        return true;
    }
    uint32_t rgb = kRgb24;
    uint8_t bayerOrderForTest = 0;
    std::atomic<uint32_t> processed{0};
    std::function<void()> onProcessed;  // called on the pipeline thread
};

// The model table's row of a family A model.
inline const ModelEntry& FamilyARow(modelids::Model model) {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for any caller.
    static const std::unique_ptr<ModelTable> table = [] {
        auto t = std::make_unique<ModelTable>();
        RegisterModelRows(*t);
        return t;
    }();
    const ModelEntry* entry = table->Match(kModelVendorId, modelids::Identity(model).usb2[0]);
    // Throwing makes a model without a row fail the test with a message, where the dereference
    // below would crash on null.
    if (!entry) throw std::runtime_error("no row of the model");
    return *entry;
}

// As the stream tests' camera, for any family A direct-attached driver, with
// the pass-through pipeline object and the settings of the open.
template <class Driver, modelids::Model kModel>
class SimDeliveryCamera : public BaseImpl {
  public:
    // The base is built first and takes cfg, so Settings() can be handed to the driver afterwards;
    // the pipeline member exists by then too, because it is declared before the driver.
    SimDeliveryCamera(const char* id, const OrvixcamModelInfo* info, std::unique_ptr<Implcfg> cfg,
                      uint32_t resolution)
        : BaseImpl(FamilyAConstantsOf(kModel)->rawBufferBytes, info, std::move(cfg)),
          model(id, info, Settings(), pipeline) {
        SetResolution(resolution);
        // Both hooks capture this camera and call its driver, so the object must stay at one
        // address for as long as the pipeline may call them.
        pipeline.open = [this] { model.OpenDevice(); };
        pipeline.read = [this](uint8_t* data, uint32_t w, uint32_t h, const RunFlag* runFlag) {
            return model.ReadRawFrame(data, static_cast<int32_t>(w), static_cast<int32_t>(h),
                                      nullptr, runFlag);
        };
        SetDevice(&model, &model);
        SetPipeline(&pipeline);
        ++Live();
    }
    ~SimDeliveryCamera() override { --Live(); }

    HRESULT StartCamera(int32_t resolution) override { return model.StartCamera(resolution); }
    void StopCamera() override { model.StopCamera(); }
    void StillCapture(int32_t resolution, uint8_t on, uint8_t raw) override {
        model.StillCapture(resolution, on, raw);
    }
    void StillFrame(StillFrameResult& result, void*, void*, uint8_t, const RunFlag*,
                    uint32_t) override {
        // Reports success without delivering any pixels, so stills made through this call carry no
        // image to check.
        result.status = 0;
    }
    void SetRealTime(int32_t mode) { realTime_ = mode; }
    void SetRawOption(bool on) { Settings()->rawMode = on; }
    // The camera and the pipeline each hold the index, and setting both here keeps them in step.
    void SetResolution(uint32_t index) {
        resIndex_ = index;
        pipeline.resolution = static_cast<uint8_t>(index);
    }

    // Each combination of driver and model gets its own count, because the static belongs to the
    // template's instantiation.
    static int& Live() {
        static int live = 0;
        return live;
    }

    PassThroughStreamPipeline pipeline;  // before the model, which holds it
    Driver model;
};

class DeliveryStreamCamera : public SimDeliveryCamera<CModel06, modelids::kModel06> {
  public:
    static constexpr uint32_t kResolution = 2;  // 640 x 480
    DeliveryStreamCamera(const char* id, const OrvixcamModelInfo* info,
                         std::unique_ptr<Implcfg> cfg)
        : SimDeliveryCamera(id, info, std::move(cfg), kResolution) {}
};

// The camera object the catalog's factory built last.
inline DeliveryStreamCamera*& LastDeliveryCamera() {
    // A plain pointer that owns nothing: it dangles once the camera is closed and is only reset by
    // the next SetUp.
    static DeliveryStreamCamera* camera = nullptr;
    return camera;
}

inline std::unique_ptr<BaseImpl> DeliveryFactory(const char* id, std::unique_ptr<Implcfg> cfg,
                                                 const OrvixcamModelInfo* model) {
    auto camera = std::make_unique<DeliveryStreamCamera>(id, model, std::move(cfg));
    LastDeliveryCamera() = camera.get();
    return camera;
}

// A catalog of one row: Model06 built by DeliveryFactory.
class DeliveryCatalog : public ModelCatalog {
  public:
    // The row points at this catalog's own copy of the information but at the entry's legacy part,
    // so the entry has to outlive the catalog.
    explicit DeliveryCatalog(const ModelEntry& entry) {
        info_ = entry.info;
        row_.displayName = info_.name;
        row_.designation = "Model06";
        row_.info = &info_;
        row_.legacy = &entry.legacy;
        row_.factory = &DeliveryFactory;
        row_.defaultResolution = DeliveryStreamCamera::kResolution;
    }
    void Matching(uint16_t vendorId, uint16_t productId,
                  std::vector<ModelRow>& rows) const override {
        const uint16_t ours = modelids::Identity(modelids::kModel06).usb2[0];
        // A vendor of 0 matches as well, so a lookup that knows only the product still finds the
        // row.
        if (productId == ours && (vendorId == 0 || vendorId == kModelVendorId))
            rows.push_back(row_);
    }
    std::optional<ModelRow> RowOf(const OrvixcamModelInfo* info) const override {
        // Compares addresses, not contents: only the pointer handed out in this catalog's own row
        // is recognised.
        if (info == &info_) return row_;
        return {};
    }

  private:
    OrvixcamModelInfo info_{};
    ModelRow row_;
};

class DeliveryStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        DeliveryStreamCamera::Live() = 0;
        LastDeliveryCamera() = nullptr;
        catalog = std::make_unique<DeliveryCatalog>(StreamModelRow());
        InstallModelCatalog(catalog.get());
    }
    void TearDown() override {
        // The installed pointer is not an owning one, so it is withdrawn before the fixture's
        // members, the catalog among them, are destroyed.
        InstallModelCatalog(nullptr);
        usbsim::Reset();
        EXPECT_EQ(DeliveryStreamCamera::Live(), 0) << "a camera object was not closed";
    }

    // Plugs the simulated Model06.
    void Plug() {
        usbsim::PlugSpec spec;
        // Bus and address are repeated in the text that Id() builds; change them in both places or
        // the identifier no longer names this device.
        spec.bus = 1;
        spec.address = 30;
        spec.productId = modelids::Identity(modelids::kModel06).usb2[0];
        profile = std::make_shared<usbsim::DirectCmosProfile>(modelids::kModel06);
        spec.profile = profile;
        cam = usbsim::Plug(spec);
        cam.SetJournalling(false);
    }

    // The identifier of the plugged camera.
    static std::string Id() {
        char id[64];
        // Vendor and product are written in decimal. The vendor comes from a default PlugSpec
        // because Plug() leaves that field at its default.
        std::snprintf(id, sizeof id, "zx-1-30-%u-%u", usbsim::PlugSpec{}.vendorId,
                      modelids::Identity(modelids::kModel06).usb2[0]);
        return id;
    }

    static bool WaitFor(const std::function<bool()>& done, uint32_t ms = 3000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The condition is tested before the clock, so it runs at least once even with a limit of
        // 0, and it may be called many times, about once a millisecond.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::unique_ptr<DeliveryCatalog> catalog;
    usbsim::Device cam;
    std::shared_ptr<usbsim::DirectCmosProfile> profile;
};

}  // namespace vandrel::test
