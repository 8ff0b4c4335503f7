#pragma once
// The network camera's parameters by number: which CameraParam slot each id
// fills and which event reports a change the camera made, the ids each
// panel slot puts with the event it sends, and the orders in which the
// record's ranges and the camera's values are read.
#include <array>

#include "camera/base/camera_events.h"
#include "common/camera_param.h"
#include "vandrelnam.h"

namespace ncam {

constexpr int kNoEvent = -1;

// Ids without a slot of their own.
constexpr int kIdWbLeft = 32, kIdWbTop = 33, kIdWbWidth = 34, kIdWbHeight = 35;
constexpr int kIdVFlip = 36, kIdHFlip = 37, kIdVFlipAlt = 129, kIdHFlipAlt = 130;
constexpr int kIdResolution = 39;
constexpr int kIdMono = 128;

// One parameter id: its slot and the event sent when the camera reports a
// change of it (kNoEvent for none).
struct ParamId {
    int id;
    stParam CameraParam::*slot;
    int event;
};
extern const std::array<ParamId, 26> kParamIds;
// The entry of `id`, null for ids outside the table.
const ParamId* findParamId(int id);

// Panel slots that put one id and may report it: the id, and the event
// the slot sends (kNoEvent for none).
enum Slot {
    SlotAutoExp,
    SlotLowLight,
    SlotExpTarget,
    SlotExpTime,
    SlotExpGain,
    SlotAutoWb,
    SlotWbTemp,
    SlotWbTint,
    SlotWbR,
    SlotWbG,
    SlotWbB,
    SlotHue,
    SlotSat,
    SlotBri,
    SlotContrast,
    SlotGamma,
    SlotSharpness,
    SlotDenoise,
    SlotMono,
    SlotFrequency,
    SlotCount
};
struct SlotSpec {
    int id;
    int event;
};
extern const std::array<SlotSpec, SlotCount> kSlots;

// Ids whose range and default come from the device record, in that order.
extern const std::array<int, 20> kRangeIds;
// Ids read from the camera after opening (36 and 37 stand for the flips
// whichever id they use), in that order; the resolution id fills both
// resolution slots.
extern const std::array<int, 24> kOpenReadIds;
// Ids refreshed from the camera before the values are stored.
extern const std::array<int, 23> kSaveReadIds;

// The record's entry of an id below the record's table; null above it.
const OrvixnamParaRange* recordEntry(const OrvixnamDevice& device, int id);
bool recordHas(const OrvixnamDevice& device, int id);
// The ids the flips use: 129 and 130 where the record marks 36 or 37 absent.
int vFlipId(const OrvixnamDevice& device);
int hFlipId(const OrvixnamDevice& device);
// An id of the read lists as the camera takes it.
int cameraId(const OrvixnamDevice& device, int id);

}  // namespace ncam
