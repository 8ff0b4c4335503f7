/*
 * Opens a simulated camera through the C interface and times its pulls and stops, with a reading
 * of the process's memory beside them. The event callback counts images under the mutex and wakes
 * PullNext, which waits on that count and then copies a frame into the camera's own buffer. Start
 * needs an opened camera and comes before PullNext and Stop. Constructor and destructor both reset
 * the simulated bus, so cameras must not overlap.
 */
#include "soak_camera.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "api/models/model_catalog.h"
#include "api/models/model_table.h"
#include "isp/frame_pitch.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/usbsim.h"
#include "usb/model_ids.h"

namespace vandrel::bench {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string PlugModel06() {
    usbsim::Reset();
    usbsim::PlugSpec spec;
    spec.bus = 1;
    spec.address = 10;
    spec.productId = modelids::Identity(modelids::kModel06).usb2[0];
    spec.profile = std::make_shared<usbsim::DirectCmosProfile>(modelids::kModel06);
    usbsim::Device device = usbsim::Plug(spec);
    device.SetJournalling(false);
    char id[64];
    std::snprintf(id, sizeof id, "zx-%u-%u-%u-%u", spec.bus, spec.address, spec.vendorId,
                  spec.productId);
    return id;
}

}  // namespace

SoakCamera::SoakCamera() : frame_(BytePitch(kWidth, 3) * kHeight) {
    // Rows are registered only into an empty table, so a second camera does not add them again.
    if (Models().Count() == 0) RegisterModelRows(Models());
    InstallModelCatalog(nullptr);
    h_ = Vandrelcam_Open(PlugModel06().c_str());
    // Without the expected size the handle is closed and cleared, which makes Opened report false.
    if (h_ && Vandrelcam_put_eSize(h_, 2) < 0) {
        Vandrelcam_Close(h_);
        h_ = nullptr;
    }
}

SoakCamera::~SoakCamera() {
    if (h_) Vandrelcam_Close(h_);
    usbsim::Reset();
}

void SoakCamera::OnEvent(unsigned code, void* context) {
    if (code != VANDRELCAM_EVENT_IMAGE) return;
    auto* self = static_cast<SoakCamera*>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    ++self->images_;
    self->arrived_.notify_one();
}

bool SoakCamera::Start() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before the stream starts, so no event of the new run is lost.
        images_ = taken_ = 0;
    }
    return Vandrelcam_StartPullModeWithCallback(h_, &OnEvent, this) >= 0;
}

double SoakCamera::Stop() {
    const auto begin = Clock::now();
    Vandrelcam_Stop(h_);
    return Seconds(Clock::now() - begin);
}

double SoakCamera::PullNext() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return images_ > taken_; }))
            return -1;
        // Takes all events so far at once: with 5 counted and 2 taken, one pull covers three and
        // the next waits for a sixth.
        taken_ = images_;
    }
    // The lock is released by now, so the callback can go on counting during the copy, and the
    // wait is not timed.
    const auto begin = Clock::now();
    OrvixcamFrameInfoV2 info{};
    const HRESULT hr = Vandrelcam_PullImageV2(h_, frame_.data(), 24, &info);
    const double took = Seconds(Clock::now() - begin);
    return hr == S_OK && info.width == kWidth && info.height == kHeight ? took : -1;
}

MemoryUse MemoryNow() {
    MemoryUse use;
    unsigned long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second field counts pages: 1000 resident pages of 4096 bytes give 4096000.
        if (std::fscanf(f, "%lu %lu", &pages, &resident) == 2)
            use.resident = uint64_t{resident} * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        std::fclose(f);
    }
    use.heap = mallinfo2().uordblks;
    return use;
}

}  // namespace vandrel::bench
