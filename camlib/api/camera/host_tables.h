#pragma once
// What the camera object keeps of the host's own data once an operation has
// taken it: copies of the curve and linear tables (the pipelines point into
// them) and the host's demosaic callback (the pipeline calls it through a
// function of the library, whose form it knows).
#include <cstdint>
#include <vector>

#include "vandrelcam.h"

namespace vandrel {

struct HostTables {
    std::vector<uint8_t> curve8;     // 256 entries, or empty
    std::vector<uint16_t> curve16;   // 65536 entries, or empty
    std::vector<uint8_t> linear8;    // 256 entries, or empty
    std::vector<uint16_t> linear16;  // 65536 entries, or empty
};

struct HostDemosaic {
    PVANDRELCAM_DEMOSAIC_CALLBACK callback = nullptr;
    void* context = nullptr;
};

}  // namespace vandrel
