#pragma once
// The 23 built-in pseudo-colour maps: control points (0..1, single precision)
// of red, green and blue, equally spaced over the grey range.
#include <cstdint>

namespace vandrel {

constexpr int kColormapCount = 23;

struct ColormapDefinition {
    const char* name;
    uint32_t count;  // control points per channel
    const float* red;
    const float* green;
    const float* blue;
};

// Map `index` of 1..23, or null.
const ColormapDefinition* BuiltinColormap(int index);

}  // namespace vandrel
