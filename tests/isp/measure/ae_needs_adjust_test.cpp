#include "isp/measure/ae_needs_adjust.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

AeAdjustParams Base(int32_t status) {
    AeAdjustParams ae;
    ae.aeTarget = 120;
    ae.lightFrequency = 2;  // tolerance 2
    ae.aeThreshold = 5;
    ae.aeMaxGain = 1000;
    ae.aeMaxTime = 100000;
    ae.aeStatus = status;
    return ae;
}

TEST(AeNeedsAdjust, SingleReferenceStatuses) {
    struct Case {
        int32_t status, ref, bri;
        uint8_t light;
        bool expected;
    } cases[] = {
        {1, 100, 97, 2, true},                            // below a low reference by more than 2
        {1, 100, 98, 2, false},                           // by exactly 2
        {1, 100, 130, 2, false},                          // moved towards and past the target
        {1, 100, 95, 0, true},                            // tolerance 4 with mains steps
        {1, 100, 96, 1, false},  {1, 140, 143, 2, true},  // a high reference: away is upwards
        {1, 140, 142, 2, false}, {1, 140, 100, 2, false},
        {1, 120, 117, 2, true},  // a reference at the target counts as low
        {3, 100, 97, 2, true},   // status 3 reads entry 2
        {3, 100, 130, 2, false},
    };
    for (const Case& c : cases) {
        AeAdjustParams ae = Base(c.status);
        ae.lightFrequency = c.light;
        ae.aeRefBri[c.status == 1 ? 0 : 2] = c.ref;
        ae.aeRefBri[c.status == 1 ? 2 : 0] = 500;  // the other entry must not matter
        EXPECT_EQ(AeNeedsAdjust(ae, c.bri, 0), c.expected)
            << c.status << " ref " << c.ref << " bri " << c.bri;
    }
}

TEST(AeNeedsAdjust, StatusesOutsideOneToFourNeverAdjust) {
    for (int32_t status : {0, 5, -1, 100}) {
        AeAdjustParams ae = Base(status);
        ae.aeRefBri[0] = 255;
        EXPECT_FALSE(AeNeedsAdjust(ae, 0, 0)) << status;
    }
}

// Status 2 with the target bracketed by 100 and 140, references reached with
// growing exposure, and a brightness 110 that came from 115: moving by half its
// distance to the target, which alone asks for no step.
AeAdjustParams Bracketed() {
    AeAdjustParams ae = Base(2);
    ae.aeRefBri[0] = 100, ae.aeRefBri[1] = 140;
    ae.aeRefTime[0] = 10000, ae.aeRefTime[1] = 20000;
    ae.aeRefGain[0] = 100, ae.aeRefGain[1] = 200;
    ae.aeLastBri = 115;
    return ae;
}

TEST(AeNeedsAdjust, StatusTwoBracketAndOrderSteps) {
    AeAdjustParams ae = Bracketed();
    EXPECT_FALSE(AeNeedsAdjust(ae, 110, 0));

    ae = Bracketed(), ae.aeTarget = 143;
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 0)) << "target above the bracket";
    ae = Bracketed(), ae.aeTarget = 97;
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 0)) << "target below the bracket";
    ae = Bracketed(), ae.aeLastBri = 97;
    EXPECT_TRUE(AeNeedsAdjust(ae, 97, 0)) << "brightness below the bracket";
    ae = Bracketed(), ae.aeLastBri = 143;
    EXPECT_TRUE(AeNeedsAdjust(ae, 143, 0)) << "brightness above the bracket";

    // Step 5: the brighter reference reached with less exposure, by policy.
    ae = Bracketed(), ae.aeRefTime[0] = 20000, ae.aeRefTime[1] = 10000;
    ae.aeRefGain[0] = 100, ae.aeRefGain[1] = 900;
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 0)) << "policy 0: time, whatever the gains";
    EXPECT_FALSE(AeNeedsAdjust(ae, 110, 2)) << "policy 2 looks at the gains only";
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 3)) << "policy 3: times differ, so time decides";
    EXPECT_FALSE(AeNeedsAdjust(ae, 110, 1)) << "other policies: gains differ, so gain decides";
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 0x100)) << "only the low 8 bits of the policy count";

    ae = Bracketed(), ae.aeRefGain[0] = 300;
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 2));
    EXPECT_FALSE(AeNeedsAdjust(ae, 110, 0));
    ae.aeRefTime[1] = ae.aeRefTime[0];
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 3)) << "policy 3, equal times: gains decide";
    ae = Bracketed(), ae.aeRefTime[0] = 30000, ae.aeRefGain[1] = ae.aeRefGain[0];
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 7)) << "other policies, equal gains: times decide";
}

TEST(AeNeedsAdjust, StatusTwoMovingBrightness) {
    AeAdjustParams ae = Bracketed();
    ae.aeLastBri = 109;
    EXPECT_FALSE(AeNeedsAdjust(ae, 110, 0)) << "1 / 10 is not below 0.1";
    ae.aeLastBri = 111;
    EXPECT_FALSE(AeNeedsAdjust(ae, 110, 0));
    ae.aeTarget = 125;  // distance 15: a change of 1 is below a tenth
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 0));
    ae.aeLastBri = 112;  // change 2 of 15: not below a tenth
    EXPECT_FALSE(AeNeedsAdjust(ae, 110, 0));
    ae.aeTarget = 120, ae.aeLastBri = 125;
    EXPECT_FALSE(AeNeedsAdjust(ae, 120, 0)) << "moving, and at the target: no step";
}

TEST(AeNeedsAdjust, StatusTwoStillBrightness) {
    AeAdjustParams ae = Bracketed();
    ae.aeRefBri[1] = 240, ae.aeTarget = 235, ae.aeLastBri = 231;
    EXPECT_TRUE(AeNeedsAdjust(ae, 231, 0)) << "above 230 before any ratio";

    struct Case {
        uint32_t policy;
        uint32_t t0, t1;
        int32_t g0, g1;
        int32_t b1;  // upper reference (lower is 100; threshold 5)
        bool expected;
    } cases[] = {
        {0, 10000, 60000, 100, 100, 105, true},     // time ratio 6
        {0, 10000, 50000, 100, 100, 106, true},     // ratio 5 is not above 5; room and spread
        {0, 10000, 50000, 100, 100, 104, false},    // ratio 5, spread 4 not above 5
        {0, 10000, 100000, 100, 100, 140, true},    // ratio 10
        {0, 20000, 100000, 100, 100, 140, false},   // ratio 5, no time room left
        {0, 20000, 200000, 100, 100, 140, true},    // ratio 10 even beyond the limit
        {2, 10000, 10000, 100, 600, 105, true},     // gain ratio 6
        {2, 10000, 10000, 100, 500, 140, true},     // ratio 5, gain room
        {2, 10000, 10000, 200, 1000, 140, false},   // ratio 5, no gain room
        {3, 10000, 10000, 200, 1000, 140, true},    // gain fails, time room decides
        {3, 20000, 100000, 200, 1000, 140, false},  // neither
        {1, 20000, 100000, 200, 1000, 140, false},
        {1, 20000, 100000, 100, 600, 140, true},  // time fails, then gain ratio 6
        {1, 0, 100000, 200, 1000, 140, true},     // a zero time gives an infinite ratio
        {2, 10000, 10000, 0, 1000, 140, true},    // and a zero gain too
    };
    for (const Case& c : cases) {
        ae = Bracketed();
        ae.aeRefTime[0] = c.t0, ae.aeRefTime[1] = c.t1;
        ae.aeRefGain[0] = c.g0, ae.aeRefGain[1] = c.g1;
        ae.aeRefBri[1] = c.b1;
        ae.aeTarget = 102, ae.aeLastBri = 103;
        EXPECT_EQ(AeNeedsAdjust(ae, 103, c.policy), c.expected)
            << "policy " << c.policy << " t " << c.t0 << "/" << c.t1 << " g " << c.g0 << "/" << c.g1
            << " b1 " << c.b1;
    }
}

TEST(AeNeedsAdjust, StatusFour) {
    AeAdjustParams ae = Base(4);
    ae.aeRefBri[2] = 100, ae.aeRefBri[3] = 140;
    ae.aeRefGain[2] = 100, ae.aeRefGain[3] = 600;
    ae.aeRefBri[0] = 0, ae.aeRefBri[1] = 1;  // status 2's entries are not read
    ae.aeThreshold = 1000;
    ae.aeLastBri = 110;
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 0)) << "gain ratio 6, threshold not looked at";
    ae.aeRefGain[3] = 500;
    EXPECT_FALSE(AeNeedsAdjust(ae, 110, 0)) << "ratio 5";
    ae.aeRefGain[3] = 100, ae.aeThreshold = 5;
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 0)) << "no higher gain: room and spread";
    ae.aeMaxGain = 100;
    EXPECT_FALSE(AeNeedsAdjust(ae, 110, 0));
    EXPECT_TRUE(AeNeedsAdjust(ae, 97, 0)) << "left the bracket";
    ae.aeLastBri = 111;
    ae.aeTarget = 130;
    EXPECT_TRUE(AeNeedsAdjust(ae, 110, 2)) << "creeping: 1 / 20";
    ae.aeLastBri = 115;
    EXPECT_FALSE(AeNeedsAdjust(ae, 110, 2));
}

}  // namespace
}  // namespace vandrel
