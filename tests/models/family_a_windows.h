/*
 * Turns a test case into the register writes a driver is expected to make, so that tests can
 * compare them with the camera's journal. A WindowCase selects the table row, ExpectedWindow gives
 * the window list in the exact order of writing, and ExpectedLineLength gives the single write
 * that must come straight after it, or nothing. Describe turns the same case into a test name. The
 * functions share no state, and the resolution indexes the tables directly, so it must be one the
 * model has.
 */
#pragma once
// The readout windows and line lengths the family A direct models must write,
// per model, link, resolution and bin/skip switch, written out from the
// sensors' programming tables.
#include "model_fixture.h"

namespace vandrel::test {

// Filled by position in the tests, so the member order matters: the bools could change places
// without a compile error.
struct WindowCase {
    modelids::Model model;
    bool usb2;
    bool variantB;
    int resolution;
    bool skip;
};

// Used as a GoogleTest parameter name, so each field that tells cases apart has to appear, with
// nothing but letters, digits and underscores. A B variant on USB 2 at resolution 1 with skip ends
// in B_Usb2_Res1_Skip.
inline std::string Describe(const WindowCase& c) {
    std::string name = modelids::Identity(c.model).designation;
    name += c.variantB ? "B" : "";
    name += c.usb2 ? "_Usb2" : "_Usb3";
    name += "_Res" + std::to_string(c.resolution);
    name += c.skip ? "_Skip" : "_Bin";
    return name;
}

// GoogleTest finds this by argument lookup and prints the name for a failing case instead of its
// raw bytes.
inline void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << Describe(c);
}

// The window list of the case, pauses left out.
inline Writes ExpectedWindow(const WindowCase& c) {
    // Not range checked: Model04, Model08 and Model09 have entries for 0 and 1, Model01, Model02
    // and Model06 for 0 to 2.
    const int r = c.resolution;
    switch (c.model) {
        case modelids::kModel09: {
            const uint16_t x1[] = {1279, 1281}, y1[] = {961, 963}, d[] = {0, 2};
            return PairsOf({0x3004, 0, 0x3008, x1[r], 0x3002, 2, 0x3006, y1[r], 0x300A, 1000,
                            0x3032, d[r], 0x301A, 0x10DC});
        }
        case modelids::kModel01: {
            // The ends are inclusive: 4383 - 288 + 1 = 4096 columns and 3317 - 32 + 1 = 3286 rows
            // at resolution 0.
            const uint16_t x1[] = {4383, 4381, 4377}, y1[] = {3317, 3317, 3313};
            const uint16_t w[] = {4096, 2048, 1024}, h[] = {3286, 1644, 822};
            // From resolution 1 on, bin and skip differ by 0x400 alone, as in 0x6C3 and 0x2C3.
            const uint16_t bin[] = {0x241, 0x6C3, 0x7C7}, skip[] = {0x241, 0x2C3, 0x3C7};
            const uint16_t f[] = {3432, 1844, 1000};
            // The B variant starts 2 columns earlier and ends 2 later, so at resolution 0 it
            // covers 4385 - 286 + 1 = 4100 columns, matching the width of 4096 + 4.
            const uint16_t x0 = c.variantB ? 286 : 288;
            const uint16_t xEnd = c.variantB ? x1[r] - 2 + 4 : x1[r];
            const uint16_t width = c.variantB ? w[r] + 4 : w[r];
            return PairsOf({0x0100, 0,
                            0x0104, 0x0100,
                            0x0344, x0,
                            0x0348, xEnd,
                            0x0346, 32,
                            0x034A, y1[r],
                            0x0400, 0,
                            0x0404, 16,
                            0x034C, width,
                            0x034E, h[r],
                            0x3040, c.skip ? skip[r] : bin[r],
                            0x300A, f[r],
                            0x0104, 0});
        }
        case modelids::kModel02:
        case modelids::kModel04: {
            struct Row {
                uint16_t x1, y1Usb3, y1Usb2, w, hUsb3, hUsb2, bin, skip, f;
            };
            const Row m02[] = {{3655, 2753, 2753, 3584, 2746, 2746, 0x241, 0x241, 3000},
                               {3653, 2749, 2749, 1792, 1372, 1372, 0x6C3, 0x2C3, 1600},
                               {3649, 2721, 2721, 896, 680, 680, 0x7C7, 0x3C7, 1000}};
            // USB 2 reads a few more rows: 2557 - 8 + 1 = 2550 at resolution 0, against 2555 - 8 +
            // 1 = 2548 on USB 3. Model02 has equal values for both links.
            const Row m04[] = {{3399, 2555, 2557, 3328, 2548, 2550, 0x241, 0x241, 2800},
                               {3397, 2549, 2557, 1664, 1272, 1276, 0x6C3, 0x2C3, 1500}};
            const Row& row = c.model == modelids::kModel02 ? m02[r] : m04[r];
            return PairsOf({0x0104, 0x0100,
                            0x0344, 72,
                            0x0348, row.x1,
                            0x0346, 8,
                            0x034A, c.usb2 ? row.y1Usb2 : row.y1Usb3,
                            0x0400, 0,
                            0x0404, 16,
                            0x034C, row.w,
                            0x034E, c.usb2 ? row.hUsb2 : row.hUsb3,
                            0x3040, c.skip ? row.skip : row.bin,
                            0x300A, row.f,
                            0x3170, 0x71,
                            0x0104, 0});
        }
        case modelids::kModel06: {
            const uint16_t rows[] = {1921, 1919, 1919};
            const uint16_t bin[] = {0, 0x11, 0x33}, skip[] = {0, 0x01, 0x03};
            // horizontal blanking: USB 3 bin, USB 3 skip, USB 2 bin, USB 2 skip
            const uint16_t hb[3][4] = {
                {450, 450, 2000, 2000}, {960, 620, 1000, 1000}, {1600, 600, 1600, 700}};
            // The same value goes to 0x22 and 0x23. The blanking column is 2 for USB 2 plus 1 for
            // skip, so resolution 2 on USB 2 with skip takes column 3, which is 700.
            const uint16_t a = c.skip ? skip[r] : bin[r];
            return PairsOf({0x04, 2559, 0x03, rows[r], 0x22, a, 0x23, a, 0x05,
                            hb[r][(c.usb2 ? 2 : 0) + (c.skip ? 1 : 0)], 0x06, 34});
        }
        case modelids::kModel08: {
            // Skip is not read, as Model08 has no such switch. Resolution 0 spans 2181 - 134 + 1 =
            // 2048 columns.
            const uint16_t inc[] = {1, 3}, x1[] = {2181, 2179}, y1[] = {1539, 1543};
            const uint16_t f[] = {1560, 800};
            return PairsOf({0x30A2, inc[r], 0x30A6, inc[r], 0x3004, 134, 0x3008, x1[r], 0x3002, 6,
                            0x3006, y1[r], 0x300A, f[r], 0x3040, 0, 0x301A, 0x10DE});
        }
        default:
            return {};
    }
}

// The line-length write that follows the window (Model02, Model04, Model08).
inline Writes ExpectedLineLength(const WindowCase& c) {
    const int r = c.resolution;
    switch (c.model) {
        case modelids::kModel02: {
            const uint16_t usb3Bin[] = {3720, 3400, 1700}, usb3Skip[] = {3720, 2040, 1200};
            const uint16_t usb2[] = {8000, 4200, 2100};
            // The link is decided first, so skip shortens the line on USB 3 only: at resolution 1
            // from 3400 to 2040, while USB 2 stays at 4200.
            return {{0x300C, c.usb2 ? usb2[r] : c.skip ? usb3Skip[r] : usb3Bin[r]}};
        }
        case modelids::kModel04: {
            const uint16_t usb3Bin[] = {3470, 3400}, usb3Skip[] = {3470, 2040};
            const uint16_t usb2[] = {7800, 4000};
            return {{0x300C, c.usb2 ? usb2[r] : c.skip ? usb3Skip[r] : usb3Bin[r]}};
        }
        case modelids::kModel08: {
            const uint16_t usb2[] = {3000, 1500};
            // USB 3 uses 1150 at both resolutions. The uint16_t{} keeps the conditional 16 bits
            // wide; a bare 1150 would make it an int.
            return {{0x300C, c.usb2 ? usb2[r] : uint16_t{1150}}};
        }
        // An empty list means no separate line-length write is expected, and the stream test then
        // skips that check.
        default:
            return {};
    }
}

}  // namespace vandrel::test
