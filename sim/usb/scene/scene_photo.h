#pragma once
// The photograph a simulated sensor looks at: 8-bit RGB, rows from the top,
// decoded once from the PNG compiled into the simulator.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

struct ScenePhoto {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3

    // Channel `c` (0 R, 1 G, 2 B) at (x, y), 0..255.
    uint8_t At(uint32_t x, uint32_t y, int c) const {
        return rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
    }
};

// The built-in scene; empty (0 x 0) if its data could not be decoded.
VANDREL_USBSIM_API const ScenePhoto& DefaultScenePhoto();

}  // namespace vandrel::usbsim
