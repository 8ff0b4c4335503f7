#pragma once
// Bayer order codes: which colour each site of the 2x2 filter cell at the image's
// top-left corner sees, their four-character codes, the per-pipeline channel map
// and the code of a cropped frame.
#include <cstdint>

namespace vandrel {

// 0 "GBRG": G R / B G;  1 "RGGB": R G / G B;  2 "BGGR": B G / G R;  3 "GRBG": G B / R G
// (first row over second row). Codes above 3 are outside every routine's contract.
enum BayerOrderCode : uint8_t {
    kBayerGbrg = 0,
    kBayerRggb = 1,
    kBayerBggr = 2,
    kBayerGrbg = 3,
};

constexpr uint32_t kFourCcGbrg = 0x47524247;
constexpr uint32_t kFourCcRggb = 0x42474752;
constexpr uint32_t kFourCcBggr = 0x52474742;
constexpr uint32_t kFourCcGrbg = 0x47425247;
constexpr uint32_t kFourCcMono = 0x59595959;  // "YYYY"

// Four-character code of an order code; every code above 2 gives "GRBG".
uint32_t BayerFourCc(uint8_t code);

// Channel map: 16 entries, four per order code, entry index (x & 1) * 2 + (y & 1),
// value the output channel (0..2) of the colour sampled there. Green is channel 1.
using BayerChannelMap = uint8_t[16];
constexpr int BayerSiteIndex(int x, int y) {
    return (x & 1) * 2 + (y & 1);
}

// The map for R, G, B output (red to channel 0) or B, G, R output (blue to channel 0).
const uint8_t* BayerChannelMapFor(bool colorBgr);

// Order code of a frame cropped at (left, top): the uncropped cell seen from the
// crop origin. An odd column swaps the letters within each row of the cell, an
// odd row swaps the cell's two rows.
uint8_t ShiftBayerOrder(uint8_t code, uint32_t left, uint32_t top);

}  // namespace vandrel
