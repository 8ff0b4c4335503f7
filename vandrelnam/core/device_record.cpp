// The device record's fields as the library fills them.
#include <cstring>

#include "core/camera_source.h"

namespace vandrelnam {

static_assert(sizeof(OrvixnamDevice) == 1672, "the device record is 1672 bytes");
static_assert(offsetof(OrvixnamDevice, name) == 128, "name at byte 128");
static_assert(offsetof(OrvixnamDevice, capabilities) == 644, "capabilities at byte 644");
// Entries of 16 bytes for ids 0 to 63 fill the rest of the record: 648 + 64 × 16 = 1672.
static_assert(offsetof(OrvixnamDevice, para) == 648, "parameter entries at byte 648");
static_assert(sizeof(OrvixnamResolution) == 4 + 8 * VANDRELNAM_MAX_RESOLUTION,
              "the resolution record");

void SetText(char* field, size_t size, const char* text) {
    if (size == 0) return;
    std::memset(field, 0, size);
    // One byte is held back for the NUL: a field of 8 keeps "abcdefg" of "abcdefghij". A null text
    // leaves the field empty.
    if (text) std::strncpy(field, text, size - 1);
}

void SetPara(OrvixnamDevice& device, int id, int min, int max, int def) {
    if (id < 0 || id >= VANDRELNAM_MAX_PARA) return;
    device.para[id] = OrvixnamParaRange{0, min, max, def};
}

bool HasPara(const OrvixnamDevice& device, int id) {
    // Presence is a zero in `absent`, so a zeroed record claims every parameter that has a range;
    // a missing one needs a nonzero mark.
    return id >= 0 && id < VANDRELNAM_MAX_PARA && device.para[id].absent == 0;
}

}  // namespace vandrelnam
