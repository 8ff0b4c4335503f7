/*
 * Overrides processor idle settings in the active power scheme and later puts the old values back.
 * Start reads all six values into slots_, writes those that differ and remembers the scheme; Stop
 * works from slots_ and scheme_ alone. Start clears slots_, so a Stop has to come between two
 * Starts or the saved values are lost.
 */
#include "win/idle_thresholds.h"

#include <cstring>

namespace vandrel::win {

const Guid kProcessorSubgroup = {
    0x54533251, 0x82BE, 0x4824, {0x96, 0xC1, 0x47, 0xB6, 0x0B, 0x74, 0x0D, 0x00}};

const IdleSetting kIdleSettings[kIdleSettingCount] = {
    // processor idle threshold scaling
    {{0x6C2993B0, 0x8F48, 0x481F, {0xBC, 0xC6, 0x00, 0xDD, 0x27, 0x42, 0xAA, 0x06}}, 0},
    // processor idle demote threshold
    {{0x4B92D758, 0x5A24, 0x4851, {0xA4, 0x70, 0x81, 0x5D, 0x78, 0xAE, 0xE1, 0x19}}, 100},
    // processor idle promote threshold
    {{0x7B224883, 0xB3CC, 0x4D79, {0x81, 0x9F, 0x83, 0x74, 0x15, 0x2C, 0xBE, 0x7C}}, 100},
};

namespace {

constexpr bool kAc = true;
constexpr bool kDc = false;
int SourceIndex(bool ac) {
    return ac ? 0 : 1;
}

}  // namespace

// A value counts only as a DWORD of 4 bytes; anything else leaves the setting
// alone.
void IdleThresholds::MarkIfChanging(const Guid& scheme, int setting, bool ac) {
    DWORD type = kRegNone;
    BYTE buffer[4] = {};
    DWORD size = sizeof buffer;
    const Guid& id = kIdleSettings[setting].id;
    const DWORD error =
        ac ? power_->ReadAcValue(scheme, kProcessorSubgroup, id, &type, buffer, &size)
           : power_->ReadDcValue(scheme, kProcessorSubgroup, id, &type, buffer, &size);
    if (error != kErrorSuccess || type != kRegDword || size != sizeof buffer) return;
    DWORD value;
    // Copying the bytes avoids reading the buffer through a pointer of another type.
    std::memcpy(&value, buffer, sizeof value);
    Slot& slot = slots_[setting][SourceIndex(ac)];
    // A value that already matches is not marked, so neither Start nor Stop writes it. If the
    // promote threshold reads 60, then 60 is saved, 100 is written, and Stop writes 60 back.
    if (value != kIdleSettings[setting].wanted) {
        slot.changed = true;
        slot.saved = value;
    }
}

DWORD IdleThresholds::Write(const Guid& scheme, int setting, bool ac, DWORD value) {
    const Guid& id = kIdleSettings[setting].id;
    return ac ? power_->WriteAcValueIndex(scheme, kProcessorSubgroup, id, value)
              : power_->WriteDcValueIndex(scheme, kProcessorSubgroup, id, value);
}

void IdleThresholds::Start() {
    for (auto& setting : slots_)
        for (Slot& slot : setting) slot = Slot{};
    Guid active{};
    // All slots are clear at this point, so a later Stop does nothing.
    if (power_->GetActiveScheme(&active) != kErrorSuccess) return;
    for (int s = 0; s < kIdleSettingCount; ++s) {
        MarkIfChanging(active, s, kAc);
        MarkIfChanging(active, s, kDc);
    }
    if (!AnyChanged()) return;
    for (int s = 0; s < kIdleSettingCount; ++s) {
        for (const bool ac : {kAc, kDc})
            if (slots_[s][SourceIndex(ac)].changed) Write(active, s, ac, kIdleSettings[s].wanted);
    }
    // Written values take effect once the scheme is activated again, even though it is already the
    // active one.
    power_->SetActiveScheme(active);
    // Kept because the user may pick another scheme before Stop; the old values belong to this
    // one.
    scheme_ = active;
}

void IdleThresholds::Stop() {
    if (!AnyChanged()) return;
    for (int s = 0; s < kIdleSettingCount; ++s) {
        for (const bool ac : {kAc, kDc}) {
            Slot& slot = slots_[s][SourceIndex(ac)];
            if (slot.changed) Write(scheme_, s, ac, slot.saved);
            // Clearing each slot makes a second Stop return at once.
            slot = Slot{};
        }
    }
    Guid active{};
    // If another scheme is active by now, activating the remembered one would undo that choice.
    if (power_->GetActiveScheme(&active) == kErrorSuccess && active == scheme_)
        power_->SetActiveScheme(scheme_);
}

bool IdleThresholds::AnyChanged() const {
    for (const auto& setting : slots_)
        for (const Slot& slot : setting)
            if (slot.changed) return true;
    return false;
}

}  // namespace vandrel::win
