#pragma once
// The camera panel's list of connected cameras: up to 128 enumeration
// records, compared byte for byte to tell whether anything changed, and
// searched by identifier to keep the chosen camera across re-plugging.
#include <array>
#include <cstddef>
#include <optional>

#include "vandrelcam.h"

namespace vandrel::twain {

constexpr size_t kMaxCameras = 128;

struct CameraList {
    std::array<OrvixcamDeviceV2, kMaxCameras> records{};
    unsigned count = 0;
};

// The same count and the same bytes in every record the counts cover.
bool SameCameras(const CameraList& a, const CameraList& b);

// The first record with this identifier (compared up to its terminator).
std::optional<unsigned> FindCamera(const CameraList& list, const VANDRELCAM_IDCHAR* id);

// What the list selects after a new enumeration: the current camera again
// when it has an identifier (none when it is gone), else the first entry.
std::optional<unsigned> SelectionAfterEnumeration(const CameraList& list,
                                                  const OrvixcamDeviceV2* current);

// Whether choosing `index` opens a camera: it is in the list and not the one
// already open.
bool ChoiceOpensCamera(const CameraList& list, int index, const OrvixcamDeviceV2* openCamera);

}  // namespace vandrel::twain
