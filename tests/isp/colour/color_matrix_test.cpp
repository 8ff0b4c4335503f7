/*
 * Checks how hue, saturation and an optional colour matrix are combined into one 3x3 matrix, held
 * as floating-point rows and as integers where 16384 stands for 1.0. It also covers handing that
 * matrix to a camera through a callback, and the separate step that normalises a stored matrix and
 * accepts or refuses it. Matrices are row by row, so index 3 * r starts output row r.
 */
#include "isp/colour/color_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vandrel {
namespace {

ColorMatrixTables Tables(int hue, int saturation, const double* colorMatrix = nullptr) {
    HsbMatrixParams p;
    p.hue = hue;
    p.saturation = saturation;
    p.colorMatrix = colorMatrix;
    ColorMatrixTables t;
    CalcHsbMatrix(p, t);
    return t;
}

TEST(HsbMatrix, NeutralSettingsGiveTheIdentity) {
    const ColorMatrixTables t = Tables(0, 128);
    const int32_t identity[9] = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t.q14[i], identity[i]) << i;
}

TEST(HsbMatrix, SaturationZeroGivesLumaRows) {
    const ColorMatrixTables t = Tables(0, 0);
    for (int r = 0; r < 3; ++r) {
        // These are the luma weights 0.299, 0.587 and 0.114 times 16384, cut to whole numbers.
        // They add up to 16382, not 16384, so white comes out slightly darker.
        EXPECT_EQ(t.q14[3 * r], 4898);
        EXPECT_EQ(t.q14[3 * r + 1], 9617);
        EXPECT_EQ(t.q14[3 * r + 2], 1867);
    }
}

TEST(HsbMatrix, HueHalfTurnExample) {
    // A half turn negates the colour difference, which leaves 2 * 0.299 - 1 = -0.402 for red;
    // times 16384 that is cut to -6586.
    EXPECT_EQ(Tables(180, 128).q14[0], -6586);
}

TEST(HsbMatrix, EveryRowSumsToOneSoGreyStaysGrey) {
    for (int hue : {-180, -90, -30, 0, 45, 120, 180}) {
        for (int saturation : {0, 64, 128, 200, 255}) {
            const ColorMatrixTables t = Tables(hue, saturation);
            for (int r = 0; r < 3; ++r) {
                // The floating-point rows are summed because the cut integers miss this tolerance:
                // at saturation 0 they give 16382 / 16384, about 1.2e-4 short of 1.
                EXPECT_NEAR(t.hsb[3 * r] + t.hsb[3 * r + 1] + t.hsb[3 * r + 2], 1.0, 1e-5)
                    << hue << "/" << saturation;
            }
        }
    }
}

TEST(HsbMatrix, ColourMatrixActsFirstOnThePixel) {
    // Colour matrix swaps red and green; saturation 0 follows, so the
    // combined row is the luma row with its first two weights swapped.
    const double swap[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    const ColorMatrixTables t = Tables(0, 0, swap);
    // In the opposite order the swap would exchange two equal luma rows and leave 4898 in front,
    // so these values pin down the order of the product.
    EXPECT_EQ(t.q14[0], 9617);
    EXPECT_EQ(t.q14[1], 4898);
    EXPECT_EQ(t.q14[2], 1867);
}

TEST(HsbMatrix, OversizedCoefficientsAreLimitedBeforeFixedPoint) {
    // Converting 1e12 * 16384 or a NaN to int32_t is undefined in C++, so the size is limited
    // first and a NaN becomes 0.
    const double huge[9] = {
        1e12, 0, 0, 0, -1e12, 0, 0, 0, std::numeric_limits<double>::quiet_NaN()};
    const ColorMatrixTables t = Tables(0, 128, huge);
    EXPECT_EQ(t.q14[0], static_cast<int32_t>(kMaxMatrixCoefficient * 16384));
    EXPECT_EQ(t.q14[4], -static_cast<int32_t>(kMaxMatrixCoefficient * 16384));
    EXPECT_EQ(t.q14[8], 0);
}

TEST(HsbMatrix, CameraWithItsOwnProcessorGetsTheCombinedMatrix) {
    struct Sink {
        std::vector<std::vector<double>> calls;
        static void Write(const double* m, void* context) {
            // The context pointer brings the Sink back into a plain function pointer, and the nine
            // values are copied during the call.
            static_cast<Sink*>(context)->calls.emplace_back(m, m + 9);
        }
    } sink;
    HsbMatrixParams p;
    p.saturation = 0;
    p.hardwareIsp = true;
    p.hwMatrix = &Sink::Write;
    p.hwMatrixContext = &sink;
    ColorMatrixTables t;
    CalcHsbMatrix(p, t);
    ASSERT_EQ(sink.calls.size(), 1u);
    // The callback gets the integer matrix converted back to double, hence 4898 / 16384 and not
    // 0.299.
    EXPECT_DOUBLE_EQ(sink.calls[0][0], 4898 / 16384.0);
    double converted[9];
    MatrixQ14ToDouble(converted, t.q14);
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(sink.calls[0][i], converted[i]);
    // The callback is still set, but without hardwareIsp it must not run, so the count stays at 1.
    p.hardwareIsp = false;
    CalcHsbMatrix(p, t);
    EXPECT_EQ(sink.calls.size(), 1u);
}

TEST(NormaliseMatrixRows, KeepsRowsNearOneAndDividesTheOthers) {
    // The first row sums to 1.005 and is kept. The second sums to 1.2, so 0.6 becomes 0.5.
    double m[9] = {1.005, 0, 0, 1.2, 0.6, -0.6, 0, 0, 0};
    NormaliseMatrixRows(m);
    EXPECT_DOUBLE_EQ(m[0], 1.005);
    EXPECT_DOUBLE_EQ(m[3], 1.0);
    EXPECT_DOUBLE_EQ(m[4], 0.5);
    EXPECT_DOUBLE_EQ(m[5], -0.5);
    // A row summing to 0 stays as it was instead of turning into infinities.
    for (int k = 6; k < 9; ++k) EXPECT_EQ(m[k], 0.0);
}

TEST(SetColorMatrix, SwitchOffGivesTheIdentityWhateverIsStored) {
    // With the switch on this matrix would be refused for its first coefficient of 0; with it off
    // the content is not judged.
    const double unusable[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    ColorMatrixChoice choice;
    choice.matrix[0] = 5;
    choice.active = true;
    EXPECT_EQ(SetColorMatrix(unusable, false, choice), S_OK);
    EXPECT_EQ(choice.matrix[0], 1.0);
    EXPECT_EQ(choice.matrix[1], 0.0);
    EXPECT_FALSE(choice.active);
}

TEST(SetColorMatrix, RefusesUnusableMatricesAndKeepsTheCurrentOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double cases[][9] = {
        {0, 1, 0, 1, 0, 0, 0, 0, 1},       // first coefficient 0
        {-1, 2, 0, 0, 1, 0, 0, 0, 1},      // first coefficient negative
        {1, 0, 0, 0.5, -0.5, 0, 0, 0, 1},  // row summing to 0
        {1, 0, 0, 0, nan, 0, 0, 0, 1},     // not a number
    };
    for (const auto& stored : cases) {
        ColorMatrixChoice choice;
        // Values unlike the identity show that a refusal changes neither the matrix nor the flag.
        choice.matrix[0] = 0.9;
        choice.active = true;
        EXPECT_EQ(SetColorMatrix(stored, true, choice), E_INVALIDARG);
        EXPECT_EQ(choice.matrix[0], 0.9);
        EXPECT_TRUE(choice.active);
    }
    ColorMatrixChoice choice;
    EXPECT_EQ(SetColorMatrix(nullptr, true, choice), E_INVALIDARG);
}

TEST(SetColorMatrix, NormalisesTheStoredMatrixAndMarksItActive) {
    const double stored[9] = {1.8, -0.4, -0.2, -0.3, 1.5, 0.0, 0.0, 0.0, 1.0};
    ColorMatrixChoice choice;
    ASSERT_EQ(SetColorMatrix(stored, true, choice), S_OK);
    // The first two rows each sum to 1.2, so their diagonals become 1.5 and 1.25.
    EXPECT_DOUBLE_EQ(choice.matrix[0], 1.8 / 1.2);
    EXPECT_DOUBLE_EQ(choice.matrix[4], 1.5 / 1.2);
    EXPECT_TRUE(choice.active);
    // An identity is accepted but clears the flag that the previous call had set.
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(SetColorMatrix(identity, true, choice), S_OK);
    EXPECT_FALSE(choice.active);
}

TEST(GetHSB, CopiesHueSaturationBrightness) {
    int32_t out[3];
    GetHSB(HsbValues{-20, 140, 7}, out);
    EXPECT_EQ(out[0], -20);
    EXPECT_EQ(out[1], 140);
    EXPECT_EQ(out[2], 7);
}

}  // namespace
}  // namespace vandrel
