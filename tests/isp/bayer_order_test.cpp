/*
 * Checks the four Bayer codes against one table of 2x2 cells: their FourCC values, their channel
 * maps and the code that results from a crop. Most expected values are built from single cell
 * colours looked up in that table, so its row-first order is the reference for the rest.
 */
#include "isp/bayer_order.h"

#include <gtest/gtest.h>

#include <string>

namespace vandrel {
namespace {

// The cell of each code, first row then second row.
const char* const kCells[4] = {"GRBG", "RGGB", "BGGR", "GBRG"};

char CellColour(int code, int x, int y) {
    // Only the lowest bits of x and y count, so the cell repeats over the plane. The shift test
    // relies on this when it passes positions up to 4.
    return kCells[code][(y & 1) * 2 + (x & 1)];
}

std::string FourCcText(uint32_t v) {
    std::string s;
    // The lowest byte of the code is its first character.
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

TEST(BayerOrder, FourCcNamesTheCellColumnByColumn) {
    for (int code = 0; code < 4; ++code) {
        const std::string expected{CellColour(code, 0, 0), CellColour(code, 0, 1),
                                   CellColour(code, 1, 0), CellColour(code, 1, 1)};
        EXPECT_EQ(FourCcText(BayerFourCc(code)), expected) << code;
    }
    EXPECT_EQ(BayerFourCc(1), kFourCcRggb);
    // Code 0 is G R above B G, which read down the columns spells GBRG, so the FourCC name differs
    // from the row-first text.
    EXPECT_EQ(BayerFourCc(0), kFourCcGbrg);
    EXPECT_EQ(BayerFourCc(7), kFourCcGrbg);  // every code above 2
}

TEST(BayerOrder, ChannelMapsPlaceRedAndBlueByChannelOrder) {
    for (bool bgr : {false, true}) {
        const uint8_t* map = BayerChannelMapFor(bgr);
        for (int code = 0; code < 4; ++code) {
            for (int x = 0; x < 2; ++x) {
                for (int y = 0; y < 2; ++y) {
                    const char colour = CellColour(code, x, y);
                    // Red takes channel 0 in RGB order and 2 in BGR order, blue the opposite, and
                    // green stays at 1.
                    const int expected = colour == 'G' ? 1 : (colour == 'R') != bgr ? 0 : 2;
                    EXPECT_EQ(map[code * 4 + BayerSiteIndex(x, y)], expected)
                        << "code " << code << " bgr " << bgr << " x " << x << " y " << y;
                }
            }
        }
    }
}

TEST(BayerOrder, ShiftGivesTheCellSeenFromTheCropOrigin) {
    // One column and one row into RGGB the first sample is blue, which makes the cell BGGR, code
    // 2.
    EXPECT_EQ(ShiftBayerOrder(1, 1, 1), 2);
    for (int code = 0; code < 4; ++code) {
        EXPECT_EQ(ShiftBayerOrder(code, 2, 4), code);
        for (uint32_t left = 0; left < 4; ++left) {
            for (uint32_t top = 0; top < 4; ++top) {
                const int shifted = ShiftBayerOrder(code, left, top);
                for (int x = 0; x < 2; ++x) {
                    for (int y = 0; y < 2; ++y) {
                        EXPECT_EQ(CellColour(shifted, x, y), CellColour(code, x + left, y + top))
                            << code << " at " << left << "," << top;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vandrel
