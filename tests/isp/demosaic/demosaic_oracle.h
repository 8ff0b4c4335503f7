/*
 * Computes the expected output of three demosaic methods in a slow, direct form that tests can
 * compare with the library's routines. Edge, Gradients and Homogeneity share one frame:
 * BorderFilled makes the output buffer, ToImage lifts it into an Image, the passes work on the
 * interior, and WriteInterior puts the result back. Frames below 5 in either direction have no
 * interior and return the border fill alone. Row padding, a fourth channel and the two-pixel ring
 * therefore keep what the fill left there. Frame supplies the geometry, the channel numbers and
 * the clamping for all of them.
 */
#pragma once
// Independent readings of the edge-directed, gradients and homogeneity-directed
// demosaics for small frames: colours from the cell letters, whole-frame passes
// in image coordinates on wide integers, each pass over the whole interior before
// the next, values read back from the output image wherever the methods read
// them from there. The ring comes from the library's border fill, which has
// tests of its own.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "isp/bayer_order.h"
#include "isp/demosaic/bayer_border_fill.h"
#include "isp/frame_pitch.h"

namespace vandrel::demosaic_oracle {

// Letters of the 2x2 cell per order code, row by row.
inline const char* const kCells[4] = {"GRBG", "RGGB", "BGGR", "GBRG"};

using Pixel = std::array<int64_t, 3>;

// Coordinates count from the first raw row, y growing downwards. Just Offset knows about the
// output row order, so the passes never deal with it.
struct Frame {
    int code, width, height, depth, channels;
    bool bgr, upsideDown;

    // The parities of y and x pick the letter: for code 2, "BGGR", pixel (3, 5) gives index 1 * 2
    // + 1 = 3, which is R.
    char Colour(int x, int y) const { return kCells[code][(y & 1) * 2 + (x & 1)]; }
    // Output channel of the colour sampled at this pixel: green is 1, red is 0 in RGB order and 2
    // in BGR order, blue the reverse. For a red or blue channel k the opposite colour is thus 2 -
    // k, which the passes rely on.
    int Site(int x, int y) const {
        const char c = Colour(x, y);
        return c == 'G' ? 1 : (c == 'R') != bgr ? 0 : 2;
    }
    int64_t Max() const { return (int64_t{1} << depth) - 1; }
    int64_t Clamp(int64_t v) const { return std::clamp<int64_t>(v, 0, Max()); }
    // The passes read up to two pixels away in each direction, so a margin of two keeps them
    // inside the frame. A 5 x 5 frame has the single interior pixel (2, 2).
    bool Interior(int x, int y) const {
        return x >= 2 && y >= 2 && x <= width - 3 && y <= height - 3;
    }
    // Counted in samples of T, not in bytes, so it can be used directly as a vector index.
    template <typename T>
    size_t Pitch() const {
        return sizeof(T) == 1 ? BytePitch(width, channels) : UshortPitch(width, channels);
    }
    // Index of channel 0 of a pixel. With height 4 and upsideDown false, raw row 0 lands in output
    // row 3; with upsideDown true it stays in row 0.
    template <typename T>
    size_t Offset(int x, int y) const {
        return Pitch<T>() * (upsideDown ? y : height - 1 - y) + static_cast<size_t>(x) * channels;
    }
};

// Signed 64-bit channels let the passes form differences and sums without wrapping. Access is not
// bounds-checked, so callers must stay within the frame.
struct Image {
    int width = 0, height = 0;
    std::vector<Pixel> px;
    Image(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h, Pixel{0, 0, 0}) {}
    Pixel& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
    const Pixel& at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// A sentinel can also occur as a real sample, so untouched output is proved by comparing whole
// buffers that started with the same fill, not by searching for the value.
constexpr uint16_t kSentinel16 = 0xA5A5;
constexpr uint8_t kSentinel8 = 0xA5;

template <typename T>
T Sentinel() {
    return sizeof(T) == 1 ? static_cast<T>(kSentinel8) : static_cast<T>(kSentinel16);
}

// The border fill into a sentinel-filled output of the frame's layout.
template <typename T>
std::vector<T> BorderFilled(const Frame& f, const std::vector<T>& raw) {
    std::vector<T> out(f.Pitch<T>() * f.height, Sentinel<T>());
    const uint8_t* map = BayerChannelMapFor(f.bgr);
    // Must be resolved at compile time: with a plain if, both calls would be compiled for each T
    // and one of them would get pointers of the wrong sample type.
    if constexpr (sizeof(T) == 1) {
        InterpolateBayerByte(f.code, map, raw.data(), out.data(), f.width, f.height, f.depth,
                             f.channels, f.upsideDown);
    } else {
        InterpolateBayerUshort(f.code, map, raw.data(), out.data(), f.width, f.height, f.depth,
                               f.channels, f.upsideDown);
    }
    return out;
}

// Undoes the output row order. Samples that the border fill did not write arrive as sentinels, and
// a fourth channel is not loaded.
template <typename T>
Image ToImage(const Frame& f, const std::vector<T>& out) {
    Image im(f.width, f.height);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            for (int ch = 0; ch < 3; ++ch) im.at(x, y)[ch] = out[f.Offset<T>(x, y) + ch];
    return im;
}

// Writes channels 0..2 of the interior pixels back.
template <typename T>
void WriteInterior(const Frame& f, const Image& im, std::vector<T>& out) {
    // The cast to T does not limit anything, so the passes must have clamped their results
    // already. Raw samples copied over fit because they came from the same type.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.Interior(x, y))
                for (int ch = 0; ch < 3; ++ch)
                    out[f.Offset<T>(x, y) + ch] = static_cast<T>(im.at(x, y)[ch]);
}

// Reads the tightly packed raw frame, whose rows are width samples apart with no padding. It holds
// references, so the frame and the data must outlive it.
template <typename T>
struct Raw {
    const Frame& f;
    const std::vector<T>& data;
    int64_t operator()(int x, int y) const { return data[static_cast<size_t>(y) * f.width + x]; }
};

// ---------------------------------------------------------------- edge-directed

inline int64_t InterpolateEdgeOracle(int64_t g0, int64_t g1, int64_t g2, int64_t c0, int64_t c2) {
    // The comparisons are strict, so equal greens count as not between. That also keeps g2 - g0
    // from being zero in the division below.
    const bool between = (g0 < g1 && g1 < g2) || (g2 < g1 && g1 < g0);
    // Greens 10, 14, 10 with colours 20 and 24 give 8 / 4 + 44 / 2 = 24: the colour mean, raised
    // by the green peak.
    if (!between) return (2 * g1 - g0 - g2) / 4 + (c0 + c2) / 2;
    // Greens 10, 20, 50 with colours 100 and 180 give 100 + 80 * 10 / 40 = 120. Multiplying first
    // keeps the fraction that an early division would lose.
    return c0 + ((c2 - c0) * (g1 - g0)) / (g2 - g0);
}

// The first pass completes green over the interior. The other two need it, as both interpolate a
// colour along the greens of the neighbours.
template <typename T>
std::vector<T> Edge(const Frame& f, const std::vector<T>& rawData) {
    std::vector<T> out = BorderFilled(f, rawData);
    if (f.width < 5 || f.height < 5) return out;
    Image o = ToImage(f, out);
    const Raw<T> r{f, rawData};
    // Captures the image by reference, so it returns the greens as the passes have updated them so
    // far.
    auto G = [&](int x, int y) { return o.at(x, y)[1]; };
    for (int y = 2; y <= f.height - 3; ++y) {
        for (int x = 2; x <= f.width - 3; ++x) {
            const int k = f.Site(x, y);
            const int64_t c = r(x, y);
            if (k == 1) {
                o.at(x, y)[1] = c;
                continue;
            }
            struct Way {
                int64_t gradient, estimate;
            };
            // Up, right, left, down. Each gradient adds the green step across the pixel to twice
            // the step to the same colour two pixels away. Estimates are scaled by 4: on a flat
            // area of 100 the sum is 100 + 300 + 100 - 100 = 400.
            const Way ways[4] = {
                {std::abs(r(x, y - 1) - r(x, y + 1)) + 2 * std::abs(r(x, y - 2) - c),
                 c + 3 * r(x, y - 1) + r(x, y + 1) - r(x, y - 2)},
                {std::abs(r(x - 1, y) - r(x + 1, y)) + 2 * std::abs(r(x + 2, y) - c),
                 c + 3 * r(x + 1, y) + r(x - 1, y) - r(x + 2, y)},
                {std::abs(r(x - 1, y) - r(x + 1, y)) + 2 * std::abs(r(x - 2, y) - c),
                 c + 3 * r(x - 1, y) + r(x + 1, y) - r(x - 2, y)},
                {std::abs(r(x, y - 1) - r(x, y + 1)) + 2 * std::abs(r(x, y + 2) - c),
                 c + 3 * r(x, y + 1) + r(x, y - 1) - r(x, y + 2)},
            };
            // A later direction must be strictly better, so ties go to the earlier entry:
            // gradients 5, 3, 3, 9 select right, not left.
            int best = 0;
            for (int d = 1; d < 4; ++d)
                if (ways[d].gradient < ways[best].gradient) best = d;
            o.at(x, y)[1] = f.Clamp(ways[best].estimate / 4);
            o.at(x, y)[k] = c;
        }
    }
    for (int y = 2; y <= f.height - 3; ++y) {
        for (int x = 2; x <= f.width - 3; ++x) {
            if (f.Site(x, y) != 1) continue;
            // At a green site the left and right neighbours share one colour, n, and those above
            // and below have the other, 2 - n. Each colour is interpolated along the line where it
            // was sampled.
            const int n = f.Site(x + 1, y);
            o.at(x, y)[n] = f.Clamp(InterpolateEdgeOracle(G(x - 1, y), G(x, y), G(x + 1, y),
                                                          o.at(x - 1, y)[n], o.at(x + 1, y)[n]));
            o.at(x, y)[2 - n] = f.Clamp(InterpolateEdgeOracle(
                G(x, y - 1), G(x, y), G(x, y + 1), o.at(x, y - 1)[2 - n], o.at(x, y + 1)[2 - n]));
        }
    }
    // The missing colour of a red or blue site was sampled at its four diagonal neighbours, so the
    // choice here is between the two diagonals.
    for (int y = 2; y <= f.height - 3; ++y) {
        for (int x = 2; x <= f.width - 3; ++x) {
            const int k = f.Site(x, y);
            if (k == 1) continue;
            const int m = 2 - k;
            const int64_t c = o.at(x, y)[k], g = G(x, y);
            // Change along the line from upper right to lower left: one step of the missing
            // colour, two of the pixel's own colour and two of green. The next sum does the same
            // for the other diagonal.
            const int64_t anti = std::abs(o.at(x + 1, y - 1)[m] - o.at(x - 1, y + 1)[m]) +
                                 std::abs(o.at(x + 2, y - 2)[k] - c) +
                                 std::abs(c - o.at(x - 2, y + 2)[k]) +
                                 std::abs(G(x + 1, y - 1) - g) + std::abs(g - G(x - 1, y + 1));
            const int64_t diag = std::abs(o.at(x - 1, y - 1)[m] - o.at(x + 1, y + 1)[m]) +
                                 std::abs(o.at(x - 2, y - 2)[k] - c) +
                                 std::abs(c - o.at(x + 2, y + 2)[k]) +
                                 std::abs(G(x - 1, y - 1) - g) + std::abs(g - G(x + 1, y + 1));
            // On a tie the upper-right to lower-left diagonal is used, because the other one needs
            // a strictly smaller sum.
            if (anti > diag) {
                o.at(x, y)[m] =
                    f.Clamp(InterpolateEdgeOracle(G(x - 1, y - 1), g, G(x + 1, y + 1),
                                                  o.at(x - 1, y - 1)[m], o.at(x + 1, y + 1)[m]));
            } else {
                o.at(x, y)[m] =
                    f.Clamp(InterpolateEdgeOracle(G(x + 1, y - 1), g, G(x - 1, y + 1),
                                                  o.at(x + 1, y - 1)[m], o.at(x - 1, y + 1)[m]));
            }
        }
    }
    WriteInterior(f, o, out);
    return out;
}

// ---------------------------------------------------------------- gradients

struct Offset {
    // Steps relative to the current pixel; a negative dy points to an earlier raw row.
    int dx, dy;
};
// A gradient term |a - b|, halved when `half`.
struct GradTerm {
    // Each difference is halved on its own before it is added, so the dropped bits are not carried
    // over: two halved terms of 3 add 2, not 3.
    bool half;
    Offset a, b;
};
// A term: the mean (by shift) of 1, 2 or 4 samples.
using Term = std::vector<Offset>;

// Gradient terms for red and blue sites. Both samples of a pair have the same colour, so a pair
// measures change and not a colour difference. The row order must match ColourTerms, since
// ChosenSums uses one index for both tables.
inline const std::vector<std::vector<GradTerm>>& ColourGradients() {
    static const std::vector<std::vector<GradTerm>> table = {
        // N
        {{0, {0, -1}, {0, 1}},
         {0, {0, -2}, {0, 0}},
         {1, {-1, -2}, {-1, 0}},
         {1, {1, -2}, {1, 0}},
         {1, {-1, -1}, {-1, 1}},
         {1, {1, -1}, {1, 1}}},
        // E
        {{0, {-1, 0}, {1, 0}},
         {0, {2, 0}, {0, 0}},
         {1, {-1, -1}, {1, -1}},
         {1, {0, -1}, {2, -1}},
         {1, {-1, 1}, {1, 1}},
         {1, {0, 1}, {2, 1}}},
        // W
        {{0, {-1, 0}, {1, 0}},
         {0, {-2, 0}, {0, 0}},
         {1, {-2, -1}, {0, -1}},
         {1, {-1, -1}, {1, -1}},
         {1, {-2, 1}, {0, 1}},
         {1, {-1, 1}, {1, 1}}},
        // S
        {{0, {0, -1}, {0, 1}},
         {0, {0, 2}, {0, 0}},
         {1, {-1, -1}, {-1, 1}},
         {1, {1, -1}, {1, 1}},
         {1, {-1, 0}, {-1, 2}},
         {1, {1, 0}, {1, 2}}},
        // NE
        {{0, {1, -1}, {-1, 1}},
         {0, {2, -2}, {0, 0}},
         {1, {1, -2}, {0, -1}},
         {1, {0, -1}, {-1, 0}},
         {1, {2, -1}, {1, 0}},
         {1, {1, 0}, {0, 1}}},
        // SE
        {{0, {-1, -1}, {1, 1}},
         {0, {2, 2}, {0, 0}},
         {1, {0, -1}, {1, 0}},
         {1, {-1, 0}, {0, 1}},
         {1, {1, 0}, {2, 1}},
         {1, {0, 1}, {1, 2}}},
        // NW
        {{0, {-1, -1}, {1, 1}},
         {0, {-2, -2}, {0, 0}},
         {1, {-1, -2}, {0, -1}},
         {1, {-2, -1}, {-1, 0}},
         {1, {0, -1}, {1, 0}},
         {1, {-1, 0}, {0, 1}}},
        // SW
        {{0, {1, -1}, {-1, 1}},
         {0, {-2, 2}, {0, 0}},
         {1, {0, -1}, {-1, 0}},
         {1, {-1, 0}, {-2, 1}},
         {1, {1, 0}, {0, 1}},
         {1, {0, 1}, {-1, 2}}},
    };
    return table;
}

inline const std::vector<std::vector<GradTerm>>& GreenGradients() {
    static const std::vector<std::vector<GradTerm>> table = [] {
        // Takes over the first four rows, N, E, W and S, so reordering the table above would
        // change this one too.
        std::vector<std::vector<GradTerm>> t(ColourGradients().begin(),
                                             ColourGradients().begin() + 4);
        // Around a green site, red and blue samples one diagonal step apart differ in colour, so
        // these pairs span two steps instead. Four full terms weigh as much as the two full and
        // four halved ones of the straight directions.
        t.push_back({{0, {1, -2}, {-1, 0}},
                     {0, {1, -1}, {-1, 1}},
                     {0, {2, -1}, {0, 1}},
                     {0, {2, -2}, {0, 0}}});
        t.push_back({{0, {-1, -1}, {1, 1}},
                     {0, {0, -1}, {2, 1}},
                     {0, {-1, 0}, {1, 2}},
                     {0, {2, 2}, {0, 0}}});
        t.push_back({{0, {-1, -2}, {1, 0}},
                     {0, {-2, -1}, {0, 1}},
                     {0, {-1, -1}, {1, 1}},
                     {0, {-2, -2}, {0, 0}}});
        t.push_back({{0, {0, -1}, {-2, 1}},
                     {0, {1, -1}, {-1, 1}},
                     {0, {1, 0}, {-1, 2}},
                     {0, {-2, 2}, {0, 0}}});
        return t;
    }();
    return table;
}

// Per direction: the three term columns.
using TermTable = std::vector<std::array<Term, 3>>;

// Red or blue site: green, other colour, own.
inline const TermTable& ColourTerms() {
    // Rows follow the direction order of ColourGradients. The own-colour column averages the
    // centre with the sample two steps away, so the other columns can be compared with it as a
    // local colour difference.
    static const TermTable table = {
        {Term{{0, -1}}, Term{{-1, -1}, {1, -1}}, Term{{0, 0}, {0, -2}}},
        {Term{{1, 0}}, Term{{1, -1}, {1, 1}}, Term{{0, 0}, {2, 0}}},
        {Term{{-1, 0}}, Term{{-1, -1}, {-1, 1}}, Term{{0, 0}, {-2, 0}}},
        {Term{{0, 1}}, Term{{-1, 1}, {1, 1}}, Term{{0, 0}, {0, 2}}},
        {Term{{1, -2}, {0, -1}, {2, -1}, {1, 0}}, Term{{1, -1}}, Term{{0, 0}, {2, -2}}},
        {Term{{1, 0}, {0, 1}, {2, 1}, {1, 2}}, Term{{1, 1}}, Term{{0, 0}, {2, 2}}},
        {Term{{-1, -2}, {-2, -1}, {0, -1}, {-1, 0}}, Term{{-1, -1}}, Term{{0, 0}, {-2, -2}}},
        {Term{{-1, 0}, {-2, 1}, {0, 1}, {-1, 2}}, Term{{-1, 1}}, Term{{0, 0}, {-2, 2}}},
    };
    return table;
}

// Green site: horizontal neighbours' colour, vertical neighbours' colour, green.
inline const TermTable& GreenTerms() {
    // Rows follow the direction order of GreenGradients. In the diagonal rows the green column is
    // a single sample, because the diagonal neighbours of a green site are green themselves.
    static const TermTable table = {
        {Term{{-1, -2}, {1, -2}, {-1, 0}, {1, 0}}, Term{{0, -1}}, Term{{0, 0}, {0, -2}}},
        {Term{{1, 0}}, Term{{0, -1}, {2, -1}, {0, 1}, {2, 1}}, Term{{0, 0}, {2, 0}}},
        {Term{{-1, 0}}, Term{{-2, -1}, {0, -1}, {-2, 1}, {0, 1}}, Term{{0, 0}, {-2, 0}}},
        {Term{{-1, 0}, {1, 0}, {-1, 2}, {1, 2}}, Term{{0, 1}}, Term{{0, 0}, {0, 2}}},
        {Term{{1, -2}, {1, 0}}, Term{{0, -1}, {2, -1}}, Term{{1, -1}}},
        {Term{{1, 0}, {1, 2}}, Term{{0, 1}, {2, 1}}, Term{{1, 1}}},
        {Term{{-1, -2}, {-1, 0}}, Term{{-2, -1}, {0, -1}}, Term{{-1, -1}}},
        {Term{{-1, 0}, {-1, 2}}, Term{{-2, 1}, {0, 1}}, Term{{-1, 1}}},
    };
    return table;
}

// Sums of the three term columns over the chosen directions, and their count.
template <typename Sample>
std::array<int64_t, 4> ChosenSums(const std::vector<std::vector<GradTerm>>& grads,
                                  const TermTable& terms, Sample s) {
    std::vector<int64_t> g;
    for (const auto& dir : grads) {
        int64_t sum = 0;
        for (const GradTerm& t : dir) {
            const int64_t d = std::abs(s(t.a) - s(t.b));
            sum += t.half ? d >> 1 : d;
        }
        g.push_back(sum);
    }
    const int64_t lo = *std::min_element(g.begin(), g.end());
    const int64_t hi = *std::max_element(g.begin(), g.end());
    // With a smallest gradient of 10 and a largest of 40 the limit is 30. Gradients are not
    // negative, so the smallest one passes and at least one direction is chosen; callers divide by
    // that count without a check.
    const int64_t threshold = lo + hi / 2;
    std::array<int64_t, 4> sums{0, 0, 0, 0};
    for (size_t d = 0; d < g.size(); ++d) {
        if (g[d] > threshold) continue;
        for (int col = 0; col < 3; ++col) {
            int64_t v = 0;
            for (Offset o : terms[d][col]) v += s(o);
            const size_t n = terms[d][col].size();
            // Each term is averaged and rounded down before it joins the sum, so the rounding
            // happens once per direction.
            sums[col] += v >> (n == 4 ? 2 : n == 2 ? 1 : 0);
        }
        ++sums[3];
    }
    return sums;
}

// Red and blue sites are done first from raw samples, then green sites from the output image. The
// second pass must come later because it reads the own samples that the first one stores.
template <typename T>
std::vector<T> Gradients(const Frame& f, const std::vector<T>& rawData) {
    std::vector<T> out = BorderFilled(f, rawData);
    if (f.width < 5 || f.height < 5) return out;
    Image o = ToImage(f, out);
    const Raw<T> r{f, rawData};
    for (int y = 2; y <= f.height - 3; ++y) {
        for (int x = 2; x <= f.width - 3; ++x) {
            const int k = f.Site(x, y);
            const int64_t c = r(x, y);
            if (k == 1) {
                o.at(x, y)[1] = c;
                continue;
            }
            auto s = [&](Offset d) { return r(x + d.dx, y + d.dy); };
            const auto sums = ChosenSums(ColourGradients(), ColourTerms(), s);
            o.at(x, y)[k] = c;
            // The mean difference between green and own colour is added to the sample: c = 100
            // with sums 330 and 300 over 3 directions gives 110. Negative quotients round towards
            // zero.
            o.at(x, y)[1] = f.Clamp(c + (sums[0] - sums[2]) / sums[3]);
            o.at(x, y)[2 - k] = f.Clamp(c + (sums[1] - sums[2]) / sums[3]);
        }
    }
    for (int y = 2; y <= f.height - 3; ++y) {
        for (int x = 2; x <= f.width - 3; ++x) {
            if (f.Site(x, y) != 1) continue;
            // Samples from the output image, each position's own channel.
            auto s = [&](Offset d) { return o.at(x + d.dx, y + d.dy)[f.Site(x + d.dx, y + d.dy)]; };
            const auto sums = ChosenSums(GreenGradients(), GreenTerms(), s);
            // Column 0 of GreenTerms holds the colour of the horizontal neighbours, so sums[0] has
            // to go to their channel and sums[1] to the opposite one.
            const int h = f.Site(x + 1, y);
            const int64_t c = o.at(x, y)[1];
            o.at(x, y)[h] = f.Clamp(c + (sums[0] - sums[2]) / sums[3]);
            o.at(x, y)[2 - h] = f.Clamp(c + (sums[1] - sums[2]) / sums[3]);
        }
    }
    WriteInterior(f, o, out);
    return out;
}

// ---------------------------------------------------------------- homogeneity

inline Pixel YccOracle(int64_t red, int64_t green, int64_t blue, int depth) {
    // Integer division gives the scale of the offsets: 1 at depth 8, and 4095 / 255 = 16 at depth
    // 12, where the chroma midpoint becomes 128 * 16 = 2048.
    const int64_t max = (int64_t{1} << depth) - 1;
    const double k = static_cast<double>(max / 255);
    const double s = 0.00392156862745098;
    const double r = red, g = green, b = blue;
    // Keep the grouping of these sums. Floating-point addition depends on its order, and since the
    // result is cut to an integer, a last-bit change can move it by one.
    const double y = (128.553 * s * g + 65.481 * s * r) + 24.966 * s * b + 16 * k;
    const double cb = (-74.203 * s * g + -37.797 * s * r) + 112 * s * b + 128 * k;
    const double cr = -18.214 * s * b + (-93.786 * s * g + 112 * s * r) + 128 * k;
    auto limit = [max](double v) -> int64_t {
        return v > max ? max : v < 0 ? 0 : static_cast<int64_t>(v);
    };
    return {limit(y), limit(cb), limit(cr)};
}

// Mean of the two middle values, for lists of even length with at least two entries. 1, 3, 4, 9
// gives 7 / 2 = 3, rounded towards zero. The list is taken by value because it gets sorted.
inline int64_t MiddleMean(std::vector<int64_t> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return (v[n / 2] + v[n / 2 - 1]) / 2;
}

// Builds a horizontally and a vertically interpolated candidate, picks one per pixel by how evenly
// its surroundings behave, then smooths the colour differences of the picked image.
template <typename T>
std::vector<T> Homogeneity(const Frame& f, const std::vector<T>& rawData) {
    std::vector<T> out = BorderFilled(f, rawData);
    if (f.width < 5 || f.height < 5) return out;
    const int w = f.width, h = f.height;
    Image o = ToImage(f, out);
    const Raw<T> r{f, rawData};
    Image cand[2] = {Image(w, h), Image(w, h)};  // horizontal, vertical
    // True for everything but the outermost line, so it includes the interior. The loop below
    // excludes that again to copy just the line around it, which later passes read as neighbours.
    auto ring = [&](int x, int y) { return x >= 1 && y >= 1 && x <= w - 2 && y <= h - 2; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ring(x, y) && !f.Interior(x, y)) cand[0].at(x, y) = cand[1].at(x, y) = o.at(x, y);
    // Pass 1.
    for (int y = 2; y <= h - 3; ++y) {
        for (int x = 2; x <= w - 3; ++x) {
            if (f.Site(x, y) == 1) {
                cand[0].at(x, y)[1] = cand[1].at(x, y)[1] = r(x, y);
                continue;
            }
            // Greens 60 and 80 around a sample of 100, with 90 on both far sides, give (480 - 180)
            // >> 2 = 75. A negative sum becomes 0 in Clamp, so the rounding of its shift does not
            // matter.
            cand[0].at(x, y)[1] = f.Clamp(
                (2 * (r(x - 1, y) + r(x, y) + r(x + 1, y)) - r(x - 2, y) - r(x + 2, y)) >> 2);
            cand[1].at(x, y)[1] = f.Clamp(
                (2 * (r(x, y - 1) + r(x, y) + r(x, y + 1)) - r(x, y - 2) - r(x, y + 2)) >> 2);
        }
    }
    // Pass 2.
    for (Image& c : cand) {
        auto g = [&](int x, int y) { return c.at(x, y)[1]; };
        for (int y = 2; y <= h - 3; ++y) {
            for (int x = 2; x <= w - 3; ++x) {
                const int k = f.Site(x, y);
                if (k == 1) {
                    const int n = f.Site(x + 1, y);
                    // The two differences are halved separately: two differences of 3 add 1 + 1 =
                    // 2, where halving their sum would add 3.
                    c.at(x, y)[n] = f.Clamp(g(x, y) + (r(x - 1, y) - g(x - 1, y)) / 2 +
                                            (r(x + 1, y) - g(x + 1, y)) / 2);
                    c.at(x, y)[2 - n] = f.Clamp(g(x, y) + (r(x, y - 1) - g(x, y - 1)) / 2 +
                                                (r(x, y + 1) - g(x, y + 1)) / 2);
                } else {
                    c.at(x, y)[k] = r(x, y);
                    int64_t sum = g(x, y);
                    // Each diagonal difference is quartered on its own, so four differences of 3
                    // add nothing.
                    for (int dy : {-1, 1})
                        for (int dx : {-1, 1}) sum += (r(x + dx, y + dy) - g(x + dx, y + dy)) / 4;
                    c.at(x, y)[2 - k] = f.Clamp(sum);
                }
            }
        }
    }
    // Pass 3, interior and ring cells.
    Image ycc[2] = {Image(w, h), Image(w, h)};
    // The conversion weighs red and blue differently, so it needs the real colours whatever the
    // channel order is.
    const int red = f.bgr ? 2 : 0;
    for (int i = 0; i < 2; ++i)
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x) {
                const Pixel& p = cand[i].at(x, y);
                ycc[i].at(x, y) = YccOracle(p[red], p[1], p[2 - red], f.depth);
            }
    // Squared chroma distance. At depth 16 it can reach 2 * 65535 * 65535, which is beyond 32
    // bits.
    auto dc = [](const Pixel& a, const Pixel& b) {
        return (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
    };
    // Passes 4 and 5.
    std::vector<int64_t> count[2] = {std::vector<int64_t>(size_t(w) * h, 0),
                                     std::vector<int64_t>(size_t(w) * h, 0)};
    for (int y = 2; y <= h - 3; ++y) {
        for (int x = 2; x <= w - 3; ++x) {
            const Image &yh = ycc[0], &yv = ycc[1];
            // Tolerance for luma: the largest step to the left or right in the horizontal
            // candidate or the largest step up or down in the vertical one, whichever is smaller.
            // Both candidates are then judged by this same limit.
            const int64_t luma = std::min(std::max(std::abs(yh.at(x - 1, y)[0] - yh.at(x, y)[0]),
                                                   std::abs(yh.at(x + 1, y)[0] - yh.at(x, y)[0])),
                                          std::max(std::abs(yv.at(x, y - 1)[0] - yv.at(x, y)[0]),
                                                   std::abs(yv.at(x, y + 1)[0] - yv.at(x, y)[0])));
            const int64_t chroma2 = std::min(
                std::max(dc(yh.at(x - 1, y), yh.at(x, y)), dc(yh.at(x + 1, y), yh.at(x, y))),
                std::max(dc(yv.at(x, y - 1), yv.at(x, y)), dc(yv.at(x, y + 1), yv.at(x, y))));
            // The root is cut to an integer and squared again below, which tightens the limit: 10
            // becomes 3 * 3 = 9, so a neighbour at distance 10 is not counted.
            const int64_t chroma = static_cast<int64_t>(std::sqrt(static_cast<double>(chroma2)));
            for (int i = 0; i < 2; ++i) {
                const Offset steps[4] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
                for (Offset s : steps) {
                    const Pixel& p = ycc[i].at(x, y);
                    const Pixel& q = ycc[i].at(x + s.dx, y + s.dy);
                    if (std::abs(q[0] - p[0]) <= luma && dc(q, p) <= chroma * chroma)
                        ++count[i][size_t(y) * w + x];
                }
            }
        }
    }
    // Pass 6.
    for (int y = 2; y <= h - 3; ++y) {
        for (int x = 2; x <= w - 3; ++x) {
            // Sums the counts over 3 x 3 pixels. Counts outside the interior stay 0, which lowers
            // the sums at its edge for both candidates alike.
            int64_t s[2] = {0, 0};
            for (int i = 0; i < 2; ++i)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) s[i] += count[i][size_t(y + dy) * w + x + dx];
            // Equal sums select the vertical candidate.
            o.at(x, y) = s[0] > s[1] ? cand[0].at(x, y) : cand[1].at(x, y);
        }
    }
    // Pass 7, in place.
    for (int y = 2; y <= h - 3; ++y) {
        // Neighbours above and to the left are already smoothed when a pixel is reached, the
        // others are not, so the result depends on this scan order.
        for (int x = 2; x <= w - 3; ++x) {
            const Offset eight[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                     {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
            const Offset four[4] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
            std::vector<int64_t> d0, d2, e0, e2;
            for (Offset s : eight) {
                const Pixel& q = o.at(x + s.dx, y + s.dy);
                d0.push_back(q[0] - q[1]);
                d2.push_back(q[2] - q[1]);
            }
            for (Offset s : four) {
                const Pixel& q = o.at(x + s.dx, y + s.dy);
                e0.push_back(q[1] - q[0]);
                e2.push_back(q[1] - q[2]);
            }
            // The raw samples are not preserved here: all three channels of the pixel are
            // replaced.
            Pixel& p = o.at(x, y);
            const int64_t g = p[1];
            p[0] = f.Clamp(g + MiddleMean(d0));
            p[2] = f.Clamp(g + MiddleMean(d2));
            // Uses the new colours from the two lines above. With 100 and 120 and middle
            // differences 10 and -6, the green estimates are 110 and 114, and their mean is 112.
            p[1] = f.Clamp((p[0] + p[2] + MiddleMean(e0) + MiddleMean(e2)) / 2);
        }
    }
    WriteInterior(f, o, out);
    return out;
}

}  // namespace vandrel::demosaic_oracle
