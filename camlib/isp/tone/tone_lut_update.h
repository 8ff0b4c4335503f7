#pragma once
// Rebuilds a pipeline's tone LUT, or, on a camera with its own image
// processor, computes the LUT at the processor's table depth and hands it to
// the camera through the owner's tone callback.
#include <cstdint>

namespace vandrel {

// Programs the camera's gamma table: `table` holds 2^bits unsigned 16-bit
// entries and lives only for the call (copy what is kept).
using HwToneCallback = void (*)(const uint16_t* table, uint8_t bits, void* context);

// The pipeline and model fields the rebuild reads.
struct ToneLutParams {
    uint8_t bitDepth = 8;  // the pipeline's depth
    int32_t contrast = 0;
    int32_t brightness = 0;
    int32_t gamma = 100;
    bool hardwareIsp = false;   // model flag: the camera has its own image processor
    bool softwareTone = false;  // tone and curve stay in software anyway
    bool curveSupported = false;
    uint8_t hwLutDepth = 0;  // bits per index of the camera's gamma table, 8..16
    uint32_t pipeFlags = 0;  // curve bits
    const uint8_t* userCurve8 = nullptr;
    const uint16_t* userCurve16 = nullptr;
    HwToneCallback hwTone = nullptr;
    void* hwToneContext = nullptr;
};

// True when the tone LUT goes to the camera rather than into the software LUT.
inline bool ToneRunsInCamera(const ToneLutParams& p) {
    return p.hardwareIsp && !p.softwareTone;
}

// 16-bit pipeline; `toneLut` has room for 65536 entries. On the camera path
// the LUT at the camera's depth (other than 8) is computed into `toneLut`.
// False for a depth out of range (nothing written, nothing sent).
bool UpdateToneLutUshort(const ToneLutParams& params, uint16_t* toneLut);

// 8-bit pipeline; `toneLut` has 256 entries and is left alone on the camera path.
bool UpdateToneLutByte(const ToneLutParams& params, uint8_t* toneLut);

}  // namespace vandrel
