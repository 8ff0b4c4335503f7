/*
 * Checks false-colour display from colour map data to recoloured pixels. The Build helper passes
 * PseudoColorSettings to an updater, which fills PseudoPalettes from a built-in map (index 1 to
 * 23) or from a gradient between two given colours (index -1). The apply functions then replace
 * each pixel by the palette entry for its level: the luma for colour data, the first sample for
 * grey data. The byte updater serves 8-bit frames, while the 16-bit one builds a palette for the
 * pipeline's depth and a 256-entry palette as well.
 */
#include "isp/tone/pseudo_color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "isp/luma_weights.h"
#include "isp/tone/colormap_data.h"
#include "isp/tone/colormap_palette.h"
#include "isp/tone/hsl_gradient.h"
#include "isp/tone/pseudo_color_apply.h"

namespace vandrel {
namespace {

// Expected facts about one map; the end points are compared with points 0 and count - 1 of each
// channel.
struct MapRow {
    int index;
    const char* name;
    uint32_t count;
    float first[3];
    float last[3];
};

// Names, point counts and end points of the 23 built-in maps (4 decimals).
const MapRow kMaps[] = {
    {1, "Spot", 256, {0.2471f, 0.2627f, 0.302f}, {1, 1, 1}},
    {2, "Spring", 64, {1, 0, 1}, {1, 1, 0}},
    {3, "Summer", 64, {0, 0.5f, 0.4f}, {1, 1, 0.4f}},
    {4, "Autumn", 64, {1, 0, 0}, {1, 1, 0}},
    {5, "Winter", 11, {0, 0, 1}, {0, 1, 0.5f}},
    {6, "Bone", 64, {0, 0, 0}, {1, 1, 1}},
    {7, "Jet", 256, {0, 0, 0.5f}, {0.5f, 0, 0}},
    {8, "Rainbow", 64, {1, 0, 0}, {0.6667f, 0, 1}},
    {9, "Deepgreen", 64, {0, 0, 0}, {1, 1, 1}},
    {10, "Ocean", 64, {0, 0, 0}, {1, 1, 1}},
    {11, "Cool", 64, {0, 1, 1}, {1, 0, 1}},
    {12, "Hsv", 64, {1, 0, 0}, {1, 0, 0}},
    {13, "Pink", 64, {0, 0, 0}, {1, 1, 1}},
    {14, "Hot", 64, {0, 0, 0}, {1, 1, 1}},
    {15, "Parula", 9, {0.2078f, 0.1647f, 0.5294f}, {0.9765f, 0.9843f, 0.0549f}},
    {16, "Magma", 256, {0.0015f, 0.0005f, 0.0139f}, {0.9871f, 0.9914f, 0.7495f}},
    {17, "Inferno", 256, {0.0015f, 0.0005f, 0.0139f}, {0.9884f, 0.9984f, 0.6449f}},
    {18, "Plasma", 256, {0.0504f, 0.0298f, 0.528f}, {0.94f, 0.9752f, 0.1313f}},
    {19, "Viridis", 256, {0.267f, 0.0049f, 0.3294f}, {0.9932f, 0.9062f, 0.1439f}},
    {20, "Cividis", 256, {0, 0.1351f, 0.3048f}, {0.9957f, 0.9093f, 0.2178f}},
    {21, "Twilight", 510, {0.8858f, 0.85f, 0.888f}, {0.8857f, 0.85f, 0.8857f}},
    {22, "Twshifted", 510, {0.1874f, 0.0771f, 0.2162f}, {0.1849f, 0.0794f, 0.2131f}},
    {23, "Turbo", 256, {0.19f, 0.0718f, 0.2322f}, {0.4796f, 0.0158f, 0.0105f}},
};

TEST(Colormaps, CountsAndEndPointsMatchTheTable) {
    for (const MapRow& row : kMaps) {
        const ColormapDefinition* map = BuiltinColormap(row.index);
        ASSERT_NE(map, nullptr) << row.index;
        EXPECT_EQ(std::string(map->name), row.name);
        ASSERT_EQ(map->count, row.count) << row.name;
        const float* channel[3] = {map->red, map->green, map->blue};
        for (int c = 0; c < 3; ++c) {
            // The expected values are rounded to four decimals and can be off by 0.00005, so the
            // tolerance is slightly wider.
            EXPECT_NEAR(channel[c][0], row.first[c], 0.00006) << row.name << " first " << c;
            EXPECT_NEAR(channel[c][row.count - 1], row.last[c], 0.00006)
                << row.name << " last " << c;
            for (uint32_t k = 0; k < row.count; ++k) {
                // Palette building multiplies points by the top value and casts to an unsigned
                // type, so a point outside 0..1 would give a wrong level.
                ASSERT_GE(channel[c][k], 0.0f);
                ASSERT_LE(channel[c][k], 1.0f);
            }
        }
    }
    EXPECT_EQ(BuiltinColormap(0), nullptr);
    EXPECT_EQ(BuiltinColormap(24), nullptr);
}

TEST(Colormaps, ShiftedTwilightIsTheHalfTurnedReverseOfTwilight) {
    const ColormapDefinition* twilight = BuiltinColormap(21);
    const ColormapDefinition* shifted = BuiltinColormap(22);
    for (uint32_t i = 0; i < 510; ++i) {
        // The index runs backwards from the middle and wraps: i = 0 reads 254, i = 254 reads 0, i
        // = 255 reads 509 and i = 509 reads 255. Adding 510 in advance (764 = 254 + 510) keeps the
        // unsigned subtraction from going below zero.
        ASSERT_EQ(shifted->red[i], twilight->red[(764 - i) % 510]) << i;
        ASSERT_EQ(shifted->blue[i], twilight->blue[(764 - i) % 510]) << i;
    }
}

TEST(Colormaps, SpotPointsAreOnTheByteGrid) {
    const ColormapDefinition* spot = BuiltinColormap(1);
    EXPECT_FLOAT_EQ(spot->red[3] * 255, 40);
    EXPECT_FLOAT_EQ(spot->blue[3] * 255, 60);
    EXPECT_FLOAT_EQ(spot->green[128] * 255, 205);
    EXPECT_FLOAT_EQ(spot->red[254] * 255, 255);
    EXPECT_FLOAT_EQ(spot->green[254] * 255, 0);
}

// Runs one updater on fresh settings and returns the palettes by value. Callers keep the result in
// a local while they use pointers from Red8() and its siblings. The defaults describe an 8-bit,
// three-channel pipeline with neither gradient colour given.
PseudoPalettes Build(int8_t index, int32_t start = 0, int32_t end = 0, uint8_t depth = 8,
                     bool sixteen = false, uint32_t channels = 3) {
    PseudoColorSettings s;
    s.channels = channels;
    s.pseudoIndex = index;
    s.pseudoStart = start;
    s.pseudoEnd = end;
    s.bitDepth = depth;
    PseudoPalettes p;
    sixteen ? UpdatePseudoColorUshort(s, p) : UpdatePseudoColorByte(s, p);
    return p;
}

// Marks a colour as set. Without the mark a plain 0 could mean black or no colour, and the test
// below shows that unmarked colours do not start a gradient. Red sits in the low byte: 0x0000FF is
// red and 0xFF0000 is blue.
constexpr int32_t Given(uint32_t colour) {
    return static_cast<int32_t>(colour | kPseudoColorGiven);
}

TEST(PseudoColor, GradientNeedsBothColours) {
    EXPECT_FALSE(Build(-1, Given(0x0000FF), 0).active);
    EXPECT_FALSE(Build(-1, 0, Given(0xFF0000)).active);
    EXPECT_FALSE(Build(-1, 0x0000FF, 0xFF0000).active);
    EXPECT_TRUE(Build(-1, Given(0x0000FF), Given(0xFF0000)).active);
}

TEST(PseudoColor, OffForIndexZeroUnknownIndicesAndGreyOutputs) {
    EXPECT_FALSE(Build(0).active);
    EXPECT_FALSE(Build(24).active);
    EXPECT_FALSE(Build(-2).active);
    // A one-channel output has no room for colour, so even a valid map index leaves the palettes
    // inactive, in both the byte and the 16-bit updater.
    EXPECT_FALSE(Build(5, 0, 0, 8, false, 1).active);
    EXPECT_FALSE(Build(5, 0, 0, 12, true, 1).active);
    EXPECT_TRUE(Build(5).active);
}

TEST(PseudoColor, RedToBlueGradientRunsThroughMagenta) {
    double hsl[3];
    const double red[3] = {1, 0, 0};
    const double blue[3] = {0, 0, 1};
    HslFromRgb(hsl, red);
    // Red is reported as hue 360, not 0. Going down from 360 to blue at 240 passes magenta at 300;
    // starting from 0 the path would run up through green instead.
    EXPECT_EQ(hsl[0], 360);
    HslFromRgb(hsl, blue);
    EXPECT_EQ(hsl[0], 240);
    const PseudoPalettes p = Build(-1, Given(0x0000FF), Given(0xFF0000));
    // Each row is a level followed by its red, green and blue. Near the middle, level 128 has a
    // hue just under 300, hence almost pure magenta.
    const int entries[][4] = {{0, 255, 0, 0},
                              {64, 255, 0, 128},
                              {128, 253, 0, 255},
                              {192, 125, 0, 255},
                              {255, 0, 0, 255}};
    for (const auto& e : entries) {
        EXPECT_EQ(p.Red8()[e[0]], e[1]) << e[0];
        EXPECT_EQ(p.Green8()[e[0]], e[2]) << e[0];
        EXPECT_EQ(p.Blue8()[e[0]], e[3]) << e[0];
    }
}

TEST(PseudoColor, GreyStartAndEndGiveAGreyRamp) {
    // Greys have no saturation, so the interpolated hue must not tint the ramp. At 10 bits the
    // updater fills both palette sizes, and both are checked.
    const PseudoPalettes p = Build(-1, Given(0x202020), Given(0xE0E0E0), 10, true);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(p.Red8()[i], p.Green8()[i]);
        ASSERT_EQ(p.Red8()[i], p.Blue8()[i]);
        if (i) {
            ASSERT_GE(p.Red8()[i], p.Red8()[i - 1]);
        }
    }
    EXPECT_EQ(p.Red8()[0], 0x20);
    EXPECT_NEAR(p.Red8()[255], 0xE0, 1);
    // Stops the test before index 1023 is read if the palette is smaller than expected.
    ASSERT_EQ(p.entries16, 1024u);
    // The end colour is given on the 8-bit scale and stretched to the palette's top: 224 * 1023 /
    // 255 is about 898.6.
    EXPECT_NEAR(p.Red16()[1023], 0xE0 * 1023 / 255.0, 1.5);
    EXPECT_EQ(p.Red16()[500], p.Blue16()[500]);
}

TEST(PseudoColor, WinterKnotsEveryTwentyFiveAndAHalfLevels) {
    const ColormapDefinition* winter = BuiltinColormap(5);
    const PseudoPalettes p = Build(5);
    // Eleven points make ten intervals across 255 levels, 25.5 levels each, so point 10 falls
    // exactly on level 255. The product is truncated, not rounded.
    EXPECT_EQ(p.Blue8()[255], static_cast<uint8_t>(winter->blue[10] * 255));
    EXPECT_EQ(p.Green8()[255], static_cast<uint8_t>(winter->green[10] * 255));
    EXPECT_EQ(p.Blue8()[0], 255);
    // Knot 1 sits at 25.5: levels 25 and 26 straddle it.
    const float g1 = winter->green[1] * 255;
    EXPECT_LT(p.Green8()[25], g1);
    EXPECT_GE(p.Green8()[26], static_cast<uint8_t>(g1));
    uint8_t direct[768];
    // Building straight from the map data must give the same 768 bytes, 256 for each of three
    // channels, as going through the settings.
    ColormapPaletteByte(direct, winter->red, winter->green, winter->blue, 11, 255);
    EXPECT_EQ(std::vector<uint8_t>(direct, direct + 768),
              std::vector<uint8_t>(p.palette8.begin(), p.palette8.end()));
}

TEST(PseudoColor, TwelveBitPipelineBuildsBothPaletteSizes) {
    const PseudoPalettes p = Build(7, 0, 0, 12, true);
    ASSERT_TRUE(p.active);
    ASSERT_EQ(p.entries16, 4096u);
    ASSERT_EQ(p.palette16.size(), 3u * 4096);
    const ColormapDefinition* jet = BuiltinColormap(7);
    // Each palette is scaled from the map itself, not from the other palette. The first blue point
    // is 0.5, which gives 2047 of 4095 here and 127 of 255 in the byte palette.
    EXPECT_EQ(p.Blue16()[0], static_cast<uint16_t>(jet->blue[0] * 4095));
    EXPECT_EQ(p.Red16()[4095], static_cast<uint16_t>(jet->red[255] * 4095));
    EXPECT_EQ(p.Blue8()[0], static_cast<uint8_t>(jet->blue[0] * 255));
}

TEST(PseudoColorApply, ColourDataUsesTheLumaAndBgrSwapsRedAndBlue) {
    const PseudoPalettes p = Build(7);
    const PaletteTables<uint8_t> tables{p.Red8(), p.Green8(), p.Blue8()};
    // Two pixels of four samples; the 7s show that the fourth sample survives. The second pixel is
    // black and so takes entry 0.
    std::vector<uint8_t> rgb = {200, 100, 30, 7, 0, 0, 0, 7};
    ApplyPseudoColor(2, 1, rgb.data(), 4, tables);
    const uint32_t y = LumaOfSamples(200, 100, 30);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{p.Red8()[y], p.Green8()[y], p.Blue8()[y], 7, p.Red8()[0],
                                         p.Green8()[0], p.Blue8()[0], 7}));
    // The same colour with its bytes reversed must reach the same luma, and the result is stored
    // blue first. The trailing 0 is row padding.
    std::vector<uint8_t> bgr = {30, 100, 200, 0};
    ApplyPseudoColorBgr(1, 1, bgr.data(), 3, tables);
    EXPECT_EQ(bgr, (std::vector<uint8_t>{p.Blue8()[y], p.Green8()[y], p.Red8()[y], 0}));
}

TEST(PseudoColorApply, GreyDataTakesEachChannelFromItsOwnRamp) {
    const PseudoPalettes p = Build(11);  // Cool: red rises, green falls
    const PaletteTables<uint8_t> tables{p.Red8(), p.Green8(), p.Blue8()};
    std::vector<uint8_t> frame = {40, 40, 40, 0};
    ApplyPseudoColorMono(1, 1, frame.data(), 3, tables);
    EXPECT_EQ(frame, (std::vector<uint8_t>{p.Red8()[40], p.Green8()[40], p.Blue8()[40], 0}));
    // In this map red and green differ at level 40, so writing one ramp to all samples would be
    // caught.
    EXPECT_NE(frame[0], frame[1]);
    frame = {40, 40, 40, 0};
    ApplyPseudoColorMonoBgr(1, 1, frame.data(), 3, tables);
    EXPECT_EQ(frame, (std::vector<uint8_t>{p.Blue8()[40], p.Green8()[40], p.Red8()[40], 0}));
}

// Rows of every width (pixels taken four at a time, then one by one) against
// the per-pixel rule: palette[luma] (colour data) or palette[sample 0] (grey),
// in both byte orders, with padded rows and the fourth sample kept.
TEST(PseudoColorApply, WideRowsMatchThePerPixelRule) {
    const PseudoPalettes p = Build(19);
    const PaletteTables<uint8_t> tables{p.Red8(), p.Green8(), p.Blue8()};
    // The fixed seed makes the random frames the same in every run, so a failure can be repeated.
    std::mt19937 rng(9);
    for (uint32_t spp : {3u, 4u}) {
        // Widths below four, exactly four, multiples of four and others with a remainder exercise
        // both the four-pixel step and the single-pixel tail.
        for (uint32_t width : {1u, 3u, 4u, 5u, 13u, 64u, 103u}) {
            for (int form = 0; form < 4; ++form) {
                // Bit 0 of form selects grey data and bit 1 selects BGR order, so four values
                // cover all combinations.
                const bool grey = form & 1, bgr = form & 2;
                const uint32_t rows = 3;
                // Rounds the row up to a multiple of four bytes: 5 pixels of 3 samples take 15
                // bytes, hence a pitch of 16.
                const size_t pitch = (width * spp + 3) / 4 * 4;
                std::vector<uint8_t> frame(pitch * rows);
                // Padding bytes are filled too, and the whole buffer is compared at the end, so a
                // write past the last pixel of a row shows up.
                for (uint8_t& v : frame) v = static_cast<uint8_t>(rng());
                std::vector<uint8_t> expected = frame;
                for (uint32_t y = 0; y < rows; ++y) {
                    for (uint32_t x = 0; x < width; ++x) {
                        uint8_t* px = expected.data() + y * pitch + x * spp;
                        // The samples and the level are read before any is overwritten, because
                        // the recolouring happens in place.
                        const uint8_t r = px[bgr ? 2 : 0], g = px[1], b = px[bgr ? 0 : 2];
                        const uint32_t level =
                            grey ? px[0] : std::min(LumaOfSamples(r, g, b), 255u);
                        px[bgr ? 2 : 0] = p.Red8()[level];
                        px[1] = p.Green8()[level];
                        px[bgr ? 0 : 2] = p.Blue8()[level];
                    }
                }
                if (grey) {
                    bgr ? ApplyPseudoColorMonoBgr(width, rows, frame.data(), spp, tables)
                        : ApplyPseudoColorMono(width, rows, frame.data(), spp, tables);
                } else {
                    bgr ? ApplyPseudoColorBgr(width, rows, frame.data(), spp, tables)
                        : ApplyPseudoColor(width, rows, frame.data(), spp, tables);
                }
                ASSERT_EQ(frame, expected)
                    << "spp " << spp << " width " << width << " form " << form;
            }
        }
    }
}

TEST(PseudoColorApply, SixteenBitLevelsAreLimitedToThePalette) {
    const PseudoPalettes p = Build(14, 0, 0, 10, true);
    const PaletteTables<uint16_t> tables{p.Red16(), p.Green16(), p.Blue16()};
    std::vector<uint16_t> grey = {60000, 60000, 60000, 5, 5, 5};
    // The level 60000 exceeds the 1024-entry palette and is limited to the given top 1023; level 5
    // is used as it is.
    ApplyPseudoColorMonoUshort(2, 1, grey.data(), 3, tables, 1023);
    EXPECT_EQ(grey, (std::vector<uint16_t>{p.Red16()[1023], p.Green16()[1023], p.Blue16()[1023],
                                           p.Red16()[5], p.Green16()[5], p.Blue16()[5]}));
    std::vector<uint16_t> colour = {65535, 65535, 65535, 1, 300, 200, 100, 1};
    ApplyPseudoColorUshortBgr(2, 1, colour.data(), 4, tables, 1023);
    // The second pixel is stored as 300, 200, 100 in blue, green, red order, so red is 100 here.
    const uint32_t y = LumaOfSamples(100, 200, 300);
    EXPECT_EQ(colour, (std::vector<uint16_t>{p.Blue16()[1023], p.Green16()[1023], p.Red16()[1023],
                                             1, p.Blue16()[y], p.Green16()[y], p.Red16()[y], 1}));
    // A top value beyond the palette is refused by limiting it to 65535 only;
    // the palette size is the caller's, so pass its own top.
    std::vector<uint16_t> one = {3, 3, 3};
    ApplyPseudoColorUshort(1, 1, one.data(), 2, tables, 1023);
    EXPECT_EQ(one, (std::vector<uint16_t>{3, 3, 3})) << "two samples per pixel are left alone";
}

}  // namespace
}  // namespace vandrel
