// The engine over long synthetic runs of 640 x 480 frames (200 each, one at a
// time so that every run is deterministic): registration error against the
// truth, what reaches the canvas, and the tracking events of a jump, a bare
// patch and blurred frames.
//
// Registration error is measured on the reported positions (whole pixels,
// mapped back to view positions) of the frames of quality 1. Every run meets
// the targets: a median of 0.5 px, a 95th percentile of 1.5 px and no
// blended frame off by more than 3 px, the periodic specimens (a dot lattice
// over the tissue with 50 to 95 % of the weight) included.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.h"
#include "engine_sequences.h"

namespace fylmora {
namespace {

void expectAtTargets(const sequences::RunSummary& r, const std::string& name) {
    EXPECT_LE(r.reportedError.median, 0.5) << name;
    EXPECT_LE(r.reportedError.p95, 1.5) << name;
    EXPECT_LE(r.worstHandedOff, 3.0) << name;  // largest error of a frame handed to the canvas
}

// Only confident frames (and the start frame) reach the canvas.
void expectOnlyConfidentBlended(const std::vector<FylmoraFrameObservation>& seen) {
    for (const FylmoraFrameObservation& o : seen) {
        if (o.handedOff) {
            EXPECT_EQ(o.quality, StitchQualityGood) << "frame " << o.sequence;
        }
    }
}

// The tracking events in order, without the canvas's growth.
std::vector<eFylmoraStitchEvent> trackingEvents(StitchRecorder& r) {
    std::vector<eFylmoraStitchEvent> out;
    for (eFylmoraStitchEvent e : r.eventCodes()) {
        if (e != StitchEventExpanding && e != StitchEventExpanded) out.push_back(e);
    }
    return out;
}

struct Smooth {
    const char* name;
    testkit::FrameSequence (*make)();
    size_t leastConfident;
};

class EngineSequence : public testing::TestWithParam<Smooth> {};

TEST_P(EngineSequence, RegistersAtTheTargets) {
    const Smooth& c = GetParam();
    const testkit::FrameSequence s = c.make();
    StitchRig rig;
    const std::vector<FylmoraFrameObservation> seen = runLockstep(rig, s);
    ASSERT_EQ(seen.size(), s.size());
    const sequences::RunSummary r = sequences::summarise(s, seen, false);
    EXPECT_GE(r.confident, c.leastConfident) << s.name();
    EXPECT_GT(r.handedOff, s.size() / 20) << s.name();
    expectAtTargets(r, s.name());
    expectOnlyConfidentBlended(seen);
    EXPECT_EQ(rig.recorder.count(StitchEventError), 0u);
    EXPECT_EQ(rig.recorder.count(StitchEventNoMemory), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EngineSequence,
    testing::Values(Smooth{"SteadyPan", &sequences::steadyPan, 195},
                    Smooth{"Serpentine", &sequences::serpentine, 190},
                    Smooth{"SubPixel", &sequences::subPixel, 190},
                    Smooth{"Lattice50", [] { return sequences::periodic(0.5); }, 185},
                    Smooth{"Lattice80", [] { return sequences::periodic(0.8); }, 185},
                    Smooth{"Lattice95", [] { return sequences::periodic(0.95); }, 185}),
    [](const testing::TestParamInfo<Smooth>& info) { return std::string(info.param.name); });

TEST(EngineTracking, AJumpIsNeitherPlacedNorBlendedUntilThePathReturns) {
    size_t jumpAt = 0, returnAt = 0;
    const testkit::FrameSequence s = sequences::jump(jumpAt, returnAt);
    StitchRig rig;
    const std::vector<FylmoraFrameObservation> seen = runLockstep(rig, s);
    ASSERT_EQ(seen.size(), s.size());
    bool lost = false;
    for (size_t i = jumpAt; i < returnAt; ++i) {
        const FylmoraFrameObservation& o = seen[i];
        EXPECT_GE(o.quality, StitchQualityLost) << "frame " << i;
        EXPECT_FALSE(o.handedOff) << "frame " << i;
        EXPECT_EQ(o.position, seen[jumpAt - 1].position) << "frame " << i;
        lost = lost || o.mode == 2;
    }
    EXPECT_TRUE(lost) << "the jump was never declared lost";
    EXPECT_EQ(seen[jumpAt - 1].quality, StitchQualityGood);
    EXPECT_EQ(seen[returnAt].quality, StitchQualityGood) << "found on the way back";
    EXPECT_EQ(seen[returnAt].mode, 1);
    EXPECT_EQ(trackingEvents(rig.recorder),
              (std::vector<eFylmoraStitchEvent>{StitchEventLost, StitchEventFound}));
    const auto blendedAfter = std::count_if(seen.begin() + static_cast<long>(returnAt), seen.end(),
                                            [](const auto& o) { return o.handedOff; });
    EXPECT_GT(blendedAfter, 3);
    expectAtTargets(sequences::summarise(s, seen, false), s.name());
    expectOnlyConfidentBlended(seen);
}

TEST(EngineTracking, ABarePatchGivesFailuresThenLossThenTheTrackIsFoundAgain) {
    size_t returnAt = 0;
    const testkit::FrameSequence s = sequences::flatPatch(returnAt);
    StitchRig rig;
    const std::vector<FylmoraFrameObservation> seen = runLockstep(rig, s);
    ASSERT_EQ(seen.size(), s.size());
    // The frames wholly on the patch (32 to 75) register nowhere.
    size_t firstLost = seen.size();
    for (size_t i = 32; i < returnAt; ++i) {
        EXPECT_GE(seen[i].quality, StitchQualityLost) << "frame " << i;
        EXPECT_FALSE(seen[i].handedOff) << "frame " << i;
        if (seen[i].quality == StitchQualityLost && firstLost == seen.size()) firstLost = i;
    }
    ASSERT_LT(firstLost, returnAt);
    size_t lastGood = firstLost;
    while (lastGood > 0 && seen[lastGood].quality != StitchQualityGood) --lastGood;
    int lowScoreFailures = 0;
    for (size_t i = lastGood + 1; i < firstLost; ++i) {
        EXPECT_EQ(seen[i].quality, StitchQualityFailed) << "frame " << i;
        lowScoreFailures += seen[i].score < 0.3;
    }
    // Nine failures with a low score, then lost; lost it stays until a frame
    // registers with confidence, and nothing is blended meanwhile.
    EXPECT_EQ(lowScoreFailures, 9);
    size_t found = firstLost;
    while (found < seen.size() && seen[found].mode == 2) {
        EXPECT_NE(seen[found].quality, StitchQualityGood) << "frame " << found;
        EXPECT_FALSE(seen[found].handedOff) << "frame " << found;
        ++found;
    }
    ASSERT_LT(found, seen.size()) << "never found again";
    EXPECT_GE(found, returnAt);
    EXPECT_EQ(seen[found].quality, StitchQualityGood);
    EXPECT_EQ(trackingEvents(rig.recorder),
              (std::vector<eFylmoraStitchEvent>{StitchEventLost, StitchEventFound}));
    expectAtTargets(sequences::summarise(s, seen, false), s.name());
    expectOnlyConfidentBlended(seen);
}

TEST(EngineTracking, BlurredFramesAreSkippedWhenFramesQueueAndNeverBlended) {
    const testkit::FrameSequence s = sequences::blurredThirds();
    {
        // A worker three times slower than the camera: three frames arrive
        // while it handles one, and it takes the sharpest of the oldest six.
        StitchRig rig;
        rig.recorder.hold();
        rig.push(s.frame(0));
        ASSERT_TRUE(rig.recorder.waitForReports(1));
        for (size_t next = 1; next + 3 <= s.size(); next += 3) {
            for (size_t i = next; i < next + 3; ++i) rig.push(s.frame(i));
            const size_t reports = rig.recorder.reports().size();
            rig.recorder.step();
            ASSERT_TRUE(rig.recorder.waitForReports(reports + 1));
        }
        rig.recorder.release();
        rig.engine->stopProcess();
        const std::vector<FylmoraFrameObservation> seen = rig.recorder.observations();
        ASSERT_GT(seen.size(), 60u);
        for (const FylmoraFrameObservation& o : seen) {
            EXPECT_FALSE(s.blurred(o.sequence)) << "frame " << o.sequence << " was chosen";
        }
        const sequences::RunSummary r = sequences::summarise(s, seen, false);
        EXPECT_GE(r.confident, seen.size() - 3);
        expectAtTargets(r, s.name());
    }
    {
        // One frame at a time there is no choice: a blurred frame is
        // registered, but the sharpness tests keep it off the canvas.
        StitchRig rig;
        const std::vector<FylmoraFrameObservation> seen = runLockstep(rig, s, 0, 120);
        ASSERT_EQ(seen.size(), 120u);
        size_t blendedSharp = 0;
        for (const FylmoraFrameObservation& o : seen) {
            if (!o.handedOff) continue;
            EXPECT_FALSE(s.blurred(o.sequence)) << "frame " << o.sequence << " was blended";
            ++blendedSharp;
        }
        EXPECT_GT(blendedSharp, 3u);
        expectOnlyConfidentBlended(seen);
    }
}

// A lattice with nothing of the specimen under it: every whole step of it
// looks alike, so no frame is placed (held back, then lost) rather than
// placed on a guess.
TEST(EngineTracking, ALatticeWithNothingUnderItIsHeldBackNotPlaced) {
    const testkit::FrameSequence s = sequences::periodic(1.0);
    StitchRig rig;
    const std::vector<FylmoraFrameObservation> seen = runLockstep(rig, s, 0, 30);
    ASSERT_EQ(seen.size(), 30u);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].quality, StitchQualityLost) << "frame " << i;
        EXPECT_FALSE(seen[i].handedOff) << "frame " << i;
        EXPECT_EQ(seen[i].position, seen[0].position) << "frame " << i;
    }
    EXPECT_EQ(seen[1].latticeChoice, LatticeChoice::Undecided);
    EXPECT_EQ(rig.recorder.count(StitchEventLost), 1u);
}

}  // namespace
}  // namespace fylmora
