/*
 * Converts gain, exposure time and flips between the units of the control ids and the register
 * codes of each camera model. XuModel's _put, _get and _range pick the formula for an id, so a
 * model class supplies only its arithmetic. Gain and flips travel as sensor register accesses,
 * some flips with a controller register besides. Exposure travels as one block of bytes on the
 * timing selector, except in XuModelA and XuModelC, which use sensor registers. Nothing is cached
 * here: a read recomputes from what the camera returns, and because codes are truncated the result
 * can differ from the value put.
 */
#include "camera/uvc/zxscmos_xu_models.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Shared by putTiming and getTiming; the block behind it is 3 to 6 bytes long, depending on the
// model.
constexpr int kTimingSelector = 13;

// Truncation toward zero of a formula's value, saturating instead of leaving
// the range (NaN reads 0).
int64_t trunc64(double v) {
    // NaN is unequal to itself. It has to be caught first, because both comparisons below are
    // false for it.
    if (!(v == v)) return 0;
    // The limit lies just under 2^63, about 9.223e18, so whatever passes both tests fits the cast,
    // which is undefined outside the range.
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// The mask applies after the shift: bits(0x2018, 4, 7) is 1.
uint32_t bits(uint32_t v, int shift, uint32_t mask) {
    return (v >> shift) & mask;
}

// Start line and frame length as two 3-byte little-endian fields whose top
// bytes keep `topMask`.
void putLines3(uint8_t* out, uint32_t start, uint32_t frame, uint8_t topMask) {
    // Start 3300 and frame 4500 become the bytes E4 0C 00 94 11 00. A topMask of 0x0F leaves 20
    // bits per field, 0x03 leaves 18.
    const uint32_t fields[2] = {start, frame};
    for (int f = 0; f < 2; ++f) {
        out[3 * f] = static_cast<uint8_t>(fields[f] & 0xFF);
        out[3 * f + 1] = static_cast<uint8_t>((fields[f] >> 8) & 0xFF);
        out[3 * f + 2] = static_cast<uint8_t>((fields[f] >> 16) & topMask);
    }
}

// Reverses one field of putLines3; pass the same mask as the write, so that other bits of the top
// byte stay out of the value.
uint32_t take3(const uint8_t* in, uint8_t topMask) {
    return uint32_t{in[0]} | uint32_t{in[1]} << 8 |
           uint32_t{static_cast<uint8_t>(in[2] & topMask)} << 16;
}

void putWord(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v & 0xFF);
    out[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

uint32_t takeWord(const uint8_t* in) {
    return uint32_t{in[0]} | uint32_t{in[1]} << 8;
}

// The gain code of the logarithmic sensors: 20 log10(g / 100) in 0.3 dB steps.
int64_t decibelCode(int64_t gain) {
    // Gain 200 gives 20.07 and so code 20. The gain must be above 0; the lower clamp in
    // XuModel::_put makes 0 the smallest code.
    return trunc64(std::log10(static_cast<double>(gain) / 100.0) * 20.0 * 10.0 / 3.0);
}

// Both directions truncate, so code 20 reads back as 199, not 200.
int64_t decibelGain(uint32_t code) {
    return trunc64(std::pow(10.0, code * 3.0 / 200.0) * 100.0);
}

}  // namespace

// ---- shared ---------------------------------------------------------------

void XuModel::_range(uint32_t id, int64_t* min, int64_t* max, int64_t* def) {
    const bool gain = id == xuid::kGain;
    if (!gain && id != xuid::kExposure) return;
    // The lower limit serves both ids: a gain factor of 1.00, or 100 microseconds. Outputs passed
    // as null are skipped.
    if (min) *min = 100;
    if (max) *max = gain ? m_gainMax : m_exposureMax;
    if (def) *def = gain ? 100 : 10000;
}

void XuModel::_put(uint32_t id, int64_t value) {
    switch (id) {
        case xuid::kGain:
            // The formulas divide by the gain or take its logarithm.
            putGain(value < 100 ? 100 : (value > m_gainMax ? m_gainMax : value));
            break;
        case xuid::kExposure:
            putExposure(value);
            break;
        case xuid::kVFlip:
        case xuid::kHFlip:
            putFlip(id == xuid::kVFlip, value != 0);
            break;
        default:
            break;
    }
}

void XuModel::_get(uint32_t id, int64_t* value) {
    // Some getters return without writing, for a gain code they cannot convert or a flip the model
    // lacks, so the caller should give *value a start value.
    switch (id) {
        case xuid::kGain:
            getGain(value);
            break;
        case xuid::kExposure:
            getExposure(value);
            break;
        case xuid::kVFlip:
        case xuid::kHFlip:
            getFlip(id == xuid::kVFlip, value);
            break;
        default:
            break;
    }
}

void XuModel::putTiming(const uint8_t* bytes, int length) {
    set_ctrl(kTimingSelector, kSettingsUnit, length, bytes);
}

void XuModel::getTiming(uint8_t* bytes, int length) {
    // Cleared first, so that bytes a failed read leaves untouched count as 0 instead of stack
    // contents.
    for (int i = 0; i < length; ++i) bytes[i] = 0;
    get_ctrl(kTimingSelector, kSettingsUnit, length, bytes);
}

// ---- XuModelA, XuModelC ---------------------------------------------------

void XuModelA::putGain(int64_t g) {
    // Bits 4 to 6 hold the whole steps above 1.00, the low four bits the sixteenths, and 0x2000 is
    // set on every write. Gain 250 gives e = 1.5, whole 1, sixteenths 8 and the value 0x2018,
    // which getGain turns back into 250.
    const double e = g / 100.0 - 1.0;
    const int64_t whole = trunc64(e);
    const int64_t sixteenths = trunc64((e - static_cast<double>(whole)) * 16.0);
    writeSensorReg(0x305E, static_cast<uint16_t>((whole << 4) | sixteenths | 0x2000));
}

void XuModelA::getGain(int64_t* g) {
    const uint32_t v = sensorReg(0x305E);
    *g = trunc64((bits(v, 4, 7) + 1 + (v & 0xF) * 0.0625) * 100.0);
}

void XuModelA::putExposure(int64_t t) {
    // The count depends on the line length the sensor holds now. With 0x300C at 1000, 10000
    // microseconds give the count 3826, which reads back as 9998.
    const uint32_t halfLine = sensorReg(0x300C) >> 1;
    // Dividing by 0 would saturate in trunc64 and write 0xFFFF for a positive time. A failed read
    // ends here too, since sensorReg then gives 0.
    if (halfLine == 0) return;  // no line length: the formula has no value
    writeSensorReg(0x3012, static_cast<uint16_t>(trunc64(t * 191.325 / halfLine)));
}

void XuModelA::getExposure(int64_t* t) {
    const uint32_t line = sensorReg(0x300C);
    *t = trunc64(line * static_cast<double>(sensorReg(0x3012)) * 0.5 / 191.325);
}

void XuModelA::putFlip(bool vertical, bool on) {
    // Bit 9 is the vertical flip and bit 8 the horizontal one; the register is read first so that
    // the other flip survives.
    const uint32_t v = sensorReg(0x301D);
    uint32_t r;
    if (vertical)
        r = on ? ((v & 0x300) | 0x200) : (v & 0x100);
    else
        r = on ? ((v & 0x300) | 0x100) : (v & 0x200);
    writeSensorReg(0x301D, static_cast<uint16_t>(r));
    // The controller gets the same two flips as bits 1 and 0, so both registers must be written
    // together.
    writeReg(0x2106, r >> 8);
}

void XuModelA::getFlip(bool vertical, int64_t* on) {
    *on = bits(sensorReg(0x301D), vertical ? 9 : 8, 1);
}

// ---- XuModelB -------------------------------------------------------------

void XuModelB::putGain(int64_t g) {
    // The model's largest gain, 5000, gives code 113, which fits the low register; the high one
    // then gets 0.
    const auto code = static_cast<uint32_t>(decibelCode(g));
    writeSensorReg(0x30E8, static_cast<uint16_t>(code & 0xFF));
    writeSensorReg(0x30E9, static_cast<uint16_t>((code >> 8) & 7));
}

void XuModelB::getGain(int64_t* g) {
    const uint32_t code = ((uint32_t{sensorReg(0x30E9)} << 8) + sensorReg(0x30E8)) & 0xFFFF;
    *g = decibelGain(code);
}

void XuModelB::putExposure(int64_t t) {
    const auto n = static_cast<uint32_t>(trunc64(t * 66.0 / 550.0));
    // The exposure is frame minus start. 10000 microseconds are 1200 lines, so start is 3300 in a
    // frame of 4500. For a larger n the subtraction may wrap, but the branch below then replaces
    // start.
    uint32_t frame = 4500, start = 4500 - n;
    if (n > 4490) {
        // Long exposures fix start at 9 and stretch the frame, so the difference stays n until the
        // frame reaches its 20-bit limit.
        frame = n >= 0xFFFF6 ? 0xFFFFF : n + 9;
        start = 9;
    }
    uint8_t bytes[6];
    putLines3(bytes, start, frame, 0x0F);
    putTiming(bytes, 6);
}

void XuModelB::getExposure(int64_t* t) {
    uint8_t b[6];
    getTiming(b, 6);
    // Signed, so that a start beyond the frame gives a negative time instead of a huge one.
    const int64_t lines = int64_t{take3(b + 3, 0x0F)} - take3(b, 0x0F);
    *t = trunc64(lines * 550.0 / 66.0);
}

void XuModelB::putFlip(bool vertical, bool on) {
    if (vertical) {
        // The vertical flip needs all three registers to change together, while getFlip looks at
        // 0x304F alone.
        writeSensorReg(0x304F, on ? 1 : 0);
        writeSensorReg(0x3081, on ? 0xFE : 0x02);
        writeSensorReg(0x3083, on ? 0xFE : 0x02);
    } else {
        writeSensorReg(0x304E, on ? 1 : 0);
    }
}

void XuModelB::getFlip(bool vertical, int64_t* on) {
    *on = sensorReg(vertical ? 0x304F : 0x304E) & 1;
}

// ---- XuModelD -------------------------------------------------------------

void XuModelD::putGain(int64_t g) {
    // The largest gain here, 3000, gives code 98, so the low byte that getGain keeps is enough.
    writeSensorReg(0x3014, static_cast<uint16_t>(decibelCode(g)));
}

void XuModelD::getGain(int64_t* g) {
    *g = decibelGain(sensorReg(0x3014) & 0xFF);
}

void XuModelD::putExposure(int64_t t) {
    const auto n = static_cast<uint32_t>(trunc64(t * 96.098 / 2200.0));
    // 10000 microseconds give n = 436 and start 688; getExposure computes 1125 - 1 - 688 = 436
    // lines and returns 9981.
    uint32_t frame = 1125, start = 1124 - n;
    if (n > 1117) {
        // The test comes before the addition, so that n + 8 cannot wrap to a short frame.
        frame = n > UINT32_MAX - 8 ? UINT32_MAX : n + 8;
        start = 8;
    }
    uint8_t bytes[6];
    putLines3(bytes, start, frame, 0x03);
    putTiming(bytes, 6);
}

void XuModelD::getExposure(int64_t* t) {
    uint8_t b[6];
    getTiming(b, 6);
    const int64_t lines = int64_t{take3(b + 3, 0x03)} - 1 - take3(b, 0x03);
    *t = trunc64(lines * 2200.0 / 96.098);
}

void XuModelD::putFlip(bool vertical, bool on) {
    // Here bit 0 is the vertical flip and bit 1 the horizontal one; each branch keeps only the
    // other flip's bit.
    const uint32_t v = sensorReg(0x3007);
    uint32_t r;
    if (vertical)
        r = on ? ((v & 3) | 1) : (v & 2);
    else
        r = on ? ((v & 3) | 2) : (v & 1);
    writeSensorReg(0x3007, static_cast<uint16_t>(r));
}

void XuModelD::getFlip(bool vertical, int64_t* on) {
    *on = bits(sensorReg(0x3007), vertical ? 0 : 1, 1);
}

// ---- XuModelE, XuModelI ---------------------------------------------------

namespace {

struct GainBand {
    int64_t base;  // the band's lowest gain
    uint16_t coarse;
    double step;
};
// Keep the bases ascending: putGain takes the last band whose base does not exceed the gain.
const GainBand kGainBands[] = {{100, 3, 3.1}, {200, 7, 6.3}, {400, 15, 13.0}, {800, 31, 25.0}};

}  // namespace

void XuModelE::putGain(int64_t g) {
    const GainBand* band = &kGainBands[0];
    for (const GainBand& b : kGainBands)
        if (g >= b.base) band = &b;
    // The fine code starts at 32 at each band's base. Gain 300 falls in the band of 200: 100 / 6.3
    // + 32 truncates to 47, and getGain returns 294.
    const int64_t fine = trunc64((g - band->base) / band->step + 32.0);
    writeSensorReg(0x3E08, band->coarse);
    writeSensorReg(0x3E09, static_cast<uint16_t>(fine & 0xFF));
}

void XuModelE::getGain(int64_t* g) {
    const uint16_t coarse = sensorReg(0x3E08);
    const uint16_t fine = sensorReg(0x3E09);
    for (const GainBand& b : kGainBands) {
        if (b.coarse != coarse) continue;
        *g = trunc64((fine - 32.0) * b.step + static_cast<double>(b.base));
        return;
    }
    // Any other coarse value (a failed read among them) leaves the output.
}

void XuModelE::putExposure(int64_t t) {
    // Taken unsigned: the bytes keep the low bits whatever the sign.
    const auto n = static_cast<uint64_t>(trunc64(t * 74.25 * 2.0 / 2200.0));
    // The low 16 bits of n sit four bits up in a 20-bit big-endian field. 10000 microseconds give
    // n = 675 = 0x2A3 and the bytes 00 2A 30, which read back as 10000.
    const uint8_t bytes[3] = {static_cast<uint8_t>((n >> 12) & 0xF),
                              static_cast<uint8_t>((n >> 4) & 0xFF),
                              static_cast<uint8_t>((n << 4) & 0xFF)};
    putTiming(bytes, 3);
}

void XuModelE::getExposure(int64_t* t) {
    uint8_t b[3];
    getTiming(b, 3);
    const uint32_t n =
        uint32_t{static_cast<uint8_t>(b[0] & 0xF)} << 12 | uint32_t{b[1]} << 4 | b[2] >> 4;
    *t = trunc64(n * 0.5 * 2200.0 / 74.25);
}

void XuModelE::putFlip(bool vertical, bool on) {
    // Each flip is a pair of bits set or cleared together, 5 and 6 for vertical, 1 and 2 for
    // horizontal; getFlip tests the upper one of the pair.
    const uint32_t v = sensorReg(0x3221);
    uint32_t r;
    if (vertical)
        r = on ? ((v & 0x9F) | 0x60) : (v & 0x9F);
    else
        r = on ? ((v & 0xF9) | 0x06) : (v & 0xF9);
    writeSensorReg(0x3221, static_cast<uint16_t>(r));
}

void XuModelE::getFlip(bool vertical, int64_t* on) {
    *on = bits(sensorReg(0x3221), vertical ? 6 : 2, 1);
}

// ---- XuModelF -------------------------------------------------------------

void XuModelF::putGain(int64_t g) {
    // The code grows with 1 - 1/gain: 100 gives 0, 200 gives 1024, and 5000 gives 2007, so eleven
    // bits suffice. A gain below 100 would turn negative here, which the clamp in _put prevents.
    const auto code =
        static_cast<uint32_t>(trunc64((1.0 - 100.0 / static_cast<double>(g)) * 2048.0));
    writeSensorReg(0x300A, static_cast<uint16_t>(code & 0xFF));
    writeSensorReg(0x300B, static_cast<uint16_t>((code >> 8) & 7));
}

void XuModelF::getGain(int64_t* g) {
    const uint32_t code = ((uint32_t{sensorReg(0x300B)} << 8) + sensorReg(0x300A)) & 0xFFFF;
    // Three bits above the low byte keep the code below 2048.
    *g = trunc64(204800.0 / (2048.0 - code));
}

void XuModelF::putExposure(int64_t t) {
    const auto n = static_cast<uint32_t>(trunc64(t * 36.0 / 264.0));
    // Start takes only two bytes here, so putLines3 does not fit. 10000 microseconds give n = 1363
    // and start 3187, which read back as 9995.
    uint32_t frame = 4550, start = 4550 - n;
    if (n > 4537) {
        // From 0xFFFF3 on, n + 12 would no longer fit the 20-bit frame field.
        frame = n >= 0xFFFF3 ? 0xFFFFF : n + 12;
        start = 12;
    }
    uint8_t bytes[5];
    putWord(bytes, start & 0xFFFF);
    bytes[2] = static_cast<uint8_t>(frame & 0xFF);
    bytes[3] = static_cast<uint8_t>((frame >> 8) & 0xFF);
    bytes[4] = static_cast<uint8_t>((frame >> 16) & 0x0F);
    putTiming(bytes, 5);
}

void XuModelF::getExposure(int64_t* t) {
    uint8_t b[5];
    getTiming(b, 5);
    const int64_t lines = int64_t{take3(b + 2, 0x0F)} - takeWord(b);
    *t = trunc64(lines * 264.0 / 36.0);
}

void XuModelF::putFlip(bool vertical, bool on) {
    if (!vertical) return;
    // Bit 1 is carried over unchanged; only bit 0 is the flip.
    const uint32_t v = sensorReg(0x301A);
    writeSensorReg(0x301A, static_cast<uint16_t>((v & 2) | (on ? 1 : 0)));
}

void XuModelF::getFlip(bool vertical, int64_t* on) {
    if (!vertical) return;
    *on = sensorReg(0x301A) & 1;
}

// ---- XuModelG -------------------------------------------------------------

void XuModelG::putGain(int64_t g) {
    // The code is the gain in sixteenths: 250 gives 16 * 2 + 8 = 40. Gain 130 gives 20, which
    // reads back as 125.
    const int64_t q = g / 100, r = g - 100 * q;
    writeSensorReg(0x350B, static_cast<uint16_t>(16 * q + (16 * r) / 100));
}

void XuModelG::getGain(int64_t* g) {
    const uint32_t v = sensorReg(0x350B);
    *g = (v >> 4) * 100 + (((v & 0xF) * 100) >> 4);
}

namespace {

// Frame length and line count as two 16-bit fields, the frame length capped
// at 0xFFFF (then the count becomes `cappedCount`).
void putFrameAndCount(uint8_t* out, int64_t n, int64_t threshold, int64_t extra, int64_t shortest,
                      int64_t cappedCount) {
    // The frame must stay longer than the count by at least `extra`, so it grows with n once n
    // passes the threshold.
    int64_t frame = n > threshold ? n + extra : shortest;
    if (frame > 0xFFFF) {
        frame = 0xFFFF;
        // Both callers pass 0xFFFF minus `extra`, which keeps that distance at the cap.
        n = cappedCount;
    }
    putWord(out, static_cast<uint32_t>(frame) & 0xFFFF);
    putWord(out + 2, static_cast<uint32_t>(n) & 0xFFFF);
}

}  // namespace

void XuModelG::putExposure(int64_t t) {
    uint8_t bytes[4];
    // 10000 microseconds give a count of 243 in the shortest frame, 802; getExposure reads only
    // the count and returns 9976.
    putFrameAndCount(bytes, trunc64(t * 36.0 / 1478.0), 797, 4, 802, 0xFFFB);
    putTiming(bytes, 4);
}

void XuModelG::getExposure(int64_t* t) {
    uint8_t b[4];
    getTiming(b, 4);
    *t = trunc64(takeWord(b + 2) * 1478.0 / 36.0);
}

void XuModelG::putFlip(bool vertical, bool on) {
    const uint32_t v = sensorReg(0x3820);
    const uint32_t r = (v & 3) + (on ? (vertical ? 4 : 8) : 0);
    writeSensorReg(0x3820, static_cast<uint16_t>(r));
}

void XuModelG::getFlip(bool vertical, int64_t* on) {
    *on = bits(sensorReg(0x3820), vertical ? 2 : 3, 1);
}

// ---- XuModelH -------------------------------------------------------------

void XuModelH::putGain(int64_t g) {
    // Gain 200 gives 512, so 0x0205 gets 0 and 0x0204 gets 2; the high bits go to the lower
    // address.
    const auto code =
        static_cast<uint32_t>(trunc64((1.0 - 100.0 / static_cast<double>(g)) * 1024.0));
    writeSensorReg(0x0205, static_cast<uint16_t>(code & 0xFF));
    writeSensorReg(0x0204, static_cast<uint16_t>((code >> 8) & 3));
}

void XuModelH::getGain(int64_t* g) {
    const uint32_t code = ((uint32_t{sensorReg(0x0204)} << 8) + sensorReg(0x0205)) & 0xFFFF;
    // The high register is not masked on reading, so the code can reach 1024 or more, where the
    // division would fail or turn negative.
    const double below = 1024.0 - code;
    if (below <= 0) return;  // not a code the write makes
    *g = trunc64(102400.0 / below);
}

void XuModelH::putExposure(int64_t t) {
    uint8_t bytes[4];
    // The top of the range, 2000000 microseconds, gives 124444 lines and is capped at 65513, which
    // reads back as 1052887.
    putFrameAndCount(bytes, trunc64(t * 840.0 / 13500.0), 3077, 22, 3100, 0xFFE9);
    putTiming(bytes, 4);
}

void XuModelH::getExposure(int64_t* t) {
    uint8_t b[4];
    getTiming(b, 4);
    *t = trunc64(takeWord(b + 2) * 13500.0 / 840.0);
}

void XuModelH::putFlip(bool vertical, bool on) {
    // Both registers are read before either is written, so each write can keep the other flip's
    // bit.
    const uint32_t v = sensorReg(0x0101);
    const uint32_t p = controllerReg(0x2106);
    uint32_t v2, p2;
    if (vertical) {
        v2 = on ? ((v & 3) | 2) : (v & 1);
        p2 = on ? (p | 2) : (p & 1);
    } else {
        // The controller bit is the inverse of the sensor bit.
        v2 = on ? ((v & 3) | 1) : (v & 2);
        p2 = on ? (p & 2) : (p | 1);
    }
    writeSensorReg(0x0101, static_cast<uint16_t>(v2));
    writeReg(0x2106, p2);
}

void XuModelH::getFlip(bool vertical, int64_t* on) {
    *on = bits(sensorReg(0x0101), vertical ? 9 : 8, 1);
}
