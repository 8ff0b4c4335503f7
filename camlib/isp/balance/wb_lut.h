#pragma once
// White-balance tables of the raw frame: building them from the gains, and
// applying them to Bayer data before the demosaic.
#include <cstdint>

namespace vandrel {

// What the table routines read of the pipeline.
struct WbLutParams {
    int32_t wbGain[3];      // R, G, B; only the ratios matter
    int32_t initWbGain[3];  // R, G, B; 256 = 1.0
    uint8_t bitDepth;       // depth of the working samples
    bool hardwareIsp;       // the camera balances in its own image processor
};

// What the pipeline takes over after a table update.
struct WbLutOutcome {
    bool lutOn;               // new value of the pipeline's wbLutOn
    bool sendHardware;        // call HwWbCallback with hardwareGain
    int32_t hardwareGain[3];  // R, G, B; 256 = 1.0
};

// Tables of 65536 (Ushort) or 256 (Byte) entries each; entries above the
// depth's maximum are not written. Equal effective gains leave them unchanged.
WbLutOutcome UpdateWbLutUshort(const WbLutParams& params, uint16_t* tableR, uint16_t* tableG,
                               uint16_t* tableB);
WbLutOutcome UpdateWbLutByte(const WbLutParams& params, uint8_t* tableR, uint8_t* tableG,
                             uint8_t* tableB);

// siteColour: colour (0 red, 1 green, 2 blue) of each site of the 2x2 cell at
// index (x & 1) * 2 + (y & 1), i.e. the R, G, B channel-map row of the frame's
// order code. The raw frame is width x height samples with no row gap.
void ApplyWbLutUshort(const uint8_t siteColour[4], const uint16_t* tableR, const uint16_t* tableG,
                      const uint16_t* tableB, int width, int height, uint16_t* raw);
// simdEnabled (the pipeline's switch) lets the AVX2 form of the 8-bit pass run
// where the processor has it; it gives exactly the plain result.
void ApplyWbLutByte(const uint8_t siteColour[4], const uint8_t* tableR, const uint8_t* tableG,
                    const uint8_t* tableB, int width, int height, uint8_t* raw,
                    bool simdEnabled = true);

}  // namespace vandrel
