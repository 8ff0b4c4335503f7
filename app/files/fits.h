#pragma once
// The image files room (app/files): FITS, the TIFF reader, raw buffers, save
// formats and the writing of captured images.
//
// FITS image files: one primary image of interleaved samples, written and
// read through CFITSIO. A buffer holds width x height pixels, row after row,
// each pixel `planes` samples one after another; with three or more planes
// the file is a cube whose plane k holds sample k of every pixel.
//
// BITPIX and the sample type of the buffer:
//   8 (and the values not listed)  unsigned 8-bit
//   16                             unsigned 16-bit (stored with BZERO 32768)
//   32                             signed 32-bit
//   64                             signed 64-bit
//   -32, -64                       32-bit and 64-bit float
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "files/byte_plane.h"

class CFits {
  public:
    static CFits& io();

    // Writes a new file of 1 or at least 3 planes; true on success. The path
    // (UTF-8) names a file literally, without CFITSIO's extended name syntax,
    // and an existing file is never replaced. Refused calls make no file, and
    // a write that fails part-way removes what it made.
    bool write(const char* path, int width, int height, const void* data, int planes, int bitpix);
    // Reads the primary image into a new interleaved buffer (free it with
    // `free`), or none on any failure. `planes` receives NAXIS3, 0 for a
    // two-dimensional image; a cube of 2 planes gives its first plane only.
    void* read(const char* path, int* width, int* height, int* planes, int* bitpix);

    // The CFITSIO data type of a BITPIX, and back.
    static int bitpix2type(const int& bitpix);
    static int type2bitpix(const int& type);
    // Bytes per sample of a BITPIX's sample type.
    static int sampleBytes(int bitpix);

    // Sample k of pixel i (source element i * planes + k) goes to element i
    // of plane buffer k, for any plane count of at least 1; merge is the
    // inverse.
    template <typename T>
    static void split(const T* source, T** planeBuffers, size_t pixels, int planes) {
        for (int k = 0; k < planes; ++k) takePlane(source, planeBuffers[k], 0, pixels, planes, k);
    }
    template <typename T>
    static void merge(T* const* planeBuffers, T* destination, size_t pixels, int planes) {
        for (int k = 0; k < planes; ++k)
            putPlane(planeBuffers[k], destination, 0, pixels, planes, k);
    }

    // One plane of pixels [first, first + count): the pieces that split and
    // merge are made of, and that the file roads use a stretch at a time.
    template <typename T>
    static void takePlane(const T* source, T* plane, size_t first, size_t count, int planes,
                          int k) {
        if constexpr (std::is_same_v<T, uint8_t>) {
            // Colour images, the common case, take the fast road.
            if (planes == 3) {
                takeRgbPlane(source + first * 3, plane, count, k);
                return;
            }
        }
        const T* from = source + first * planes + k;
        for (size_t i = 0; i < count; ++i) plane[i] = from[i * planes];
    }
    template <typename T>
    static void putPlane(const T* plane, T* destination, size_t first, size_t count, int planes,
                         int k) {
        T* to = destination + first * planes + k;
        for (size_t i = 0; i < count; ++i) to[i * planes] = plane[i];
    }

  private:
    CFits() = default;
};
