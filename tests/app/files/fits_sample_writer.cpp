// Writes one FITS file per sample type and plane count through CFits, for
// check_fits.py to verify with fitsverify and read back with astropy:
// OUTDIR/b<bitpix>_p<planes>.fits, 7 x 5 pixels, sample k of pixel (x, y)
// = x + 10 y + 100 k (modulo 256 in 8-bit files), except pixel (0, 0) of plane 1: 40000 in 16-bit
// files, -12345 in files of signed samples, 255 in 8-bit files.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/fits.h"

namespace {

constexpr int kWidth = 7, kHeight = 5;

template <typename T>
bool writeFile(const std::string& dir, int bitpix, int planes, T special) {
    std::vector<T> data(size_t(kWidth) * kHeight * planes);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int k = 0; k < planes; ++k)
                data[(size_t(y) * kWidth + x) * planes + k] = static_cast<T>(x + 10 * y + 100 * k);
    data[0] = special;
    const std::string path =
        dir + "/b" + std::to_string(bitpix) + "_p" + std::to_string(planes) + ".fits";
    std::remove(path.c_str());
    if (CFits::io().write(path.c_str(), kWidth, kHeight, data.data(), planes, bitpix)) return true;
    std::fprintf(stderr, "fits_sample_writer: %s was not written\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fits_sample_writer OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (int planes : {1, 3, 4}) {
        ok &= writeFile<uint8_t>(dir, 8, planes, 255);
        ok &= writeFile<uint16_t>(dir, 16, planes, 40000);
        ok &= writeFile<int32_t>(dir, 32, planes, -12345);
        ok &= writeFile<long long>(dir, 64, planes, -12345);
        ok &= writeFile<float>(dir, -32, planes, -12345);
        ok &= writeFile<double>(dir, -64, planes, -12345);
    }
    return ok ? 0 : 1;
}
