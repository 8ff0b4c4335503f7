#pragma once
// Byte luma weight tables (used by the clarity factor), built once.
#include <cstdint>

namespace vandrel {

struct LumaTables {
    uint8_t red[256];    // trunc(v * 0.299)
    uint8_t green[256];  // trunc(v * 0.587)
    uint8_t blue[256];   // trunc(v * 0.114)
};

// The tables; built on first use in double precision.
const LumaTables& GetLumaTables();

// Builds the tables at library load.
void InitLumaTables();

}  // namespace vandrel
