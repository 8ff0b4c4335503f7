/*
 * Exercises the checks a camera description must pass before it is used. The tests start from a
 * minimal valid description, or from one broken for a given rule, and run it through fix_camera,
 * which reports the number and message of the rule that refused it, or corrects the description in
 * place and accepts it. fix_deffmt is tested apart, since it deals with the default format alone.
 * Rule numbers tie the broken variants, the expected messages and the edge cases together, so
 * renumbering a rule affects all three.
 */
#include "net/description_rules.h"

#include <gtest/gtest.h>

#include "sim/net/description_codec.h"

namespace vandrel {
namespace {

using netsim::BrokenDescription;
using netsim::MinimalDescription;

// The message each refusing rule gives (the words after "fix_camera: ").
const char* const kRuleMessages[kCameraRuleCount + 1] = {
    "",
    "bad product date",
    "sensor flag missing",
    "sensor flag conflict",
    "bad model name",
    "bad oem name",
    "bad xpixsz = 2.400000, ypixsz = 0.000000",
    "bad ioctrol = 5",
    "bad res",
    "bad ispoffset",
    "bad defres, 2",
    "bad ioctrol",
    "no trigger software",
    "bad ioctrol, 1",
    "bad trigger single",
    "mono camera force bayer to MONO",
    "mono camera force no curve",
    "color camera use MONO bayer",
    "para range error, 12, [100, 500], def = 600",
    "roifactor error, [2, 2, 3, 2]",
    "roimin error, [16, 15]",
    "bad flash block, 1536",
    "mandatory flash (sensor, defect pixel, user)",
    "flash length error, 6144",
    "missing EXPOTIME",
    "vemrak missing flag MONO",
    "vemrak exist bad flag CGHDR",
    "vemrak missing flag CG",
    "vemrak must bayer MONO",
    "exist bad EXPOGAIN",
    "missing EXPOGAIN",
    "bad hdr k def, 0",
    "bad hdr b def, 66000",
    "bad hdr threshold def, 4095",
    "para bad range, [1, 10]",
    "para bad range, [0, 0]",
    "speed missing",
    "speed range error, [1, 4]",
    "bad vminmargin(20), sensorclock(72000000) or vminmax(0)",
    "overclock range error, [0, 0]",
    "",
    "bad tsclock",
    "bad frameinfo",
    "bad extrabytes, 40",
    "bad extrabytes, 16",
    "support aepercent, frameinfo missing meany",
    "support aepercent, frameinfo missing peaky",
};

TEST(CameraRules, TheMinimalDescriptionPassesEveryRule) {
    GDesc d = MinimalDescription();
    const CameraCheck check = fix_camera(d);
    EXPECT_TRUE(check.accepted()) << check.failedRule << ": " << check.message;
    // False means there was nothing to correct.
    EXPECT_FALSE(fix_deffmt(d));
}

TEST(CameraRules, EachBrokenVariantIsRefusedByItsOwnRule) {
    for (int rule = 1; rule <= kCameraRuleCount; ++rule) {
        // The correcting rules accept the description and the unreachable one cannot fail, so
        // neither has a refusal to compare. They have tests of their own below.
        if (netsim::IsCorrectingRule(rule) || rule == netsim::kUnreachableRule) continue;
        GDesc d = BrokenDescription(rule);
        const CameraCheck check = fix_camera(d);
        // Demanding the exact number also shows that no other rule stops the variant first.
        EXPECT_EQ(check.failedRule, rule) << check.message;
        // The table is indexed by rule number, with an unused slot 0. Several messages quote the
        // offending values, such as the flash block of 1536 in rule 21, so they must change along
        // with the broken variants.
        EXPECT_EQ(check.message, std::string("fix_camera: ") + kRuleMessages[rule]) << rule;
    }
}

TEST(CameraRules, CorrectingRulesFixAndAccept) {
    GDesc mono = BrokenDescription(15);
    EXPECT_TRUE(fix_camera(mono).accepted());
    EXPECT_EQ(mono.bayer, 4) << "a monochrome camera reporting bayer 2 becomes MONO";

    GDesc curve = BrokenDescription(16);
    EXPECT_TRUE(fix_camera(curve).accepted());
    // Rule 16 clears bit 0 of flags2 instead of refusing the camera.
    EXPECT_EQ(curve.flags2 & 1, 0u);

    GDesc info = BrokenDescription(40);
    EXPECT_TRUE(fix_camera(info).accepted());
    ASSERT_EQ(info.frameinfo.size(), 1u) << "the entry at offset 0 is dropped";
    EXPECT_EQ(info.frameinfo[0].kind, 2);
}

TEST(CameraRules, RuleTwentyEightIsNeverReached) {
    // A "vemrak" camera must carry the monochrome flag (rule 25), and rule 15
    // has by then set every monochrome camera's pattern to MONO.
    GDesc d = BrokenDescription(netsim::kUnreachableRule);
    EXPECT_TRUE(fix_camera(d).accepted());
    EXPECT_EQ(d.bayer, 4);
}

TEST(CameraRules, ListedEdgeCases) {
    // Each change is applied to a fresh minimal description, and a failedRule of 0 means accepted.
    struct Case {
        const char* what;
        std::function<void(GDesc&)> change;
        int failedRule;
    };
    const Case cases[] = {
        {"pdate of four digits", [](GDesc& d) { d.pdate = "2026"; }, 1},
        {"pdate of six with a letter", [](GDesc& d) { d.pdate = "2026a1"; }, 1},
        {"pdate of six digits", [](GDesc& d) { d.pdate = "261221"; }, 0},
        {"pdate of eight digits", [](GDesc& d) { d.pdate = "20261221"; }, 0},
        {"empty pdate", [](GDesc& d) { d.pdate.clear(); }, 0},
        {"flash block 1000", [](GDesc& d) { d.flashBlock = 1000; }, 21},
        {"flash block 1536", [](GDesc& d) { d.flashBlock = 1536; }, 21},
        {"flash block 4096 with 4096, 8192, 12288",
         [](GDesc& d) {
             // The three lengths are one, two and three times the block size.
             d.flashBlock = 4096;
             d.flashLens = {4096, 8192, 12288};
         },
         0},
        {"colour camera with bayer 4", [](GDesc& d) { d.bayer = 4; }, 17},
        {"hdr k def 0 alone",
         [](GDesc& d) {
             // The entry reads id, minimum, maximum, default. A default of 0 passes here because
             // 55 and 56 are absent; the next case adds them and runs into rule 31.
             d.paras.push_back({54, 0, 100, 0});
         },
         0},
        {"hdr k def 0 with b and threshold",
         [](GDesc& d) {
             d.paras.push_back({54, 0, 100, 0});
             d.paras.push_back({55, 0, 100, 0});
             d.paras.push_back({56, 0, 100, 0});
         },
         31},
        {"precise frame rate without speed",
         [](GDesc& d) {
             // With the precise flag and a nonzero vminmax the missing entry is accepted, where
             // rule 36 could otherwise report the speed as missing. Index 2 is a position in the
             // minimal list, so this case depends on the order of that list.
             d.flags |= descflag::kPreciseFrameRate;
             d.vminmax = 5;
             d.paras.erase(d.paras.begin() + 2);
         },
         0},
        {"later resolution larger than the first", [](GDesc& d) { d.res[1].width = 1281; }, 8},
        {"zero-area resolution without word2",
         [](GDesc& d) {
             // Both fields are cleared, since the case is about an empty resolution whose word2 is
             // 0 as well.
             d.res[1].width = 0;
             d.res[1].word2 = 0;
         },
         0},
        {"ispoffset 2 x resolutions",
         [](GDesc& d) {
             // The minimal description has two resolutions, so 2 x 2 = 4 offsets are expected.
             d.flags |= descflag::kIspOffsets;
             d.ispoffset = {1, 2, 3, 4};
         },
         0},
        {"ispoffset 4 x resolutions - 2 with flag 0x20",
         [](GDesc& d) {
             // The long form for the same two resolutions takes 4 x 2 - 2 = 6 offsets.
             d.flags |= descflag::kIspOffsets | descflag::kLongIspOffsets;
             d.ispoffset = {1, 2, 3, 4, 5, 6};
         },
         0},
        {"external trigger with software trigger and a line",
         [](GDesc& d) {
             d.flags |= descflag::kTriggerExternal | descflag::kTriggerSoftware;
             d.ioctrol = 2;
         },
         0},
        {"mono extrabytes 24 with isp offsets",
         [](GDesc& d) {
             // The pattern is set to MONO together with the flag, so rule 15 has nothing to
             // correct and the result depends on the extra bytes.
             d.flags |= descflag::kMono | descflag::kIspOffsets;
             d.bayer = 4;
             d.extrabytes = 24;
         },
         0},
        {"colour extrabytes 48 needs 72 with flags2 bit 2",
         [](GDesc& d) {
             // 48 extra bytes fall short of the 72 this combination needs, and the refusal comes
             // from rule 43.
             d.flags |= descflag::kRaw12Pack;
             d.flags2 |= 4;
             d.extrabytes = 48;
         },
         43},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps one change, or a correction made by fix_camera, from
        // leaking into the next.
        GDesc d = MinimalDescription();
        c.change(d);
        EXPECT_EQ(fix_camera(d).failedRule, c.failedRule) << c.what;
    }
}

TEST(DefaultFormat, KeptWhenTheFlagsAllowIt) {
    struct Case {
        uint64_t flags;
        uint8_t deffmt;
        uint8_t after;
    };
    // A format survives if its own flag is set, and otherwise falls back to 0. In the first row
    // 0x1000 allows format 1 but not 4, so 4 becomes 0; the third row has 0x8000 and keeps 4.
    const Case cases[] = {
        {0x80000000 | 0x1000, 4, 0},  // RAW16 without its flag
        {0x80000000 | 0x1000, 1, 1},  // RAW10 with its flag
        {0x8000, 4, 4},               // RAW16
        {0x20000000000000, 12, 12},   // RAW12PACK
        {0x80000000000000, 13, 13},   // RAW11
        {0x400000000, 11, 11},        // UYVY
        {0x80000000, 14, 0},          // not a default format at all
        {0x1000, 0, 0},               // RAW8 without its flag: corrected to 0 anyway
    };
    for (const Case& c : cases) {
        GDesc d = MinimalDescription();
        d.flags = c.flags | 1;
        d.deffmt = c.deffmt;
        fix_deffmt(d);
        EXPECT_EQ(d.deffmt, c.after) << std::hex << c.flags << " " << int(c.deffmt);
    }
    GDesc listed = MinimalDescription();
    listed.deffmt = 14;
    // Naming format 14 in fmtList is enough to keep it, whereas the table above shows it replaced
    // by 0 when only flags are given.
    listed.fmtList = {14};
    EXPECT_FALSE(fix_deffmt(listed));
    EXPECT_EQ(listed.deffmt, 14);
}

}  // namespace
}  // namespace vandrel
