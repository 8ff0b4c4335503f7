#pragma once
// The simulated Model09 opened through the C interface as a host opens it,
// with its row of the library's model table (gains, curve, depth). A test
// may widen or narrow the row's capability word and sensor depth for the
// camera it opens; the row is restored afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/camera/base_impl.h"
#include "api/camera/pl_base_owner.h"
#include "api/models/model_catalog.h"
#include "api/models/model_table.h"
#include "base/private_flags.h"
#include "pipeline/pl_base.h"
#include "settings/implcfg.h"
#include "settings/settings_fixtures.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/usbsim.h"
#include "usb/model_ids.h"
#include "vandrelcam.h"

namespace vandrel::test {

// A change of the Model09 row for one test.
struct RowChange {
    uint64_t add = 0;
    uint64_t remove = 0;
    uint8_t sensorBits = 0;       // 0 keeps the row's
    bool noAnalogueGain = false;  // the gain maximum made the minimum
    // Any other change of the row.
    std::function<void(ModelEntry&)> more = nullptr;
};

class SettingsOpsTest : public ::testing::Test {
  protected:
    static constexpr uint32_t kWidth = 1280;
    static constexpr uint32_t kHeight = 960;

    void SetUp() override {
        usbsim::Reset();
        if (Models().Count() == 0) RegisterModelRows(Models());
        InstallModelCatalog(nullptr);
        const uint16_t pid = modelids::Identity(modelids::kModel09).usb2[0];
        // The library's own row, changed in place so the camera object finds
        // it by address as it finds every row; saved whole and put back.
        row_ = const_cast<ModelEntry*>(Models().Match(kModelVendorId, pid));
        ASSERT_NE(row_, nullptr);
        saved_ = *row_;
        usbsim::PlugSpec spec;
        spec.bus = 1;
        spec.address = 12;
        spec.productId = pid;
        profile = std::make_shared<usbsim::DirectCmosProfile>(modelids::kModel09);
        spec.profile = profile;
        device = usbsim::Plug(spec);
        device.SetJournalling(false);
        std::snprintf(id_, sizeof id_, "zx-1-12-%u-%u", spec.vendorId, spec.productId);
    }
    void TearDown() override {
        if (h) Vandrelcam_Close(h);
        h = nullptr;
        if (row_) *row_ = *saved_;
        usbsim::Reset();
    }

    // Opens the camera with the open parameters `params` (after ";").
    void Open(const RowChange& change = {}, const std::string& params = "") {
        *row_ = *saved_;
        row_->info.flag = (saved_->info.flag | change.add) & ~change.remove;
        if (change.sensorBits) row_->sensorBitDepth = change.sensorBits;
        if (change.noAnalogueGain) row_->gainMax = row_->gainMin;
        if (change.more) change.more(*row_);
        const std::string id = params.empty() ? std::string(id_) : std::string(id_) + ";" + params;
        h = Vandrelcam_Open(id.c_str());
        ASSERT_NE(h, nullptr) << id;
    }
    // Opens with a settings file, so the operations' keys can be read back.
    void OpenWithStore(const RowChange& change = {}, const std::string& more = "") {
        const std::string ini = "ini=" + dir_.File("camera.ini");
        Open(change, more.empty() ? ini : ini + ";" + more);
    }

    BaseImpl& Camera() const { return *static_cast<BaseImpl*>(CameraOf(h)); }
    PlBase& Pl() const { return dynamic_cast<PlBaseOwner&>(*Camera().Pipeline()).Base(); }
    PlPipeline& Live() const { return *Pl().Live(); }
    // A key the operations wrote into the settings tree; -99999 when absent.
    int32_t Stored(const char* key) const { return Camera().Settings()->getIntOr(key, -99999); }

    std::shared_ptr<usbsim::DirectCmosProfile> profile;
    usbsim::Device device;
    HVandrelcam h = nullptr;

  private:
    char id_[64] = {};
    ModelEntry* row_ = nullptr;
    std::optional<ModelEntry> saved_;
    TempDir dir_;
};

}  // namespace vandrel::test
