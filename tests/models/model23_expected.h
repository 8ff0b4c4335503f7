/*
 * Computes expected journals without calling the device, for tests to compare with what
 * Model23Journal reads back. Small builders return step lists that Join concatenates: Window and
 * Bandwidth both embed FrameMemory, ModeSetUp chains the mode's parts, and Start puts the opening
 * bulk write before them and single writes after. Order and grouping count, so moving a write from
 * a bulk to a single step changes the result.
 */
#pragma once
// Model23's sequences written out as the camera should see them: the start
// bulk write, the readout modes, windows with their frame-memory and packet
// layout, the line length and the exposure.
#include <cmath>

#include "model23_fixture.h"
#include "sony_expected.h"

namespace vandrel::test {
namespace m23 {

// The sensor writes of a Sony list (page window, value) as triples.
inline M23Steps AsTriples(const SonySteps& steps) {
    M23Steps out;
    for (const SonyStep& s : steps) out.push_back(T(s.reg, s.value));
    return out;
}

inline M23Steps StartBulk(bool deep) {
    M23Steps t{T(0x0400, 3), T(0x0100, 0)};
    for (const M23Step& s : AsTriples(SensorInit())) t.push_back(s);
    t.push_back(TS(0x02, 0x00));
    t.push_back(T(0x0200, deep ? 1 : 0));
    for (uint8_t reg : {0x08, 0x0D, 0x0E, 0x0F, 0x10, 0x11}) t.push_back(TS(reg, 0x00));
    t.push_back(TS(0x1A, 0x01));
    t.push_back(TS(0x45, 0x01));
    for (uint8_t reg : {0x6F, 0x70, 0x71, 0x72}) t.push_back(TS(reg, 0x00));
    // Pauses are entries of the bulk write too, so they count in its header.
    for (const M23Step& s : {TS(0x00, 0x02), P(5), TS(0x00, 0x00), P(25), TS(0x01, 0x11)})
        t.push_back(s);
    return Bulk(t);
}

struct Mode {
    uint32_t width, height;
    uint8_t r3, r4, r5, r6, r7;
    uint32_t xOffset, yOffset;
    uint32_t minVmax;
    uint32_t baseHmax8, baseHmax16;  // old image processor
};
// `res` indexes the table unchecked and must be 0, 1 or 2.
inline const Mode& ModeOf(int res) {
    static const Mode kModes[3] = {
        {5440, 3648, 0x00, 0x00, 0x03, 0x10, 0x00, 92, 40, 3728, 690, 1380},
        {2736, 1824, 0x22, 0x19, 0x11, 0x50, 0x00, 48, 14, 3713, 270, 367},
        {1824, 1216, 0x33, 0x2E, 0x18, 0x10, 0x00, 32, 14, 3744, 220, 220},
    };
    return kModes[res];
}

inline M23Steps Readout(int res) {
    const Mode& m = ModeOf(res);
    return Bulk({TS(0x03, m.r3), TS(0x04, m.r4), TS(0x05, m.r5), TS(0x06, m.r6), TS(0x07, m.r7),
                 T(0x0400, static_cast<uint16_t>(res))});
}

inline M23Steps FrameMemory(uint32_t w, uint32_t h, bool deep) {
    const uint32_t c = w * h * (deep ? 2 : 1) + 4096;
    // Full 8-bit frame: c = 19849216, so d = 25 - 1 = 24. d x c stays below 512000000 and fits 32
    // bits.
    const uint32_t d = 512000000 / c - 1;
    const uint16_t layout = deep ? static_cast<uint16_t>((((w >> 3) & 0x3F) << 8) | (w >> 9))
                                 : static_cast<uint16_t>((((w >> 4) & 0x3F) << 8) | (w >> 10));
    // Counts 1024-byte units per line, plus one for a rest of 16 bytes or more: 5440 8-bit pixels
    // give 5, rest 320, so 6.
    const uint32_t perLine = deep ? (w >> 9) + ((w & 0x1FF) > 7) : (w >> 10) + ((w & 0x3FF) > 15);
    return Join({Bulk({T(0xB600, static_cast<uint16_t>(d)), T(0xB800, c & 0xFFF8),
                       T(0xBA00, static_cast<uint16_t>(c >> 16)),
                       T(0xBC00, static_cast<uint16_t>((d * c) & 0xFFFF)),
                       T(0xBE00, static_cast<uint16_t>((d * c) >> 16))}),
                 {W(0x5A00, layout), W(0x5C00, static_cast<uint16_t>(h * perLine))}});
}

inline M23Steps DdrFlush() {
    return {W(0xB200, 1), F(), W(0xB200, 0)};
}

inline M23Steps Window(int res, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool deep) {
    const Mode& m = ModeOf(res);
    // Width and left edge go out in units of 4 pixels: x = 96 at resolution 1 gives (96 + 48) / 4
    // = 36.
    return Join(
        {Bulk({T(0x0800, static_cast<uint16_t>(w >> 2)), T(0x0900, static_cast<uint16_t>(h)),
               T(0x0A00, static_cast<uint16_t>((x + m.xOffset) >> 2)),
               T(0x0B00, static_cast<uint16_t>(y + m.yOffset))}),
         FrameMemory(w, h, deep), DdrFlush()});
}

inline uint32_t HmaxAt(int res, bool deep, uint8_t bandwidth = 100) {
    const Mode& m = ModeOf(res);
    uint32_t hmax = (deep ? m.baseHmax16 : m.baseHmax8) * 100u / bandwidth;
    // Capped before rounding: 0xFFFE is already even, so the result stays within 16 bits. A share
    // of 7 gives 9857, then 9858; a share of 0 would divide by zero.
    hmax = std::min<uint32_t>(hmax, 0xFFFE);
    return hmax + (hmax % 2);
}

// The line length of the bandwidth share for the window (w, h).
inline M23Steps Bandwidth(int res, uint32_t w, uint32_t h, bool deep, uint8_t bandwidth = 100) {
    return Join({FrameMemory(w, h, deep),
                 {W(0x0700, static_cast<uint16_t>(HmaxAt(res, deep, bandwidth)))}});
}

// The exposure bulk write of `us` at the line length `hmax` and precise rate `p`.
inline M23Steps Exposure(int res, uint32_t us, uint32_t hmax, uint32_t p) {
    static constexpr double kOffset[3] = {209, 157, 135};
    const uint32_t minVmax = ModeOf(res).minVmax;
    const uint64_t u = std::min<uint64_t>(static_cast<uint64_t>(49.005 * us), 0xFFFFFFFFu);
    // At 49.005 clocks per µs, 490050000 is ten seconds of clocks, so `p` is in tenths of a frame
    // per second.
    uint32_t vmax = std::max<uint32_t>(490050000u / (p * hmax), minVmax);
    const auto L = static_cast<uint32_t>((us * 49.005 - kOffset[res]) / hmax);
    uint32_t shs;
    // Both branches keep vmax - shs equal to L and shs at least 15. At hmax 690, 2 s gives L =
    // 142043, so vmax grows to 142058.
    if (L < vmax - 14) {
        shs = vmax - L;
    } else {
        shs = 15;
        vmax = L + 15;
    }
    const uint32_t shutter = shs * hmax;
    // Taken from the mode's minimum, not the stretched vmax, so it does not vary with exposure
    // time.
    const uint64_t frame = uint64_t{minVmax} * hmax;
    return Bulk({TS(0x0B, shs & 0xFF), TS(0x0C, (shs >> 8) & 0xFF),
                 T(0x0500, static_cast<uint16_t>(vmax >> 16)),
                 T(0x0600, static_cast<uint16_t>(vmax & 0xFFFF)),
                 T(0xEC06, static_cast<uint16_t>(u >> 16)),
                 T(0xEC10, static_cast<uint16_t>(u & 0xFFFF)),
                 T(0xEC30, static_cast<uint16_t>(shutter >> 16)),
                 T(0xEC31, static_cast<uint16_t>(shutter & 0xFFFF)),
                 T(0xEC24, static_cast<uint16_t>((frame >> 32) & 0xFFFF)),
                 T(0xEC0C, static_cast<uint16_t>((frame >> 16) & 0xFFFF)),
                 T(0xEC25, static_cast<uint16_t>(frame & 0xFFFF))});
}

inline M23Steps Gain(uint16_t percent) {
    // In 11 bits this is 2048 - 204800 / percent: 200 gives 1024, sent as 0x00 and 0x04. Values
    // below 100 would wrap.
    const int32_t code = -(204800 / static_cast<int32_t>(percent));
    return Bulk({TS(0x09, static_cast<uint8_t>(code & 0xFF)),
                 TS(0x0A, static_cast<uint8_t>((code >> 8) & 0x07))});
}

// The mode set-up of `res` with the pipeline's exposure, gain and precise rate.
inline M23Steps ModeSetUp(int res, bool deep, uint32_t us, uint16_t gain, uint32_t p) {
    const Mode& m = ModeOf(res);
    // Line length and exposure both assume a bandwidth of 100.
    return Join({Readout(res), Window(res, m.width, m.height, 0, 0, deep),
                 Bandwidth(res, m.width, m.height, deep), Exposure(res, us, HmaxAt(res, deep), p),
                 Gain(gain)});
}

inline M23Steps IspSetup() {
    return {W(0xF200, 1), W(0xFA00, 1), W(0xF400, 4), W(0xF600, 2)};
}

inline M23Steps Start(int res, bool deep, uint32_t us, uint16_t gain, uint32_t p) {
    // 0x0100, cleared in the opening bulk write, is set only after the mode is complete; 0xEE00
    // comes last.
    return Join({StartBulk(deep),
                 ModeSetUp(res, deep, us, gain, p),
                 {W(0x0100, 0xFFFF)},
                 IspSetup(),
                 {W(0xEE00, 1)}});
}

}  // namespace m23
}  // namespace vandrel::test
