#pragma once
// The sensor programming the Sony-sensor models share: the initialisation
// list every start sends, the readout modes and the standby sequences.
#include <cstddef>
#include <cstdint>

#include "models/sony/sony_list.h"

namespace vandrel::sony {

// The 27 fixed sensor writes of every start, as (window register, value) words.
extern const uint16_t kSensorInitList[54];

enum class Readout : uint8_t {
    kFull,         // 5440 x 3648 of Model21 and Model23
    kFullModel22,  // 5440 x 3648 of Model22 (its pixel depth changes registers 0x05, 0x06)
    kCropModel22,  // centred 4096 x 2160 of Model22
    kBin2,         // 2736 x 1824
    kBin3,         // 1824 x 1216
};

// Sensor registers 0x03 to 0x07 of page 0 for `mode`; `deep` for pixel data
// above 8 bits.
void AppendReadoutMode(SonyList& list, Readout mode, bool deep);

// Sensor standby entry.
void AppendEnterStandby(SonyList& list);
// Standby released, then the master start; the pauses are the model's.
constexpr uint16_t kReleasePauseMs = 10;
constexpr uint16_t kRunPauseMs = 30;
void AppendLeaveStandby(SonyList& list, uint16_t releasePauseMs = kReleasePauseMs,
                        uint16_t runPauseMs = kRunPauseMs);

}  // namespace vandrel::sony
