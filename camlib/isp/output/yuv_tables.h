#pragma once
// Integer tables of the YUV-to-RGB conversion, built once and read-only after.
#include <cstdint>

namespace vandrel {

struct YuvTables {
    int32_t luma[256];        // trunc((v - 16) * 1.164)
    int32_t redFromV[256];    // trunc((v - 128) * 1.596)
    int32_t greenFromV[256];  // trunc((v - 128) * 0.813)
    int32_t greenFromU[256];  // trunc((v - 128) * 0.391)
    int32_t blueFromU[256];   // trunc((v - 128) * 2.018)
};

// The tables; built on first use (products in single precision, truncated).
const YuvTables& GetYuvTables();

// Builds the tables at library load so no frame pays for it.
void InitYuvTables();

}  // namespace vandrel
