// The units of the camera-side image processor: switches, white balance,
// colour matrix, measurement windows, gamma table and the level range.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/log.h"
#include "settings/implcfg.h"
#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

// Image-processor registers.
constexpr uint16_t kRegIspEnable = 0xF200;
constexpr uint16_t kRegWbEnable = 0xFC00;
constexpr uint16_t kRegMatrixEnable = 0xF800;
constexpr uint16_t kRegGammaEnable = 0xFA00;
constexpr uint16_t kRegBayerOrder = 0xF400;
constexpr uint16_t kRegDebayer = 0xF600;
constexpr uint16_t kDebayerMode = 2;
constexpr uint16_t kRegWbGains[3] = {0xD400, 0xD600, 0xD800};
constexpr uint16_t kRegMatrixFirst = 0x6000;
// Coefficient i has its register at 0x6000 + 0x200 * i, so the ninth is at 0x7000.
constexpr uint16_t kRegMatrixStep = 0x200;
// The code for a coefficient of 1.0.
constexpr double kMatrixUnity = 1023.0;
constexpr uint16_t kRegAeWindow[4] = {0x7200, 0x7400, 0x7600, 0x7800};
constexpr uint16_t kRegAwbWindow[4] = {0x3200, 0x3400, 0x3600, 0x3800};
constexpr uint16_t kRegLevelRangeEnable = 0x4000;
// In the order of LevelRangePair. Entries 1 to 4 repeat one address and 5 to 8 another, matching
// the mono order of levels in bWriteLevelRange: four lows, then four highs.
constexpr uint16_t kMonoLevelRangeRegs[kLevelRangePairs] = {
    0x4E00, 0x4A00, 0x4A00, 0x4A00, 0x4A00, 0x4C00, 0x4C00, 0x4C00, 0x4C00,
    0x3C00, 0x3E00, 0x3800, 0x3A00, 0x4400, 0x4200, 0x4800, 0x4600};

// Image processors up to this version take the windows as single register writes.
constexpr uint8_t kLastListWindowIsp = 50;
// Separate from the window limit above: versions 51 to 55 take their windows in bulk but do not
// yet count as new in IsNewIsp.
constexpr uint8_t kLastOldIsp = 55;

constexpr uint16_t kGammaFirstBlock = 0x2200;
// A gamma entry takes two bytes on the wire.
constexpr uint32_t kGammaBlockEntries = usbproto::kGammaBlockBytes / 2;
constexpr uint32_t kGammaMaxDepth = 16;

// Pairs of the level-range block.
enum LevelRangePair : size_t {
    kPairMode = 0,
    // Eight pairs, 1 to 8, whose order of lows and highs depends on whether the camera is mono.
    kPairFirstLevel = 1,
    kPairLeft = 9,
    kPairTop = 10,
    kPairWidth = 11,
    kPairHeight = 12,
    // Four pairs, 13 to 16: two 32-bit values, each split into halves.
    kPairExtra = 13,
};

// Decides whether IspSetWB and IspSetMatrix put their values in the log or only their names.
bool DeviceTraceOn() {
    return (PrivateFlags() & kFlagDeviceTrace) != 0;
}

const char* TrueFalse(bool on) {
    return on ? "true" : "false";
}

// i16 of x * 1023, cut towards zero; values beyond the register's range saturate.
int16_t MatrixCode(double x) {
    // For example 1.0 gives 1023, -0.5 gives -511 and 40.0 gives 40920, which is then limited to
    // 32767.
    const double code = std::trunc(x * kMatrixUnity);
    if (!(code > INT16_MIN)) return code < 0 ? INT16_MIN : 0;  // also NaN -> 0
    // The limit has to come before the cast, since converting a double outside the range of
    // int16_t is undefined.
    return static_cast<int16_t>(std::min(code, static_cast<double>(INT16_MAX)));
}

}  // namespace

HRESULT CUsb::IspEn(uint8_t on) {
    VLOG_DEBUG("%s = %s", "IspEn", TrueFalse(on));
    return WriteCtrlReg(kRegIspEnable, on);
}

HRESULT CUsb::IspEnWB() {
    VLOG_DEBUG("%s = %s", "IspEnWB", "true");
    return WriteCtrlReg(kRegWbEnable, 1);
}

HRESULT CUsb::IspEnMatrix() {
    VLOG_DEBUG("%s = %s", "IspEnMatrix", "true");
    return WriteCtrlReg(kRegMatrixEnable, 1);
}

// Four writes in a fixed order: main switch, gamma, Bayer order, debayer mode. The first failure
// ends the sequence and is returned, leaving the later registers untouched. Without settings the
// processor is switched on. White balance and matrix are not enabled here; IspEnWB and IspEnMatrix
// do that.
HRESULT CUsb::IspSetup(uint8_t bayerOrder) {
    HRESULT hr = IspEn(settings_ ? settings_->getSwitch() : true);
    if (hr < 0) return hr;
    VLOG_DEBUG("%s = %s", "IspEnGamma", "true");
    hr = WriteCtrlReg(kRegGammaEnable, 1);
    if (hr < 0) return hr;
    VLOG_DEBUG("%s = %d", "IspSetBayer", static_cast<int>(bayerOrder));
    hr = WriteCtrlReg(kRegBayerOrder, bayerOrder);
    if (hr < 0) return hr;
    VLOG_DEBUG("%s = %d", "IspSetDebayer", static_cast<int>(kDebayerMode));
    return WriteCtrlReg(kRegDebayer, kDebayerMode);
}

HRESULT CUsb::IspSetWB(const int32_t gains[3]) {
    if (!gains) return E_POINTER;
    if (DeviceTraceOn())
        VLOG_DEBUG("%s: %d, %d, %d", "IspSetWB", gains[0], gains[1], gains[2]);
    else
        VLOG_DEBUG("%s", "IspSetWB");
    // Address and value alternate. A negative gain goes out in two's complement, -1 as 0xFFFF.
    const uint16_t list[] = {kRegWbGains[0], static_cast<uint16_t>(gains[0]),
                             kRegWbGains[1], static_cast<uint16_t>(gains[1]),
                             kRegWbGains[2], static_cast<uint16_t>(gains[2])};
    // The count is in 16-bit words, not in pairs.
    return WriteCtrlRegList(list, 6);
}

void CUsb::IspSetBB(const uint16_t offsets[3]) {
    if (!offsets) return;
    VLOG_DEBUG("%s: %hu, %hu, %hu", "IspSetBB", offsets[0], offsets[1], offsets[2]);
}

HRESULT CUsb::IspSetMatrix(const double matrix[9]) {
    if (!matrix) return E_POINTER;
    int16_t codes[9];
    for (int i = 0; i < 9; ++i) codes[i] = MatrixCode(matrix[i]);
    if (DeviceTraceOn()) {
        VLOG_DEBUG("%s: %f, %f, %f, %f, %f, %f, %f, %f, %f", "IspSetMatrix", matrix[0], matrix[1],
                   matrix[2], matrix[3], matrix[4], matrix[5], matrix[6], matrix[7], matrix[8]);
        VLOG_DEBUG("%s: %hd, %hd, %hd, %hd, %hd, %hd, %hd, %hd, %hd", "IspSetMatrix", codes[0],
                   codes[1], codes[2], codes[3], codes[4], codes[5], codes[6], codes[7], codes[8]);
    } else {
        VLOG_DEBUG("%s", "IspSetMatrix");
    }
    uint16_t list[18];
    for (int i = 0; i < 9; ++i) {
        list[2 * i] = static_cast<uint16_t>(kRegMatrixFirst + kRegMatrixStep * i);
        // The signed code is sent as its bit pattern: -1.0 becomes -1023, written as 0xFC01.
        list[2 * i + 1] = static_cast<uint16_t>(codes[i]);
    }
    return WriteCtrlRegList(list, 18);
}

HRESULT CUsb::WriteIspWindow(const uint16_t regs[4], uint16_t a, uint16_t b, uint16_t c,
                             uint16_t d) {
    // The registers take the arguments in the order a, c, b, d, and only a and b are divided by
    // four: a = 640 is written as 160, while c and d go out unchanged.
    const uint16_t pairs[] = {regs[0], static_cast<uint16_t>(a >> 2), regs[1], c,
                              regs[2], static_cast<uint16_t>(b >> 2), regs[3], d};
    // The list call counts words, the bulk call bytes, so the same four pairs are 8 here and 16
    // below.
    if (ispVersion_ <= kLastListWindowIsp) return WriteCtrlRegList(pairs, 8);
    return bWriteRegBulk(pairs, sizeof pairs);
}

HRESULT CUsb::IspSetAERect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    VLOG_DEBUG("%s: %hu, %hu, %hu, %hu", "IspSetAERect", a, b, c, d);
    return WriteIspWindow(kRegAeWindow, a, b, c, d);
}

HRESULT CUsb::IspSetAWBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    VLOG_ERROR("%s = %hu, %hu, %hu, %hu", "IspSetAWBRect", a, b, c, d);
    return WriteIspWindow(kRegAwbWindow, a, b, c, d);
}

void CUsb::IspSetABBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    VLOG_DEBUG("%s: %hu, %hu, %hu, %hu", "IspSetABBRect", a, b, c, d);
}

HRESULT CUsb::IspSetGamma(const uint16_t* table, uint32_t bitDepth) {
    if (!table) return E_POINTER;
    if (bitDepth == 0 || bitDepth > kGammaMaxDepth) return E_INVALIDARG;
    // The table must hold this many entries, for example 4096 at a depth of 12.
    const uint32_t n = 1u << bitDepth;
    VLOG_DEBUG("%s: bitdepth = %u, n = %u", "IspSetGamma", bitDepth, n);
    uint8_t block[usbproto::kGammaBlockBytes];
    for (uint32_t first = 0; first < n; first += kGammaBlockEntries) {
        // The last block is shorter when the table does not fill it.
        const uint32_t entries = std::min(kGammaBlockEntries, n - first);
        for (uint32_t i = 0; i < entries; ++i) {
            // Low byte first whatever the host's byte order: 0x1234 is sent as 34 12.
            block[2 * i] = static_cast<uint8_t>(table[first + i] & 0xFF);
            block[2 * i + 1] = static_cast<uint8_t>(table[first + i] >> 8);
        }
        // At depth 16 the address rises by one per block, so the third block goes to 0x2202. At
        // lower depths it rises by half the entry index: a block starting at entry 2048 goes to
        // 0x2200 + 0x400 = 0x2600.
        const auto address = static_cast<uint16_t>(
            kGammaFirstBlock +
            (bitDepth == kGammaMaxDepth ? first / kGammaBlockEntries : first / 2));
        const HRESULT hr = VenReq({kDirOut, usbproto::kReqGamma, 0, address}, block,
                                  static_cast<uint16_t>(entries * 2), nullptr);
        // Blocks already sent are not taken back, so after a failure the camera may hold part of
        // the new table.
        if (hr < 0) return hr;
    }
    return S_OK;
}

bool CUsb::IsNewIsp() const {
    return ispVersion_ > kLastOldIsp;
}

HRESULT CUsb::bEnableLevelRange(uint8_t on) {
    VLOG_DEBUG("%s: %d", "bEnableLevelRange", static_cast<int>(on));
    const uint16_t pair[] = {kRegLevelRangeEnable, on};
    return bWriteRegBulk(pair, sizeof pair);
}

// Writes to the array only for mono cameras; otherwise it keeps what the caller put there, so the
// caller must initialise it first.
void CUsb::GetLevelRangeRegs(uint16_t regs[kLevelRangePairs]) const {
    if (HasFlag(MF_MONO))
        std::copy(std::begin(kMonoLevelRangeRegs), std::end(kMonoLevelRangeRegs), regs);
}

// Builds the whole block of address and value pairs, then sends it in one bulk write. Without a
// window the current region is used; unless both low and high are given, all level values stay 0.
HRESULT CUsb::bWriteLevelRange(int16_t mode, const DeviceRect* window, const uint16_t* low,
                               const uint16_t* high) {
    uint16_t regs[kLevelRangePairs] = {};
    GetLevelRangeRegs(regs);
    uint16_t values[kLevelRangePairs] = {};
    values[kPairMode] = static_cast<uint16_t>(mode);
    if (low && high) {
        for (size_t i = 0; i < 4; ++i) {
            // Mono cameras use only the fourth level of each array, repeated: low[3] in pairs 1 to
            // 4, high[3] in 5 to 8. Others interleave: low[0], high[0], low[1] and so on up to
            // high[3] in pair 8.
            if (HasFlag(MF_MONO)) {
                values[kPairFirstLevel + i] = low[3];
                values[kPairFirstLevel + 4 + i] = high[3];
            } else {
                values[kPairFirstLevel + 2 * i] = low[i];
                values[kPairFirstLevel + 2 * i + 1] = high[i];
            }
        }
    }

    const OrvixcamResolution size = CurrentResolution();
    // A copy, so the changes below reach neither the caller's window nor regionRect_.
    DeviceRect w = window ? *window : regionRect_;
    // An all-zero rectangle stands for the full picture at the current resolution.
    if (w.left == 0 && w.top == 0 && w.right == 0 && w.bottom == 0) {
        w.right = static_cast<int32_t>(size.width);
        w.bottom = static_cast<int32_t>(size.height);
    }
    const auto align = static_cast<int32_t>(GetLevelRangeAlign());
    // Rounds the window inwards: with an alignment of 4, left 10 becomes 12 and right 103 becomes
    // 100, a width of 88. Skipping values below 2 also keeps a zero out of the remainder.
    if (align >= 2) {
        if (w.left % align) w.left += align - w.left % align;
        w.right -= w.right % align;
    }
    values[kPairLeft] = static_cast<uint16_t>(w.left);
    values[kPairTop] = static_cast<uint16_t>(w.top);
    values[kPairWidth] = static_cast<uint16_t>(w.right - w.left);
    values[kPairHeight] = static_cast<uint16_t>(w.bottom - w.top);
    uint32_t extra[2] = {};
    // Works on the aligned window, so it has to follow the rounding above.
    CalcLevelRangeExtra(w, extra, size.width);
    // Upper half first: 0x00012345 is sent as 0x0001, then 0x2345.
    values[kPairExtra] = static_cast<uint16_t>(extra[0] >> 16);
    values[kPairExtra + 1] = static_cast<uint16_t>(extra[0] & 0xFFFF);
    values[kPairExtra + 2] = static_cast<uint16_t>(extra[1] >> 16);
    values[kPairExtra + 3] = static_cast<uint16_t>(extra[1] & 0xFFFF);

    uint16_t block[2 * kLevelRangePairs];
    for (size_t i = 0; i < kLevelRangePairs; ++i) {
        block[2 * i] = regs[i];
        block[2 * i + 1] = values[i];
        VLOG_VERBOSE("%s: arr[%u] = %04x, %hu", "bWriteLevelRange", static_cast<unsigned>(i),
                     static_cast<unsigned>(regs[i]), values[i]);
    }
    return bWriteRegBulk(block, sizeof block);
}

}  // namespace vandrel
