#pragma once
// Raw 24-bit image buffers: pixels of 3 bytes, rows padded to a multiple of
// 4 bytes, the first row first.

// Bytes per row of a raw 24-bit buffer.
long long rawRowBytes(int width);
// Turns the buffer upside down in place.
void vFlipData(void* buffer, int width, int height);
// Mirrors the buffer left-right in place.
void hFlipData(void* buffer, int width, int height);
// Swaps the first and third byte of every complete 3-byte group among the
// first `length` bytes.
void bgr2rgb(void* buffer, int length);
