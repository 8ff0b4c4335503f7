#pragma once
// The listed defect pixels of an RGB image, each replaced per channel by its
// neighbours: the repair step of the dark-field correction on RGB/YUV frames.
#include <cstddef>
#include <cstdint>

namespace vandrel {

// `list`: `count` u16 values, pairs (x, y) in image rows of the buffer. Each
// listed pixel's colour samples become the mean of its left, right, upper
// and lower neighbours (their sum >> 2 inside the image); on the border only
// the neighbours inside the image count. Pixels outside the image are
// skipped and a trailing half pair is ignored. Rows step by the padded pitch.
void RepairDefectListRgb(uint8_t* image, int width, int height, uint8_t channels,
                         const uint16_t* list, size_t count);

}  // namespace vandrel
