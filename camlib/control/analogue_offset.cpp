/*
 * Stores a short data block in the camera's EEPROM between two marks and reads it back. The length
 * is not stored: the reader must supply the one used for writing, and the position of the tail
 * mark confirms it. Building and parsing work on memory alone, while the two device functions
 * check arguments and move the whole record.
 */
#include "control/analogue_offset.h"

#include <cstring>

#include "base/log.h"
#include "usb/cam.h"

namespace vandrel {
namespace {

constexpr char kHead[] = "$1A";
constexpr char kTail[] = "#2D";
// Leaves out the terminating zero of the marks; 3 + 14 + 3 bytes fill the record exactly.
constexpr size_t kMark = 3;

// The device's byte count as a result: the whole record moved, or a failure.
HRESULT WholeRecord(HRESULT moved) {
    if (moved < 0) return moved;
    // A transfer that succeeds but moves fewer bytes counts as a failure.
    return static_cast<uint32_t>(moved) == kAdOffsetRecordBytes ? S_OK : E_FAIL;
}

}  // namespace

bool BuildAdOffsetRecord(const uint8_t* data, uint8_t length,
                         uint8_t record[kAdOffsetRecordBytes]) {
    if (length > kAdOffsetDataMax || (length && !data)) return false;
    // Clears the bytes behind the tail mark, since GWrAdOffset passes an uninitialised array.
    std::memset(record, 0, kAdOffsetRecordBytes);
    std::memcpy(record, kHead, kMark);
    if (length) std::memcpy(record + kMark, data, length);
    std::memcpy(record + kMark + length, kTail, kMark);
    return true;
}

bool ParseAdOffsetRecord(const uint8_t record[kAdOffsetRecordBytes], uint8_t length,
                         uint8_t* data) {
    if (length > kAdOffsetDataMax) return false;
    if (std::memcmp(record, kHead, kMark) != 0) return false;
    // With 5 data bytes the tail mark is expected at offset 8. The length limit above keeps this
    // read inside the record, and data is written only after both marks match.
    if (std::memcmp(record + kMark + length, kTail, kMark) != 0) return false;
    if (length) std::memcpy(data, record + kMark, length);
    return true;
}

HRESULT GWrAdOffset(Cam& device, const void* data, uint8_t length) {
    constexpr const char* kTag = "GWrAdOffset";
    if (length > kAdOffsetDataMax) {
        VLOG_ERROR("%s: too long, must not excceed %u", kTag, unsigned{kAdOffsetDataMax});
        return E_INVALIDARG;
    }
    if (length && !data) return E_POINTER;
    uint8_t record[kAdOffsetRecordBytes];
    // The result can be ignored because the checks above rule out both failure cases.
    BuildAdOffsetRecord(static_cast<const uint8_t*>(data), length, record);
    const HRESULT hr = WholeRecord(device.WriteEEPROM(kAdOffsetAddress, record, sizeof record));
    VLOG_DEBUG("%s: write eeprom, hr = 0x%08x", kTag, static_cast<uint32_t>(hr));
    if (hr >= 0) VLOG_DEBUG("%s: hr = 0x%08x", kTag, static_cast<uint32_t>(hr));
    return hr;
}

HRESULT GRdAdOffset(Cam& device, void* buffer, uint8_t length) {
    constexpr const char* kTag = "GRdAdOffset";
    if (length > kAdOffsetDataMax) return E_INVALIDARG;
    if (length && !buffer) return E_POINTER;
    uint8_t record[kAdOffsetRecordBytes] = {};
    const HRESULT hr = WholeRecord(device.ReadEEPROM(kAdOffsetAddress, record, sizeof record));
    if (hr < 0) {
        VLOG_ERROR("%s: read eeprom, hr = 0x%08x", kTag, static_cast<uint32_t>(hr));
        return hr;
    }
    if (!ParseAdOffsetRecord(record, length, static_cast<uint8_t*>(buffer))) {
        VLOG_ERROR("%s: crc err", kTag);
        return VANDRELCAM_E_CRC;
    }
    return S_OK;
}

}  // namespace vandrel
