#pragma once
// Photographs for demosaic quality checks: a binary PPM reader, the Bayer
// mosaic of a photograph in any order code, and the PSNR of a demosaiced result
// against the photograph. Shared by the tests and bench_isp.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vandrel::photo {

struct Photo {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // R, G, B per pixel, rows from the top
    bool empty() const { return rgb.empty(); }
};

// A binary PPM (P6) with maximum 255; empty on any fault.
inline Photo LoadPpm(const std::string& path) {
    Photo p;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return p;
    int w = 0, h = 0, max = 0;
    if (std::fscanf(f, "P6 %d %d %d", &w, &h, &max) == 3 && max == 255 && w > 0 && h > 0 &&
        w <= 8192 && h <= 8192 && std::fgetc(f) != EOF) {
        std::vector<uint8_t> data(static_cast<size_t>(w) * h * 3);
        if (std::fread(data.data(), 1, data.size(), f) == data.size()) {
            p.width = w;
            p.height = h;
            p.rgb = std::move(data);
        }
    }
    std::fclose(f);
    return p;
}

// Colour (0 red, 1 green, 2 blue) sampled at (x, y) for order codes 0..3:
// 0 G R / B G, 1 R G / G B, 2 B G / G R, 3 G B / R G.
inline int SiteColour(int code, int x, int y) {
    static const int kCells[4][4] = {{1, 0, 2, 1}, {0, 1, 1, 2}, {2, 1, 1, 0}, {1, 2, 0, 1}};
    return kCells[code][(y & 1) * 2 + (x & 1)];
}

// The raw frame a sensor of order `code` would give, scaled from 8 bits to
// `depth` bits (v * max / 255, rounded).
template <typename T>
std::vector<T> Mosaic(const Photo& p, int code, int depth) {
    const uint32_t max = (1u << depth) - 1;
    std::vector<T> raw(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v =
                p.rgb[(static_cast<size_t>(y) * p.width + x) * 3 + SiteColour(code, x, y)];
            raw[static_cast<size_t>(y) * p.width + x] = static_cast<T>((v * max + 127) / 255);
        }
    return raw;
}

// PSNR in dB over all three colours of the pixels at least `margin` from the
// edge. `at(x, y, colour)` reads the demosaiced value at the depth's scale.
template <typename At>
double Psnr(const Photo& p, int depth, int margin, At at) {
    const double max = static_cast<double>((1u << depth) - 1);
    double sum = 0;
    size_t n = 0;
    for (int y = margin; y < p.height - margin; ++y)
        for (int x = margin; x < p.width - margin; ++x)
            for (int c = 0; c < 3; ++c) {
                const double want =
                    p.rgb[(static_cast<size_t>(y) * p.width + x) * 3 + c] * max / 255.0;
                const double d = at(x, y, c) - want;
                sum += d * d;
                ++n;
            }
    const double mse = sum / static_cast<double>(n);
    return mse <= 0 ? 99.0 : 10.0 * std::log10(max * max / mse);
}

}  // namespace vandrel::photo
