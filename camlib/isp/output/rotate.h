#pragma once
// Quarter and half turns of a padded image in place. Buffer coordinates: row r
// from the start of the buffer, pixel x within the row; W x H before the turn.
#include <cstdint>

#include "isp/output/rotate_buffer.h"

namespace vandrel {

// Quarter turns: the frame (H rows of the W pitch) is copied into the scratch,
// then written back as W rows of H pixels with the pitch of width H. Rotate90 puts
// source pixel (x, r) at row W - 1 - x, pixel r; Rotate270 at row x, pixel H - 1 - r.
// The scratch grows when it is smaller than the frame. The data buffer must hold
// the turned frame (W rows of the H pitch), which may be larger than the input.
// False, with the data untouched, when the scratch cannot be had or the pixel
// has an unknown sample count.
bool Rotate90Ushort(uint16_t* data, RotateBuffer& scratch, int width, int height, int samples);
bool Rotate90Byte(uint8_t* data, RotateBuffer& scratch, int width, int height, int samples);
bool Rotate270Ushort(uint16_t* data, RotateBuffer& scratch, int width, int height, int samples);
bool Rotate270Byte(uint8_t* data, RotateBuffer& scratch, int width, int height, int samples);

// Half turn: pixel (x, i) swaps with (W - 1 - x, H - 1 - i); an odd middle row is
// reversed in place.
void Rotate180Ushort(uint16_t* data, int width, int height, int samples);
void Rotate180Byte(uint8_t* data, int width, int height, int samples);

}  // namespace vandrel
