#include "files/fits.h"

#include <fitsio.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Planes pass between the interleaved buffer and the file a stretch of this
// many bytes at a time, so the file is written and read in order with a
// buffer that stays in the cache.
constexpr size_t kStretchBytes = size_t{1} << 20;

bool knownBitpix(int bitpix) {
    switch (bitpix) {
        case BYTE_IMG:
        case SHORT_IMG:
        case LONG_IMG:
        case LONGLONG_IMG:
        case FLOAT_IMG:
        case DOUBLE_IMG:
            return true;
        default:
            return false;
    }
}

// Prints CFITSIO's report of a final status; nothing for 0.
void reportStatus(int status) {
    if (status != 0) fits_report_error(stderr, status);
}

// Calls `pass(k, first, count, element)` for every stretch of every plane in
// file order (element: the stretch's first element in the file, from 1),
// while the status is 0.
template <typename T, typename Pass>
void forEachStretch(size_t pixels, int planes, const int* status, Pass pass) {
    const size_t stretch = kStretchBytes / sizeof(T);
    for (int k = 0; k < planes && *status == 0; ++k) {
        for (size_t first = 0; first < pixels && *status == 0; first += stretch) {
            const size_t count = std::min(stretch, pixels - first);
            pass(k, first, count, static_cast<LONGLONG>(k * pixels + first + 1));
        }
    }
}

// The pixels of every plane, in file order, from the interleaved buffer.
template <typename T>
void writePlanes(fitsfile* file, int type, const T* data, size_t pixels, int planes, int* status) {
    if (planes == 1) {
        fits_write_img(file, type, 1, static_cast<LONGLONG>(pixels), const_cast<T*>(data), status);
        return;
    }
    std::vector<T> plane(std::min(kStretchBytes / sizeof(T), pixels));
    forEachStretch<T>(pixels, planes, status, [&](int k, size_t first, size_t count, LONGLONG at) {
        CFits::takePlane(data, plane.data(), first, count, planes, k);
        fits_write_img(file, type, at, static_cast<LONGLONG>(count), plane.data(), status);
    });
}

// The pixels of `planes` planes (1 for a two-dimensional read) into the
// interleaved buffer; undefined pixels read as 0.
template <typename T>
void readPlanes(fitsfile* file, int type, T* data, size_t pixels, int planes, int* status) {
    T zero{};
    int anyUndefined = 0;
    if (planes == 1) {
        fits_read_img(file, type, 1, static_cast<LONGLONG>(pixels), &zero, data, &anyUndefined,
                      status);
        return;
    }
    std::vector<T> plane(std::min(kStretchBytes / sizeof(T), pixels));
    forEachStretch<T>(pixels, planes, status, [&](int k, size_t first, size_t count, LONGLONG at) {
        fits_read_img(file, type, at, static_cast<LONGLONG>(count), &zero, plane.data(),
                      &anyUndefined, status);
        if (*status == 0) CFits::putPlane(plane.data(), data, first, count, planes, k);
    });
}

// Calls `road` with the buffer taken as the sample type of `bitpix`.
template <typename Road>
void bySampleType(int bitpix, void* data, Road road) {
    switch (bitpix) {
        case SHORT_IMG:
            road(static_cast<unsigned short*>(data));
            break;
        case LONG_IMG:
            road(static_cast<int32_t*>(data));
            break;
        case LONGLONG_IMG:
            road(static_cast<long long*>(data));
            break;
        case FLOAT_IMG:
            road(static_cast<float*>(data));
            break;
        case DOUBLE_IMG:
            road(static_cast<double*>(data));
            break;
        default:
            road(static_cast<unsigned char*>(data));
            break;
    }
}

// The data type to read a file's pixels with: 16-bit files with BZERO 32768
// hold unsigned samples; those without it hold the same bit patterns as
// signed numbers, which the unsigned buffer takes unchanged.
int readType(fitsfile* file, int bitpix, int* status) {
    if (bitpix != SHORT_IMG) return CFits::bitpix2type(bitpix);
    int equivalent = 0;
    fits_get_img_equivtype(file, &equivalent, status);
    return equivalent == USHORT_IMG ? TUSHORT : TSHORT;
}

}  // namespace

CFits& CFits::io() {
    static CFits instance;
    return instance;
}

int CFits::bitpix2type(const int& bitpix) {
    switch (bitpix) {
        case SHORT_IMG:
            return TUSHORT;
        case LONG_IMG:
            return TINT;  // TLONG is a C long, 64 bits wide on LP64 machines
        case LONGLONG_IMG:
            return TLONGLONG;
        case DOUBLE_IMG:
            return TDOUBLE;
        case FLOAT_IMG:
            return TFLOAT;
        default:
            return TBYTE;
    }
}

int CFits::type2bitpix(const int& type) {
    switch (type) {
        case TUSHORT:
        case TSHORT:
            return SHORT_IMG;
        case TINT:
        case TULONG:
        case TLONG:
            return LONG_IMG;
        case TFLOAT:
            return FLOAT_IMG;
        case TLONGLONG:
            return LONGLONG_IMG;
        case TDOUBLE:
            return DOUBLE_IMG;
        default:
            return BYTE_IMG;
    }
}

int CFits::sampleBytes(int bitpix) {
    return knownBitpix(bitpix) ? std::abs(bitpix) / 8 : 1;
}

bool CFits::write(const char* path, int width, int height, const void* data, int planes,
                  int bitpix) {
    if (!path || !data || width <= 0 || height <= 0 || planes < 1 || planes == 2 ||
        !knownBitpix(bitpix)) {
        return false;
    }
    int status = 0;
    fitsfile* file = nullptr;
    // The disk-file road takes the name literally and refuses an existing file.
    fits_create_diskfile(&file, path, &status);
    if (!file) return false;
    long axes[3] = {width, height, planes};
    const int imageType = bitpix == SHORT_IMG ? USHORT_IMG : bitpix;
    fits_create_img(file, imageType, planes > 2 ? 3 : 2, axes, &status);
    const size_t pixels = size_t(width) * size_t(height);
    const int type = bitpix2type(bitpix);
    if (status == 0) {
        bySampleType(bitpix, const_cast<void*>(data), [&](auto* samples) {
            writePlanes(file, type, samples, pixels, planes, &status);
        });
    }
    if (status != 0) {
        reportStatus(status);
        int ignored = 0;
        fits_delete_file(file, &ignored);
        return false;
    }
    fits_close_file(file, &status);
    reportStatus(status);
    if (status != 0) std::remove(path);  // the last blocks did not reach the disk
    return status == 0;
}

void* CFits::read(const char* path, int* width, int* height, int* planes, int* bitpix) {
    if (!path) return nullptr;
    int status = 0;
    fitsfile* file = nullptr;
    fits_open_diskfile(&file, path, READONLY, &status);
    if (!file || status != 0) return nullptr;
    int fileBitpix = 0;
    int axisCount = 0;
    long axes[3] = {0, 0, 0};
    fits_get_img_param(file, 3, &fileBitpix, &axisCount, axes, &status);
    if (status != 0 || axes[0] <= 0 || axes[1] <= 0 || axes[0] > INT_MAX || axes[1] > INT_MAX ||
        axes[2] > INT_MAX || !knownBitpix(fileBitpix)) {
        int ignored = 0;
        fits_close_file(file, &ignored);
        return nullptr;
    }
    const int cubePlanes = axisCount >= 3 ? static_cast<int>(axes[2]) : 0;
    if (width) *width = static_cast<int>(axes[0]);
    if (height) *height = static_cast<int>(axes[1]);
    if (planes) *planes = cubePlanes;
    if (bitpix) *bitpix = fileBitpix;

    const size_t pixels = size_t(axes[0]) * size_t(axes[1]);
    const int outPlanes = cubePlanes >= 3 ? cubePlanes : 1;
    // The header's sizes must fit the file before anything is allocated.
    std::error_code error;
    const uintmax_t fileSize = std::filesystem::file_size(path, error);
    size_t bytes = 0;
    void* data = nullptr;
    if (!error &&
        !__builtin_mul_overflow(pixels, size_t(sampleBytes(fileBitpix)) * outPlanes, &bytes) &&
        bytes <= fileSize) {
        data = std::malloc(bytes);
    }
    if (!data) {
        std::fprintf(stderr, "FITS: the image of %s does not fit its file\n", path);
        int ignored = 0;
        fits_close_file(file, &ignored);
        return nullptr;
    }
    const int type = readType(file, fileBitpix, &status);
    bySampleType(fileBitpix, data, [&](auto* samples) {
        if (status == 0) readPlanes(file, type, samples, pixels, outPlanes, &status);
    });
    fits_close_file(file, &status);
    reportStatus(status);
    if (status != 0) {
        std::free(data);
        return nullptr;
    }
    return data;
}
