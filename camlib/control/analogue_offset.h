#pragma once
// The analogue-offset record: a short calibration blob in the camera's
// EEPROM at address 72, 20 bytes: "$1A", the data (at most 14 bytes), "#2D"
// right after the data, zeros to the end.
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

class Cam;

constexpr uint16_t kAdOffsetAddress = 72;
constexpr uint32_t kAdOffsetRecordBytes = 20;
constexpr uint8_t kAdOffsetDataMax = 14;

// Builds the record of `length` data bytes; false when the data do not fit.
bool BuildAdOffsetRecord(const uint8_t* data, uint8_t length, uint8_t record[kAdOffsetRecordBytes]);
// The `length` data bytes of a record written with that length; false when
// the record's marks are not where that length puts them.
bool ParseAdOffsetRecord(const uint8_t record[kAdOffsetRecordBytes], uint8_t length, uint8_t* data);

// Writes the record: 0, 0x80070057 for more than 14 bytes, 0x80004003 for
// missing data, else the device's failure.
HRESULT GWrAdOffset(Cam& device, const void* data, uint8_t length);
// Reads it back into `buffer`: 0; 0x80070057 for more than 14 bytes; the
// device's failure; 0x80070017 when the record was written with another
// length or never.
HRESULT GRdAdOffset(Cam& device, void* buffer, uint8_t length);

}  // namespace vandrel
