/*
 * Covers the block of pipeline settings that is stored and exchanged as plain bytes: its layout,
 * its defaults, and the way in and out of a pipeline. GetPipelineState collects the present
 * values, and SetPipelineState clamps a state before the pipeline takes it, so a test usually gets
 * a valid state, edits some fields, sets it and reads p.settings. Rectangles are kept as fractions
 * of the frame in units of one ten-millionth, and two helpers convert them to pixels and back. How
 * the white balance is stored depends on the mode chosen when the owner is made.
 */
#include "pipeline/pl_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pipeline/pl_new.h"
#include "pipeline/pl_setters.h"
#include "pipeline_fixture.h"

namespace vandrel {
namespace {

using test::ColourModel;
using test::FakeOwner;
using test::MonoModel;

// The returned reference points into what the owner holds, so the owner must outlive it.
PlPipeline& Live(FakeOwner& owner) {
    PlbNew(owner, nullptr);
    PlPipeline* p = owner.Live();
    EXPECT_NE(p, nullptr);
    return *p;
}

// A state is saved by copying its bytes, so a field that moves would make stored records
// unreadable. Fields of different sizes across the struct are pinned to their offsets.
TEST(PlState, StoredBytesSitWhereTheRecordSays) {
    PlState s{};
    s.expoTime = 0x11223344;
    s.vignetAmount = 1.5;
    s.blackOffset[2] = 0xBEEF;
    s.pseudoIndex = -1;
    s.recordOnly = 0xCAFEF00D;
    // 176 bytes is the whole state: recordOnly starts at 0xAC, and its four bytes end at 0xB0.
    uint8_t bytes[176];
    std::memcpy(bytes, &s, sizeof(s));
    // The layout is little-endian: the low byte 0x44 of the value comes first and its high byte
    // 0x11 comes three places later.
    EXPECT_EQ(bytes[0x08], 0x44);
    EXPECT_EQ(bytes[0x0B], 0x11);
    double amount;
    std::memcpy(&amount, bytes + 0x60, 8);
    EXPECT_EQ(amount, 1.5);
    EXPECT_EQ(bytes[0x8C], 0xEF);
    EXPECT_EQ(bytes[0x8D], 0xBE);
    EXPECT_EQ(bytes[0x9C], 0xFF);
    EXPECT_EQ(bytes[0xAC], 0x0D);
}

TEST(PlState, DefaultsPerWhiteBalanceModeAndModel) {
    FakeOwner tt(ColourModel());
    PlState s;
    DefaultPipelineState(Live(tt), &s);
    EXPECT_EQ(s.wbTemp, 6503);
    EXPECT_EQ(s.wbTint, 1000);
    EXPECT_EQ(s.aeTarget, 120);
    EXPECT_EQ(s.expoTime, 10000u);
    EXPECT_EQ(s.expoGain, 150);
    EXPECT_EQ(s.saturation, 128);
    EXPECT_EQ(s.gamma, 100);
    EXPECT_EQ(s.aeThreshold, 5u);
    EXPECT_EQ(s.aePolicy, 1);
    EXPECT_EQ(s.lightFrequency, 2);
    EXPECT_EQ(s.pipeFlags, 0x1100u);
    EXPECT_EQ(s.vignetMidPoint, 0.125);
    EXPECT_EQ(s.processFlags, 0);
    EXPECT_EQ(s.monochrome, 0);
    // In the rectangles the first two entries are the low corner and the last two the high corner;
    // the level range keeps its lows ahead of its highs in the same way.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.LevelRange[i], 0);
        EXPECT_EQ(s.LevelRange[4 + i], 255);
        EXPECT_EQ(s.aeRectRel[i], i < 2 ? kRelRectLow : kRelRectHigh);
        EXPECT_EQ(s.abbRectRel[i], i < 2 ? kRelRectLow : kRelRectHigh);
    }

    FakeOwner rgb(ColourModel(), "eeprom;wb=rgb");
    DefaultPipelineState(Live(rgb), &s);
    // In this mode wbTemp packs two gains, one in each 16-bit half, and wbTint holds the third.
    // All three are 128 here, hence 0x0080 twice.
    EXPECT_EQ(s.wbTemp, 0x00800080);
    EXPECT_EQ(s.wbTint, 128);

    PlModelInfo m = MonoModel();
    m.flags |= plflag::kConversionGain | plflag::kLowNoise;
    m.defConversionGain = 3;
    m.defLowNoise = 1;
    // A model without a gain range starts with aePolicy 0, where the colour model above starts
    // with 1.
    m.gainMax = m.gainMin;
    m.defAntiShutterEffect = 1;
    FakeOwner mono(m);
    mono.device.antiShutter = 1;
    DefaultPipelineState(Live(mono), &s);
    EXPECT_EQ(s.monochrome, 1);
    EXPECT_EQ(s.aePolicy, 0);
    // The basic flag word 0x1100 stays, and three more bits are added for this model.
    EXPECT_EQ(s.pipeFlags, 0x1100u | 0x40 | 0x200 | 0x4000);
    EXPECT_EQ(s.antiShutterEffect, 1);
}

TEST(PlState, TakenOutAndPutBackItCarriesEverySetting) {
    FakeOwner owner(ColourModel());
    PlPipeline& p = Live(owner);
    PlState s;
    ASSERT_EQ(GetPipelineState(&p, &s), S_OK);
    // The values chosen here lie within their ranges, so clamping leaves them alone and the state
    // read back can be compared byte for byte.
    s.hue = 33;
    s.saturation = 200;
    s.contrast = -20;
    s.gamma = 150;
    s.expoTime = 5000;
    s.mirrorDirection = 3;
    s.pipeFlags = 0x1000 | kPlRotate180 | kPlNegative;
    s.blackOffset[0] = 12;
    s.pseudoStart = 0x80FF0000;
    s.stateReserved[0] = 2;
    s.stateReserved[1] = 70;
    s.aeRectRel[0] = 1000000;
    s.aeRectRel[2] = 9000000;
    ASSERT_EQ(SetPipelineState(&p, &s), S_OK);
    PlState back;
    ASSERT_EQ(GetPipelineState(&p, &back), S_OK);
    EXPECT_EQ(std::memcmp(&s, &back, kPlSettingsBytes), 0);
    // The exposure time reaches the working value as well as the stored setting.
    EXPECT_EQ(p.curExpoTime, 5000u);
    // One tenth of 640 pixels is 64, and nine tenths are 576.
    EXPECT_EQ(p.aeRect[0], 64);
    EXPECT_EQ(p.aeRect[2], 576);

    EXPECT_EQ(GetPipelineState(nullptr, &s), E_UNEXPECTED);
    EXPECT_EQ(GetPipelineState(&p, nullptr), E_POINTER);
    EXPECT_EQ(SetPipelineState(nullptr, &s), E_UNEXPECTED);
    EXPECT_EQ(SetPipelineState(&p, nullptr), E_POINTER);
}

// A state from a preset or a file is untrusted: every field is brought into range.
TEST(PlState, AppliedStatesAreClamped) {
    struct Case {
        const char* name;
        // Plain function pointers suffice because the lambdas in the table capture nothing. An
        // edit starts from a valid state, so a check sees the effect of the edited fields alone.
        void (*edit)(PlState&);
        void (*check)(const PlState&);
    };
    const Case cases[] = {
        {"ranges",
         [](PlState& s) {
             s.aeTarget = 250;
             s.contrast = -500;
             s.gamma = 10;
             s.hue = 400;
             s.saturation = -3;
             s.brightness = 999;
             s.vignetAmount = 1000;
             s.vignetMidPoint = -1;
             s.wbTemp = 50;
             s.wbTint = 90000;
         },
         [](const PlState& s) {
             EXPECT_EQ(s.aeTarget, 220);
             // Numeric fields move to the nearest limit: -500 becomes -150, and a gamma of 10
             // becomes 20.
             EXPECT_EQ(s.contrast, -150);
             EXPECT_EQ(s.gamma, 20);
             EXPECT_EQ(s.hue, 180);
             EXPECT_EQ(s.saturation, 0);
             EXPECT_EQ(s.brightness, 128);
             EXPECT_EQ(s.vignetAmount, 100.0);
             EXPECT_EQ(s.vignetMidPoint, 0.0);
             EXPECT_EQ(s.wbTemp, 1000);
             EXPECT_EQ(s.wbTint, 2500);
         }},
        {"black-balance rectangle turned inside out",
         [](PlState& s) {
             // Only the horizontal pair is reversed, 7000000 against 3000000, yet the whole
             // rectangle returns to its default, including a vertical pair that was in order.
             s.abbRectRel[0] = 7000000;
             s.abbRectRel[1] = 0;
             s.abbRectRel[2] = 3000000;
             s.abbRectRel[3] = 10000000;
         },
         [](const PlState& s) {
             EXPECT_EQ(s.abbRectRel[0], kRelRectLow);
             EXPECT_EQ(s.abbRectRel[1], kRelRectLow);
             EXPECT_EQ(s.abbRectRel[2], kRelRectHigh);
             EXPECT_EQ(s.abbRectRel[3], kRelRectHigh);
         }},
        {"level range with low at or above high",
         [](PlState& s) {
             // The values pair up four places apart: 10 with 20 is kept, while 200 with 200 and 50
             // with 49 are reset to 0 and 255.
             const uint8_t r[8] = {10, 200, 50, 0, 20, 200, 49, 255};
             std::memcpy(s.LevelRange, r, 8);
         },
         [](const PlState& s) {
             const uint8_t want[8] = {10, 0, 0, 0, 20, 255, 255, 255};
             EXPECT_EQ(std::memcmp(s.LevelRange, want, 8), 0);
         }},
        {"exposure and gain beyond the camera's limits",
         [](PlState& s) {
             s.expoTime = 0;
             s.expoGain = 60000;
         },
         [](const PlState& s) {
             EXPECT_EQ(s.expoTime, 100u);
             EXPECT_EQ(s.expoGain, 5000);
         }},
        {"enumerations",
         [](PlState& s) {
             // A choice with no such entry falls back to a fixed value rather than the nearest
             // one: VideoDemosaic 9 becomes 0 and lightFrequency 7 becomes 2. StillDemosaic 4 is
             // valid and stays.
             s.VideoDemosaic = 9;
             s.StillDemosaic = 4;
             s.mirrorDirection = 0xFF;
             s.lightFrequency = 7;
             s.aePolicy = 8;
             s.aePercent = 101;
             s.pseudoIndex = 40;
         },
         [](const PlState& s) {
             EXPECT_EQ(s.VideoDemosaic, 0);
             EXPECT_EQ(s.StillDemosaic, 4);
             EXPECT_EQ(s.mirrorDirection, 3);
             EXPECT_EQ(s.lightFrequency, 2);
             EXPECT_EQ(s.aePolicy, 0);
             EXPECT_EQ(s.aePercent, 0);
             EXPECT_EQ(s.pseudoIndex, 0);
         }},
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas, so a failure would not show which case it belongs to
        // without this trace.
        SCOPED_TRACE(c.name);
        FakeOwner owner(ColourModel());
        PlPipeline& p = Live(owner);
        PlState s;
        GetPipelineState(&p, &s);
        c.edit(s);
        ASSERT_EQ(SetPipelineState(&p, &s), S_OK);
        c.check(p.settings);
    }
}

TEST(PlState, MonochromeModelsForceNeutralColour) {
    FakeOwner owner(MonoModel());
    PlPipeline& p = Live(owner);
    PlState s;
    GetPipelineState(&p, &s);
    s.hue = 90;
    s.saturation = 10;
    s.wbTemp = 3000;
    // The model decides this field, not the state: a 0 from outside is turned back into 1, along
    // with neutral hue, saturation and white balance.
    s.monochrome = 0;
    SetPipelineState(&p, &s);
    EXPECT_EQ(p.settings.hue, 0);
    EXPECT_EQ(p.settings.saturation, 128);
    EXPECT_EQ(p.settings.wbTemp, 6503);
    EXPECT_EQ(p.settings.monochrome, 1);
}

TEST(PlState, RgbGainModePacksTheGains) {
    FakeOwner owner(ColourModel(), "eeprom;wb=rgb");
    PlPipeline& p = Live(owner);
    PlState s;
    GetPipelineState(&p, &s);
    // The low half asks for gain 0 and the high half for 300; they are held to 1 and 255, so a
    // gain can never become zero.
    s.wbTemp = 0 | (300 << 16);
    s.wbTint = 128;
    SetPipelineState(&p, &s);
    EXPECT_EQ(p.wbGain[0], 1);
    EXPECT_EQ(p.wbGain[1], 255);
    EXPECT_EQ(p.wbGain[2], 128);

    // The gains are changed in the pipeline itself, which shows that GetPipelineState packs the
    // present gains instead of returning the last state set: 128 << 16 | 200 is 0x008000C8.
    p.wbGain[0] = 200;
    p.wbGain[1] = 128;
    p.wbGain[2] = 90;
    GetPipelineState(&p, &s);
    EXPECT_EQ(s.wbTemp, 0x008000C8);
    EXPECT_EQ(s.wbTint, 90);
}

TEST(PlState, RectanglesBetweenPixelsAndFractions) {
    FakeOwner owner(ColourModel());
    PlPipeline& p = Live(owner);  // 640 x 480
    struct Case {
        int32_t rel[4];
        int32_t pixels[4];
    };
    // A fraction of 4000000 on 640 pixels gives 256, and the far edge is held to the last pixel,
    // 639 or 479. Reversed ends are swapped. In the last case 20000000 and -1 are first limited to
    // the frame and then swapped, giving 0 to 479.
    const Case toPixels[] = {
        {{0, 0, 10000000, 10000000}, {0, 0, 639, 479}},
        {{6000000, 0, 4000000, 10000000}, {256, 0, 384, 479}},
        {{4000000, 4000000, 6000000, 6000000}, {256, 192, 384, 288}},
        {{-5, 20000000, 3, -1}, {0, 0, 0, 479}},
    };
    for (const Case& c : toPixels) {
        int32_t px[4];
        MapRectToImage(p, px, c.rel);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(px[i], c.pixels[i]) << i;
    }
    const int32_t pixels[4] = {256, 192, 384, 288};
    int32_t rel[4];
    RectToRelative(p, pixels, rel);
    EXPECT_EQ(rel[0], 4000000);
    EXPECT_EQ(rel[1], 4000000);
    EXPECT_EQ(rel[2], 6000000);
    EXPECT_EQ(rel[3], 6000000);
    const int32_t negative[4] = {-1, 1, 639, 479};
    // The way back rounds to the nearest unit: 256 * 10^7 / 640 is 4000000, and a negative pixel
    // counts as 0.
    RectToRelative(p, negative, rel);
    EXPECT_EQ(rel[0], 0);
    EXPECT_EQ(rel[1], 20833);  // (10^7 + 240) / 480
}

}  // namespace
}  // namespace vandrel
