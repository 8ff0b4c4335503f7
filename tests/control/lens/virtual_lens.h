#pragma once
// The lens controller on a clock of its own: a simulated lens answers its
// commands at once, and every sleep of the lens thread moves the clock on,
// delivers the move reports that are due and publishes a focus measure per
// frame period. A search then takes no real time and runs the same way
// every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "control/lens/lens_codes.h"
#include "control/lens/lens_control.h"
#include "sim/usb/lens/sim_lens.h"

namespace vandrel::test {

class VirtualLens : public lens::LensLink, public lens::LensTiming {
  public:
    struct Exchange {
        bool write;
        uint16_t code;
        uint16_t value;
    };

    explicit VirtualLens(const usbsim::SimLensConfig& config = {}) : lens_(config) {}

    void Attach(lens::LensControl& control) { control_ = &control; }

    HRESULT Write(uint16_t code, uint16_t value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        journal_.push_back({true, code, value});
        lens_.Write(code, value, now_);
        return S_OK;
    }
    HRESULT Read(uint16_t code, uint16_t* value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        *value = lens_.Read(code, now_);
        journal_.push_back({false, code, *value});
        return S_OK;
    }
    void SleepMs(uint32_t ms) override {
        uint8_t report[lens::kReportBytes];
        bool reported = false;
        std::vector<std::pair<uint32_t, uint64_t>> measures;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            now_ += ms;
            reported = lens_.TakeReport(now_, report);
            while (frames_ && nextFrame_ <= now_) {
                uint32_t count = 0;
                uint64_t sum = 0;
                lens_.Measure(nextFrame_, count, sum);
                measures.emplace_back(count, sum);
                nextFrame_ += frameMs_;
            }
            if (!frames_) nextFrame_ = now_;
        }
        if (reported) control_->PutMoveReport(report, lens::kReportBytes);
        for (const auto& m : measures)
            control_->PutFocusMeasure(m.first, ++sequence_, double(m.second) / m.first);
        NoteStatus();
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            hook = onSleep_;
        }
        if (hook) hook();
        std::this_thread::yield();
    }
    uint32_t NowMs() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<uint32_t>(now_);
    }

    // ---- The test's side ----
    template <class Use>
    auto With(Use use) {
        std::lock_guard<std::mutex> lock(mutex_);
        return use(lens_);
    }
    void SetFrames(bool on) {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_ = on;
    }
    std::vector<Exchange> Journal() {
        std::lock_guard<std::mutex> lock(mutex_);
        return journal_;
    }
    uint32_t Writes(uint16_t code) {
        return With([code](usbsim::SimLens& l) { return l.Writes(code); });
    }
    int32_t Position() {
        return With([this](usbsim::SimLens& l) { return l.Position(now_); });
    }
    double Now() {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }
    // The statuses the controller showed, each change once.
    std::vector<uint32_t> Statuses() {
        std::lock_guard<std::mutex> lock(mutex_);
        return statuses_;
    }

    // Runs on the lens thread after each sleep, until the controller goes.
    void SetOnSleep(std::function<void()> hook) {
        std::lock_guard<std::mutex> lock(mutex_);
        onSleep_ = std::move(hook);
    }

  private:
    void NoteStatus() {
        const uint32_t status = control_->State().status;
        std::lock_guard<std::mutex> lock(mutex_);
        if (statuses_.empty() || statuses_.back() != status) statuses_.push_back(status);
    }

    std::mutex mutex_;
    usbsim::SimLens lens_;
    lens::LensControl* control_ = nullptr;
    double now_ = 0;
    bool frames_ = true;
    double frameMs_ = 10;
    double nextFrame_ = 0;
    uint32_t sequence_ = 0;
    std::vector<Exchange> journal_;
    std::vector<uint32_t> statuses_;
    std::function<void()> onSleep_;
};

// The controller over a virtual lens, its thread running.
class LensControlTest : public ::testing::Test {
  protected:
    static const char* NameOf(uint16_t id) { return id == 241 ? "Lens 241" : nullptr; }

    void Make(const usbsim::SimLensConfig& config = {}, lens::LensWaits waits = {}) {
        control.reset();
        virtualLens = std::make_unique<VirtualLens>(config);
        control = std::make_unique<lens::LensControl>(*virtualLens, *virtualLens, &NameOf, waits);
        virtualLens->Attach(*control);
        control->Start();
    }
    void TearDown() override { control.reset(); }

    // Waits until `done` holds, bounded by the lens clock: on a loaded
    // machine the lens thread runs late in real time but its clock still
    // moves on, so the wait gives up only once that clock has run `lensMs`
    // past its reading now, or when it has stood still for a real minute
    // (a lens thread that stopped sleeping).
    bool WaitFor(const std::function<bool()>& done, double lensMs = 60000) {
        constexpr auto kStandstill = std::chrono::seconds(60);
        const double start = virtualLens->Now();
        double last = start;
        auto lastMoved = std::chrono::steady_clock::now();
        while (!done()) {
            const double now = virtualLens->Now();
            if (now - start > lensMs) {
                ADD_FAILURE() << "still waiting after " << lensMs << " ms of the lens clock";
                return false;
            }
            const auto real = std::chrono::steady_clock::now();
            if (now != last) {
                last = now;
                lastMoved = real;
            } else if (real - lastMoved > kStandstill) {
                ADD_FAILURE() << "the lens clock stood still at " << now << " ms";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Initialises the lens and waits until it follows the host.
    bool Initialise() {
        control->SetMode(lens::kModeInit);
        return WaitFor([this] { return control->State().flags[0] == 1; });
    }
    // One search in `mode`; true once it has ended with a final status
    // (and, for a single search, the controller follows the host again).
    bool Search(uint32_t mode = lens::kModeOnce) {
        const size_t seen = virtualLens->Statuses().size();
        control->SetMode(mode);
        return WaitFor([this, mode, seen] {
            const std::vector<uint32_t> st = virtualLens->Statuses();
            if (std::find(st.begin() + std::min(seen, st.size()), st.end(),
                          lens::kStatusSearching) == st.end())
                return false;
            if (st.back() == lens::kStatusSearching) return false;
            return mode == lens::kModeContinuous || control->State().mode == lens::kModeTrack;
        });
    }
    uint32_t Status() const { return control->State().status; }

    std::unique_ptr<VirtualLens> virtualLens;
    std::unique_ptr<lens::LensControl> control;
};

}  // namespace vandrel::test
