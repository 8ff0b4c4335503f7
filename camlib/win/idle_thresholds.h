#pragma once
// Processor policy 1: while cameras stream, the active power scheme's
// processor idle thresholds are set so that the processors stay out of deep
// idle states; the values found are restored afterwards.
#include <memory>

#include "win/power_api.h"

namespace vandrel::win {

// The processor power subgroup and the three settings, each kept for AC and
// for DC power.
extern const Guid kProcessorSubgroup;
struct IdleSetting {
    Guid id;
    DWORD wanted;  // the value while cameras stream
};
constexpr int kIdleSettingCount = 3;
extern const IdleSetting kIdleSettings[kIdleSettingCount];

class IdleThresholds {
  public:
    explicit IdleThresholds(std::unique_ptr<PowerApi> power) : power_(std::move(power)) {}

    // start_cpu_powrprof: reads the six values of the active scheme and
    // changes those that differ from the wanted ones, remembering each value
    // changed and the scheme. Nothing without an active scheme.
    void Start();
    // stop_cpu_powrprof: writes the remembered values back to the remembered
    // scheme and re-applies it when it is still the active one.
    void Stop();
    // Some value is still changed.
    bool AnyChanged() const;

  private:
    // One of the six values: changed by Start, and the value it had.
    struct Slot {
        bool changed = false;
        DWORD saved = 0;
    };
    void MarkIfChanging(const Guid& scheme, int setting, bool ac);
    DWORD Write(const Guid& scheme, int setting, bool ac, DWORD value);

    std::unique_ptr<PowerApi> power_;
    Slot slots_[kIdleSettingCount][2];  // [setting][0 AC, 1 DC]
    Guid scheme_{};
};

}  // namespace vandrel::win
