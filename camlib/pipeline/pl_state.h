#pragma once
// The pipeline's settings in their portable form: a 176-byte little-endian
// record kept across pipeline re-creation and inside every stored preset, so
// its byte layout is a stored format. Bytes 0..171 are the pipeline's settings
// block; rectangles travel as fractions of the frame x 10^7.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "vandrelcam.h"

namespace vandrel {

struct PlPipeline;
struct PlRect;

constexpr int32_t kRelFull = 10000000;
constexpr int32_t kRelRectLow = 4000000;
constexpr int32_t kRelRectHigh = 6000000;

// Packed by construction: every field sits at its natural alignment, and the
// offsets below are checked, so there is no padding anywhere.
struct PlState {
    uint8_t processFlags;
    uint8_t aeTarget;
    uint16_t expoGain;
    uint32_t aeEnable;
    uint32_t expoTime;
    int32_t hue;
    int32_t saturation;
    int32_t brightness;
    int32_t contrast;
    int32_t gamma;
    uint8_t monochrome;
    uint8_t aePercent;
    uint8_t VideoDemosaic;
    uint8_t StillDemosaic;
    uint8_t mirrorDirection;
    uint8_t antiShutterEffect;
    uint8_t dynDefectT1;
    uint8_t dynDefectT2;
    int32_t wbTemp;         // RGB-gain mode: red gain in bits 0..15, green in 16..31
    int32_t wbTint;         // RGB-gain mode: blue gain
    uint8_t LevelRange[8];  // low[0..3], high[0..3]
    int32_t aeRectRel[4];
    int32_t awbRectRel[4];
    uint8_t vignetEnable;
    uint8_t unused59;
    uint16_t expoTimeDamp;
    uint32_t unused5C;
    double vignetAmount;
    double vignetMidPoint;
    uint8_t lightFrequency;
    uint8_t unused71;
    uint16_t expoGainDamp;
    uint32_t pipeFlags;
    int32_t abbRectRel[4];
    uint16_t blackOffset[3];
    uint8_t aePolicy;
    uint8_t unused8F;
    uint32_t aeThreshold;
    int32_t pseudoStart;
    int32_t pseudoEnd;
    int8_t pseudoIndex;
    uint8_t stateReserved[15];
    uint32_t recordOnly;  // never copied into a pipeline
};

// Bytes of the record that are the pipeline's settings block.
constexpr size_t kPlSettingsBytes = 172;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the state record is little-endian");
static_assert(std::is_standard_layout_v<PlState> && std::is_trivially_copyable_v<PlState>);
static_assert(sizeof(PlState) == 176);
static_assert(offsetof(PlState, processFlags) == 0x00);
static_assert(offsetof(PlState, aeTarget) == 0x01);
static_assert(offsetof(PlState, expoGain) == 0x02);
static_assert(offsetof(PlState, aeEnable) == 0x04);
static_assert(offsetof(PlState, expoTime) == 0x08);
static_assert(offsetof(PlState, hue) == 0x0C);
static_assert(offsetof(PlState, saturation) == 0x10);
static_assert(offsetof(PlState, brightness) == 0x14);
static_assert(offsetof(PlState, contrast) == 0x18);
static_assert(offsetof(PlState, gamma) == 0x1C);
static_assert(offsetof(PlState, monochrome) == 0x20);
static_assert(offsetof(PlState, aePercent) == 0x21);
static_assert(offsetof(PlState, VideoDemosaic) == 0x22);
static_assert(offsetof(PlState, StillDemosaic) == 0x23);
static_assert(offsetof(PlState, mirrorDirection) == 0x24);
static_assert(offsetof(PlState, antiShutterEffect) == 0x25);
static_assert(offsetof(PlState, dynDefectT1) == 0x26);
static_assert(offsetof(PlState, dynDefectT2) == 0x27);
static_assert(offsetof(PlState, wbTemp) == 0x28);
static_assert(offsetof(PlState, wbTint) == 0x2C);
static_assert(offsetof(PlState, LevelRange) == 0x30);
static_assert(offsetof(PlState, aeRectRel) == 0x38);
static_assert(offsetof(PlState, awbRectRel) == 0x48);
static_assert(offsetof(PlState, vignetEnable) == 0x58);
static_assert(offsetof(PlState, unused59) == 0x59);
static_assert(offsetof(PlState, expoTimeDamp) == 0x5A);
static_assert(offsetof(PlState, unused5C) == 0x5C);
static_assert(offsetof(PlState, vignetAmount) == 0x60);
static_assert(offsetof(PlState, vignetMidPoint) == 0x68);
static_assert(offsetof(PlState, lightFrequency) == 0x70);
static_assert(offsetof(PlState, unused71) == 0x71);
static_assert(offsetof(PlState, expoGainDamp) == 0x72);
static_assert(offsetof(PlState, pipeFlags) == 0x74);
static_assert(offsetof(PlState, abbRectRel) == 0x78);
static_assert(offsetof(PlState, blackOffset) == 0x88);
static_assert(offsetof(PlState, aePolicy) == 0x8E);
static_assert(offsetof(PlState, unused8F) == 0x8F);
static_assert(offsetof(PlState, aeThreshold) == 0x90);
static_assert(offsetof(PlState, pseudoStart) == 0x94);
static_assert(offsetof(PlState, pseudoEnd) == 0x98);
static_assert(offsetof(PlState, pseudoIndex) == 0x9C);
static_assert(offsetof(PlState, stateReserved) == 0x9D);
static_assert(offsetof(PlState, recordOnly) == 0xAC);

// pipeFlags bits.
enum PlPipeFlags : uint32_t {
    kPlNegative = 0x01,
    kPlRotate90 = 0x08,
    kPlRotate180 = 0x10,
    kPlRotate270 = 0x20,
    kPlRotateBits = 0x38,
    kPlCg1 = 0x40,
    kPlCurve1 = 0x80,
    kPlCurve2 = 0x100,
    kPlCg2 = 0x200,
    kPlStaticDefect = 0x1000,
    kPlLowNoise = 0x4000,
    kPlUsmShift = 20,
    kPlUsmMask = 0x1FFu << 20,
};

// processFlags bit: apply the caller's linear table to raw data.
constexpr uint8_t kPlProcessLinear = 0x04;

// Defaults for p's camera.
void DefaultPipelineState(const PlPipeline& p, PlState* s);
// 0; E_UNEXPECTED for a null pipeline; E_POINTER for a null state.
HRESULT GetPipelineState(const PlPipeline* p, PlState* s);
// Applies an untrusted state: every field is brought into its range first.
// 0; E_UNEXPECTED for a null pipeline; E_POINTER for a null state; E_FAIL when
// the state lock could not be taken.
HRESULT SetPipelineState(PlPipeline* p, const PlState* s);

// Pixels (left, top, right, bottom) to fractions x 10^7 of p's frame.
void RectToRelative(const PlPipeline& p, const int32_t pixels[4], int32_t relative[4]);
// Fractions to pixels inside p's frame, ordered so that left <= right, top <= bottom.
void MapRectToImage(const PlPipeline& p, int32_t pixels[4], const int32_t relative[4]);

}  // namespace vandrel
