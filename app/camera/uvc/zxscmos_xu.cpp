/*
 * Turns control ids into transfers on the selectors of a camera's extension units, and reaches
 * sensor and controller registers through pairs of address and value selectors. range, put and get
 * first call _range, _put or _get and then add their own handling for certain ids. Their transfers
 * end in set_ctrl or get_ctrl, which give 0 for success and -1 for failure or a missing control
 * object. The region ids need setSizes beforehand, and putting the bottom edge is what sends the
 * region.
 */
#include "camera/uvc/zxscmos_xu.h"

#include <cstring>

#include "camera/uvc/uvc_camera_control.h"

namespace {

// Selectors of unit 3.
constexpr int kSelAutoExposure = 6;  // 1 byte
constexpr int kSelTarget = 7;        // 2 bytes
constexpr int kSelRegion = 8;        // 8 bytes: x, y, width, height
constexpr int kSelAutoWb = 9;        // 1 byte; 6 bytes for one push
constexpr int kSelWbGains = 10;      // 6 bytes: red, green, blue
// Selectors of unit 4.
constexpr int kSelControllerAddress = 2, kSelControllerValue = 3;
// Registers are reached in two steps: the address goes to the first selector, then the value
// passes through the second.
constexpr int kSelSensorAddress = 4, kSelSensorValue = 5;

// As the value of the automatic white balance id, this selects the six-byte write instead of the
// one-byte mode.
constexpr int64_t kOnePush = 3;
// The one-push write: gains 128, 64, 128.
constexpr uint8_t kOnePushBytes[6] = {0x80, 0x00, 0x40, 0x00, 0x80, 0x00};

// Low byte first, with bits above 16 dropped: 300 becomes 0x2C, 0x01.
void putWord(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v & 0xFF);
    out[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// The result is signed: bytes 0x2C, 0x01 give 300, while 0xFF, 0xFF give -1.
int16_t word(const uint8_t* in) {
    return static_cast<int16_t>(static_cast<uint16_t>(in[0] | (in[1] << 8)));
}

bool allPresent(const int64_t* a, const int64_t* b, const int64_t* c) {
    return a && b && c;
}

}  // namespace

// Region edges are given in preview pixels and sent to the camera scaled to the maximum size.
void ZXSCMOSXUMAC::setSizes(int32_t previewW, int32_t previewH, int32_t maxW, int32_t maxH) {
    m_previewW = previewW;
    m_previewH = previewH;
    m_maxW = maxW;
    m_maxH = maxH;
}

// Only stores the edges; nothing is sent until put receives the bottom edge.
void ZXSCMOSXUMAC::setExpRoi(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    m_expRoi[0] = left;
    m_expRoi[1] = top;
    m_expRoi[2] = right;
    m_expRoi[3] = bottom;
}

// All four sizes serve as divisors in the region scaling of put or get, so zero must be ruled out
// first.
bool ZXSCMOSXUMAC::regionKnown() const {
    return m_previewW > 0 && m_previewH > 0 && m_maxW > 0 && m_maxH > 0;
}

int ZXSCMOSXUMAC::set_ctrl(int selector, int unit, int length, const uint8_t* data) {
    if (!m_pCtrl) return -1;
    return m_pCtrl->setXuData(data, length, selector, unit) ? 0 : -1;
}

int ZXSCMOSXUMAC::get_ctrl(int selector, int unit, int length, uint8_t* data) {
    if (!m_pCtrl) return -1;
    return m_pCtrl->getXuData(data, length, selector, unit) ? 0 : -1;
}

void ZXSCMOSXUMAC::writeSensorReg(uint16_t address, uint16_t value, int unit) {
    uint8_t bytes[2];
    putWord(bytes, address);
    set_ctrl(kSelSensorAddress, unit, 2, bytes);
    putWord(bytes, value);
    set_ctrl(kSelSensorValue, unit, 2, bytes);
}

void ZXSCMOSXUMAC::readSensorReg(uint16_t address, uint16_t* value, int unit) {
    if (!value) return;
    uint8_t bytes[2];
    putWord(bytes, address);
    set_ctrl(kSelSensorAddress, unit, 2, bytes);
    // Clears the address out of the bytes, so a read that fills in nothing yields 0 and not the
    // address.
    bytes[0] = bytes[1] = 0;
    get_ctrl(kSelSensorValue, unit, 2, bytes);
    *value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Controller registers take a 16-bit address but an 8-bit value; higher bits of both are dropped.
void ZXSCMOSXUMAC::writeReg(uint32_t address, uint32_t value, int unit) {
    uint8_t bytes[2];
    putWord(bytes, address & 0xFFFF);
    set_ctrl(kSelControllerAddress, unit, 2, bytes);
    const uint8_t v = static_cast<uint8_t>(value & 0xFF);
    set_ctrl(kSelControllerValue, unit, 1, &v);
}

// Replaces only the low byte of *value: 0x12345600 with a reading of 0xAB becomes 0x123456AB. A
// caller who wants just the register must start from 0, as controllerReg does.
void ZXSCMOSXUMAC::readReg(uint32_t address, uint32_t* value, int unit) {
    if (!value) return;
    uint8_t bytes[2];
    putWord(bytes, address & 0xFFFF);
    set_ctrl(kSelControllerAddress, unit, 2, bytes);
    uint8_t v = 0;
    get_ctrl(kSelControllerValue, unit, 1, &v);
    *value = (*value & ~uint32_t{0xFF}) | v;
}

uint16_t ZXSCMOSXUMAC::sensorReg(uint16_t address) {
    uint16_t v = 0;
    readSensorReg(address, &v);
    return v;
}

uint8_t ZXSCMOSXUMAC::controllerReg(uint16_t address) {
    uint32_t v = 0;
    readReg(address, &v);
    return static_cast<uint8_t>(v);
}

void ZXSCMOSXUMAC::range(uint32_t id, int64_t* min, int64_t* max, int64_t* def) {
    // Runs before the null check, so it receives the pointers as given. Its results stand for ids
    // not listed below; the fixed ranges are written only when all three pointers are present.
    _range(id, min, max, def);
    if (!allPresent(min, max, def)) return;
    switch (id) {
        case xuid::kTarget:
            *min = 16, *max = 208, *def = 48;
            break;
        case xuid::kWbRed:
        case xuid::kWbBlue:
            *min = 0, *max = 255, *def = 128;
            break;
        case xuid::kWbGreen:
            *min = 0, *max = 255, *def = 64;
            break;
        default:
            break;
    }
}

void ZXSCMOSXUMAC::put(uint32_t id, int64_t value) {
    _put(id, value);
    switch (id) {
        case xuid::kAutoExposure: {
            const uint8_t b = static_cast<uint8_t>(value & 0xFF);
            set_ctrl(kSelAutoExposure, kSettingsUnit, 1, &b);
            break;
        }
        case xuid::kTarget: {
            uint8_t b[2];
            putWord(b, static_cast<uint32_t>(value & 0xFFFF));
            set_ctrl(kSelTarget, kSettingsUnit, 2, b);
            break;
        }
        case xuid::kRoiLeft:
        case xuid::kRoiTop:
        case xuid::kRoiRight:
        case xuid::kRoiBottom: {
            if (!regionKnown()) return;
            const bool horizontal = id == xuid::kRoiLeft || id == xuid::kRoiRight;
            const int32_t limit = horizontal ? m_previewW : m_previewH;
            // The limit itself is allowed, because a right or bottom edge may lie at the full
            // width or height.
            if (value < 0 || value > limit) return;
            // The index relies on the ids for left, top, right and bottom being consecutive in
            // that order.
            m_expRoi[id - xuid::kRoiLeft] = static_cast<int16_t>(value);
            // Left, top and right are only stored, so a caller changing the region must put the
            // bottom edge last.
            if (id != xuid::kRoiBottom) return;
            // The whole region goes out once its last edge is known.
            const int64_t l = m_expRoi[0], t = m_expRoi[1], r = m_expRoi[2], b = m_expRoi[3];
            // Edges become position and size, in 64-bit products. With preview 640x480, maximum
            // 1280x960 and edges 160, 120, 480, 360, the area is 320, 240, 640, 480.
            const int64_t area[4] = {l * m_maxW / m_previewW, t * m_maxH / m_previewH,
                                     (r - l) * m_maxW / m_previewW, (b - t) * m_maxH / m_previewH};
            uint8_t bytes[8];
            for (int i = 0; i < 4; ++i)
                putWord(bytes + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(area[i])));
            set_ctrl(kSelRegion, kSettingsUnit, 8, bytes);
            break;
        }
        case xuid::kAutoWhiteBalance:
            if (value == kOnePush) {
                set_ctrl(kSelAutoWb, kSettingsUnit, 6, kOnePushBytes);
            } else {
                const uint8_t b = static_cast<uint8_t>(value & 0xFF);
                set_ctrl(kSelAutoWb, kSettingsUnit, 1, &b);
            }
            break;
        case xuid::kWbRed:
        case xuid::kWbGreen:
        case xuid::kWbBlue: {
            uint8_t gains[6] = {};
            // Without the camera's other two gains, writing would zero them.
            if (get_ctrl(kSelWbGains, kSettingsUnit, 6, gains) != 0) return;
            // Each gain takes two bytes in the order red, green, blue, so green replaces bytes 2
            // and 3 and the others go back as read.
            putWord(gains + 2 * (id - xuid::kWbRed), static_cast<uint32_t>(value & 0xFFFF));
            set_ctrl(kSelWbGains, kSettingsUnit, 6, gains);
            break;
        }
        default:
            break;
    }
}

void ZXSCMOSXUMAC::get(uint32_t id, int64_t* value) {
    if (!value) return;
    // This result stands wherever the switch writes nothing, as for a region without known sizes.
    _get(id, value);
    switch (id) {
        case xuid::kAutoExposure: {
            uint8_t b = 0;
            get_ctrl(kSelAutoExposure, kSettingsUnit, 1, &b);
            *value = b;
            break;
        }
        case xuid::kTarget: {
            uint8_t b[2] = {};
            get_ctrl(kSelTarget, kSettingsUnit, 2, b);
            *value = static_cast<uint16_t>(b[0] | (b[1] << 8));
            break;
        }
        case xuid::kRoiLeft:
        case xuid::kRoiTop:
        case xuid::kRoiRight:
        case xuid::kRoiBottom: {
            if (!regionKnown()) return;
            uint8_t b[8] = {};
            get_ctrl(kSelRegion, kSettingsUnit, 8, b);
            const int64_t x = word(b), y = word(b + 2), w = word(b + 4), h = word(b + 6);
            const auto edge = [](int64_t v) { return static_cast<int16_t>(v); };
            // Reverses the scaling in put, but both divisions truncate, so an edge can come back
            // smaller: with preview width 640 and maximum 1000, left 101 is sent as 157 and read
            // back as 100.
            const int16_t left = edge(x * m_previewW / m_maxW);
            const int16_t top = edge(y * m_previewH / m_maxH);
            const int16_t right = edge(left + int64_t{m_previewW} * w / m_maxW);
            const int16_t bottom = edge(top + int64_t{m_previewH} * h / m_maxH);
            const int16_t edges[4] = {left, top, right, bottom};
            *value = edges[id - xuid::kRoiLeft];
            break;
        }
        case xuid::kAutoWhiteBalance: {
            uint8_t b = 0;
            get_ctrl(kSelAutoWb, kSettingsUnit, 1, &b);
            // Any other byte leaves the value from _get in place.
            if (b == 0 || b == 1) *value = b;
            break;
        }
        case xuid::kWbRed:
        case xuid::kWbGreen:
        case xuid::kWbBlue: {
            uint8_t gains[6] = {};
            // One reading brings all three gains; the id then picks its word, blue being bytes 4
            // and 5.
            get_ctrl(kSelWbGains, kSettingsUnit, 6, gains);
            *value = word(gains + 2 * (id - xuid::kWbRed));
            break;
        }
        default:
            break;
    }
}
