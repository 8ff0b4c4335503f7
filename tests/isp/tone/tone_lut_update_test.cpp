/*
 * Checks where a finished tone table goes: into the caller's buffer or to the camera through a
 * callback. ToneLutParams carries the tone settings, the curve choice and the camera's abilities,
 * and UpdateToneLutByte or UpdateToneLutUshort picks the path from them. RecordingCamera takes the
 * place of the callback and keeps what it receives, which the tests compare with tables computed
 * directly by CalcToneCurveLut.
 */
#include "isp/tone/tone_lut_update.h"

#include <gtest/gtest.h>

#include <vector>

#include "isp/tone/builtin_curve.h"
#include "isp/tone/curve_tables.h"
#include "isp/tone/tone_curve.h"

namespace vandrel {
namespace {

// Stands in for the camera's gamma-table writer: records every table it gets.
struct RecordingCamera {
    struct Call {
        std::vector<uint16_t> table;
        uint8_t bits;
    };
    std::vector<Call> calls;

    // The callback is a plain function pointer, so the recording object travels through the
    // context argument. The table has 2^bits entries and is copied, so the checks do not depend on
    // the sender's buffer after the call.
    static void Write(const uint16_t* table, uint8_t bits, void* context) {
        auto* self = static_cast<RecordingCamera*>(context);
        self->calls.push_back({std::vector<uint16_t>(table, table + (size_t{1} << bits)), bits});
    }
};

// Sets up the camera path with a pipeline depth of 12, whatever table depth the camera wants.
// Gamma 140 keeps the result from being the identity. The parameters point to the camera object,
// which must outlive them.
ToneLutParams CameraParams(RecordingCamera& camera, uint8_t lutDepth) {
    ToneLutParams p;
    p.bitDepth = 12;
    p.gamma = 140;
    p.hardwareIsp = true;
    p.curveSupported = true;
    p.hwLutDepth = lutDepth;
    p.hwTone = &RecordingCamera::Write;
    p.hwToneContext = &camera;
    return p;
}

// Computes the reference table and ignores the success flag, so it suits accepted depths only; the
// curve must already have 2^depth entries.
std::vector<uint16_t> Expected(uint8_t depth, const ToneLutParams& p, const uint16_t* curve) {
    std::vector<uint16_t> lut(size_t{1} << depth);
    CalcToneCurveLut(lut.data(), depth, p.contrast, p.brightness, p.gamma, curve);
    return lut;
}

TEST(UpdateToneLut, SoftwarePathFillsThePipelinesLut) {
    ToneLutParams p;
    p.bitDepth = 10;
    p.contrast = 30;
    p.gamma = 80;
    // The buffer is sized for the largest depth, but a 10-bit pipeline is checked only on its
    // first 1024 entries.
    std::vector<uint16_t> lut(65536);
    ASSERT_TRUE(UpdateToneLutUshort(p, lut.data()));
    const std::vector<uint16_t> expected = Expected(10, p, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(lut.begin(), lut.begin() + 1024), expected);

    // A camera with its own processor but software tone stays in software.
    RecordingCamera camera;
    ToneLutParams soft = CameraParams(camera, 12);
    // Software tone wins even though the callback and the hardware flag are both set.
    soft.softwareTone = true;
    ASSERT_TRUE(UpdateToneLutUshort(soft, lut.data()));
    EXPECT_TRUE(camera.calls.empty());
    EXPECT_EQ(std::vector<uint16_t>(lut.begin(), lut.begin() + 4096), Expected(12, soft, nullptr));
}

TEST(UpdateToneLut, CameraPathSendsOneTableOfTheCamerasDepth) {
    for (uint8_t depth : {10, 12, 16}) {
        RecordingCamera camera;
        const ToneLutParams p = CameraParams(camera, depth);
        // The value 77 is a marker: it must survive because the table goes to the camera.
        std::vector<uint8_t> byteLut(256, 77);
        ASSERT_TRUE(UpdateToneLutByte(p, byteLut.data()));
        ASSERT_EQ(camera.calls.size(), 1u);
        EXPECT_EQ(camera.calls[0].bits, depth);
        // The table follows the camera's depth and not the pipeline's 12 bits: depth 10 sends 1024
        // entries.
        EXPECT_EQ(camera.calls[0].table, Expected(depth, p, nullptr));
        EXPECT_EQ(byteLut[3], 77) << "the software LUT is not touched";
    }
}

TEST(UpdateToneLut, CameraPathUsesTheCurveInOrderOfPreference) {
    std::vector<uint16_t> user16(65536);
    for (uint32_t i = 0; i < 65536; ++i) user16[i] = static_cast<uint16_t>(65535 - i);
    std::vector<uint16_t> scaled(4096);
    ScaleLutToDepth(scaled.data(), user16.data(), 12);
    std::vector<uint16_t> builtin12(4096);
    ScaleLutToDepth(builtin12.data(), BuiltinCurve16(), 12);
    std::vector<uint16_t> computed12(4096);
    CalcBuiltinCurve(computed12.data(), 12);

    // One choice and the curve it should lead to. The first case sets a user curve and the
    // built-in flag together, so it shows that the user's curve comes first.
    struct Case {
        const uint16_t* user;
        uint32_t flags;
        const uint16_t* curve;
    } cases[] = {
        {user16.data(), kPipeFlagCurveBuiltin, scaled.data()},
        {nullptr, kPipeFlagCurveBuiltin, builtin12.data()},
        {nullptr, kPipeFlagCurveComputed, computed12.data()},
        {nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps the call count at exactly one.
        RecordingCamera camera;
        ToneLutParams p = CameraParams(camera, 12);
        p.userCurve16 = c.user;
        p.pipeFlags = c.flags;
        std::vector<uint16_t> lut(65536);
        ASSERT_TRUE(UpdateToneLutUshort(p, lut.data()));
        ASSERT_EQ(camera.calls.size(), 1u);
        EXPECT_EQ(camera.calls[0].table, Expected(12, p, c.curve)) << c.flags;
    }
}

TEST(UpdateToneLut, CameraDepthEightSendsSixteenBitEntriesOfTheByteLut) {
    std::vector<uint8_t> user8(256);
    for (int i = 0; i < 256; ++i) user8[i] = static_cast<uint8_t>(255 - i);
    struct Case {
        bool curveSupported;
        const uint8_t* user;
        uint32_t flags;
        const uint8_t* curve;
    } cases[] = {
        {true, user8.data(), kPipeFlagCurveBuiltin, user8.data()},
        {true, nullptr, kPipeFlagCurveBuiltin, BuiltinCurve8()},
        {false, user8.data(), kPipeFlagCurveBuiltin, nullptr},
        {true, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        RecordingCamera camera;
        ToneLutParams p = CameraParams(camera, 8);
        p.curveSupported = c.curveSupported;
        p.userCurve8 = c.user;
        p.pipeFlags = c.flags;
        std::vector<uint16_t> lut(65536);
        ASSERT_TRUE(UpdateToneLutUshort(p, lut.data()));
        ASSERT_EQ(camera.calls.size(), 1u);
        uint8_t expected[256];
        CalcToneCurveLut(expected, 8, p.contrast, p.brightness, p.gamma, c.curve);
        // Confirms a table of 256 entries before the loop reads them; each is a byte value widened
        // to 16 bits, not stretched to the 16-bit range.
        ASSERT_EQ(camera.calls[0].bits, 8);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(camera.calls[0].table[i], expected[i]) << i;
    }
    // Curve 2 at depth 8: the byte member of the computed curve.
    RecordingCamera camera;
    ToneLutParams p = CameraParams(camera, 8);
    p.pipeFlags = kPipeFlagCurveComputed;
    uint8_t lut8[256];
    ASSERT_TRUE(UpdateToneLutByte(p, lut8));
    uint8_t curve2[256];
    CalcBuiltinCurve(curve2);
    uint8_t expected[256];
    CalcToneCurveLut(expected, 8, p.contrast, p.brightness, p.gamma, curve2);
    ASSERT_EQ(camera.calls.size(), 1u);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(camera.calls[0].table[i], expected[i]) << i;
}

TEST(UpdateToneLut, RefusesACameraDepthOutOfRange) {
    RecordingCamera camera;
    std::vector<uint16_t> lut(65536);
    // One recorder serves all three depths, so the final check proves that none of the refused
    // calls reached the camera.
    for (uint8_t depth : {0, 7, 17}) {
        EXPECT_FALSE(UpdateToneLutUshort(CameraParams(camera, depth), lut.data()));
    }
    EXPECT_TRUE(camera.calls.empty());
}

}  // namespace
}  // namespace vandrel
