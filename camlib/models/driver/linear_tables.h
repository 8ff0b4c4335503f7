#pragma once
// The models' default 8-bit linear tables (256 entries each, non-decreasing,
// 0 at entry 0 and 255 at entry 255). Several models share a table.
#include <cstdint>

namespace vandrel {

// Model01, Model09 and Model26.
extern const uint8_t kLinearModel01[256];
// Model02, Model04, Model10, Model11 and Model12.
extern const uint8_t kLinearModel02[256];
// Model06 and Model15.
extern const uint8_t kLinearModel06[256];
// Model08, Model17 and Model18.
extern const uint8_t kLinearModel08[256];
// Model19.
extern const uint8_t kLinearModel19[256];

}  // namespace vandrel
