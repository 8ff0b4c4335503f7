// Registration step by step: the detector threshold, the consensus, the
// sub-pixel centroid, the template fallback's ambiguity test, the features,
// the overlap similarity, whole offsets, and the classification.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>

#include "engine_fixture.h"
#include "processor_probe.h"

namespace fylmora {
namespace {

const std::shared_ptr<const cv::Mat>& smallSpecimen() {
    static const auto scene =
        std::make_shared<const cv::Mat>(testkit::makeSpecimen({1500, 1100}, {11, {}, 0}));
    return scene;
}

// A 640 x 480 frame of the specimen with the frame's top-left at `at`.
cv::Mat frameAt(cv::Point2d at, uint64_t noiseSeed) {
    const testkit::FrameSequence s("frame", smallSpecimen(), {640, 480}, {at},
                                   {2.0, 0.04, noiseSeed});
    return s.frame(0);
}

// An engine that is never started: its registration steps are driven by hand.
struct Bench {
    Bench() : rig(EngineSetup{{640, 480}, {1280, 960}, 57, false}), probe(*rig.engine) {}
    StitchRig rig;
    ZxProcessorProbe probe;
};

TEST(RegistrationThreshold, FollowsTheRegionsContrastWithinLimits) {
    Bench b;
    // Columns in blocks of three alternate between 0 and `high`: every
    // horizontal difference three apart is `high`, every vertical one 0.
    const auto blocks = [](int high) {
        cv::Mat m(120, 120, CV_8UC1);
        for (int x = 0; x < m.cols; ++x) m.col(x).setTo((x / 3) % 2 == 0 ? 0 : high);
        return m;
    };
    // Blocks of 0, 4, 0, 6, ...: half the gradients are 2, half 3. The level
    // goes 3 -> 2 -> 3 -> ... for ever; the passes are bounded.
    cv::Mat alternating(120, 120, CV_8UC1);
    for (int x = 0; x < alternating.cols; ++x) {
        const int block = x / 3;
        alternating.col(x).setTo(block % 2 == 0 ? 0 : (block % 4 == 1 ? 4 : 6));
    }
    struct Case {
        const char* what;
        cv::Mat image;
        int threshold;
    };
    const Case cases[] = {
        {"flat: settles at 1, 0.7 rounds to 1, raised to the least", cv::Mat(120, 120, CV_8UC1, 90),
         3},
        {"mean gradient 20: 20 -> 11, then 0.7 x 11", blocks(40), 8},
        {"mean gradient 50: no iteration, 35 capped", blocks(100), 30},
        {"a level that alternates between 2 and 3", alternating, 3},
        {"no pixels three apart", cv::Mat(3, 3, CV_8UC1, 7), 3},
    };
    for (const Case& c : cases) EXPECT_EQ(b.probe.calThreshold(c.image), c.threshold) << c.what;
}

TEST(RegistrationConsensus, ChainsOfConsistentPairsGiveTheirMeanDisplacement) {
    Bench b;
    using Points = ZxProcessorProbe::Points;
    cv::RNG rng(3);
    const auto scattered = [&](size_t n) {
        Points p;
        for (size_t i = 0; i < n; ++i)
            p.emplace_back(rng.uniform(0.f, 300.f), rng.uniform(0.f, 300.f));
        return p;
    };
    const auto moved = [](const Points& p, cv::Point2f by) {
        Points q;
        for (const cv::Point2f& v : p) q.push_back(v + by);
        return q;
    };
    const Points a = scattered(21);
    const Points b5 = moved(a, {5, -3});

    // 21 pairs: a chain of 20 draws repeats the previous pair about once; a
    // repeat adds nothing, so the mean stays exact.
    for (int trial = 0; trial < 5; ++trial) {
        const cv::Point2f d = b.probe.consensus(a, b5, a, b5, 20, 0.1);
        EXPECT_FLOAT_EQ(d.x, 5.0f);
        EXPECT_FLOAT_EQ(d.y, -3.0f);
    }

    // Displacements that disagree: no chain is consistent.
    const Points random = scattered(21);
    EXPECT_EQ(b.probe.consensus(a, random, a, random, 20, 0.1).x, ZxProcessorProbe::failed());

    // The chain agrees, but the mean of all good pairs lies two pixels away.
    Points allA = a, allB = b5;
    const Points extra = scattered(21);
    allA.insert(allA.end(), extra.begin(), extra.end());
    const Points extraMoved = moved(extra, {9, -3});
    allB.insert(allB.end(), extraMoved.begin(), extraMoved.end());
    EXPECT_EQ(b.probe.consensus(a, b5, allA, allB, 20, 0.1).x, ZxProcessorProbe::failed());
}

TEST(RegistrationCentroid, WeighsThePeakWindowWithoutNegativeValues) {
    struct Case {
        const char* what;
        std::vector<float> window;  // 5 x 5 around the peak at (2, 2)
        cv::Point2d centre;
    };
    const std::vector<float> symmetric{0,   0, 0, 0, 0,   0, 0, .5f, 0, 0, 0, .5f, 1,
                                       .5f, 0, 0, 0, .5f, 0, 0, 0,   0, 0, 0, 0};
    const std::vector<float> heavierRight{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                          1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The weights sum to almost nothing once the negatives are counted: the
    // centroid would leave the window.
    std::vector<float> negatives(25, -0.0416f);
    negatives[12] = 1.0f;
    negatives[13] = 0.2f;
    const std::vector<float> nothing(25, 0.0f);
    const Case cases[] = {
        {"symmetric", symmetric, {2, 2}},
        {"heavier right", heavierRight, {2.5, 2}},
        {"negatives left out", negatives, {2 + 0.2 / 1.2, 2}},
        {"no weight: the integer peak", nothing, {2, 2}},
    };
    for (const Case& c : cases) {
        cv::Mat response = cv::Mat(c.window, true).reshape(1, 5);
        double value = 0;
        const cv::Point2d got = ZxProcessorProbe::weightedCentroid(response, {2, 2}, {5, 5}, value);
        EXPECT_NEAR(got.x, c.centre.x, 1e-6) << c.what;
        EXPECT_NEAR(got.y, c.centre.y, 1e-6) << c.what;
        EXPECT_EQ(value, 0) << c.what;
    }

    // At the corner the window is cut; a non-zero value becomes the mean weight.
    cv::Mat corner = cv::Mat::ones(5, 5, CV_32F);
    double value = 1;
    const cv::Point2d got = ZxProcessorProbe::weightedCentroid(corner, {0, 0}, {5, 5}, value);
    EXPECT_NEAR(got.x, 1.0, 1e-6);
    EXPECT_NEAR(got.y, 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(value, 1.0);

    cv::Mat wrongType(5, 5, CV_64F, cv::Scalar(1));
    try {
        ZxProcessorProbe::weightedCentroid(wrongType, {2, 2}, {5, 5}, value);
        ADD_FAILURE() << "a 64-bit response was taken";
    } catch (const cv::Exception& e) {
        EXPECT_EQ(e.err, "CV_32FC1 == src.type()");
        EXPECT_EQ(e.func, "weightedCentroid");
        EXPECT_NE(e.file.find("fylmora/livestitch/zxprocessor"), std::string::npos) << e.file;
    }
}

TEST(RegistrationTemplate, APeakBelowTheLimitWithANearSecondPeakIsImprecise) {
    Bench b;
    const int k = b.rig.engine->templateSize();  // 120
    cv::Mat texture(480, 640, CV_32F);
    cv::RNG rng(5);
    rng.fill(texture, cv::RNG::NORMAL, 128, 40);
    cv::GaussianBlur(texture, texture, cv::Size(0, 0), 2.0);
    cv::Scalar mean, deviation;
    const cv::Point region(200, 150);
    cv::meanStdDev(texture(cv::Rect(region, cv::Size(k, k))), mean, deviation);
    struct Case {
        double correlation;  // at the true place, set by the noise added
        bool precise;
    };
    for (const Case& c : {Case{0.95, false}, Case{0.97, true}}) {
        const double noiseSigma = deviation[0] * std::sqrt(1 / (c.correlation * c.correlation) - 1);
        cv::Mat noise(texture.size(), CV_32F);
        cv::RNG(7).fill(noise, cv::RNG::NORMAL, 0, noiseSigma);
        // The reference shows the current frame moved by (13, -6).
        cv::Mat reference;
        cv::warpAffine(texture, reference, cv::Matx23d(1, 0, 13, 0, 1, -6), texture.size());
        reference += noise;
        double dx = 0, dy = 0;
        bool precise = true;
        const auto [peak, background] = b.probe.templateMatch(
            texture, reference, region, region + cv::Point(13 - k, -6 - k), dx, dy, precise);
        EXPECT_NEAR(peak, c.correlation, 0.006);
        EXPECT_EQ(precise, c.precise) << "peak " << peak;
        EXPECT_NEAR(dx, 13, 0.25);
        EXPECT_NEAR(dy, -6, 0.25);
        EXPECT_GT(background, 0);
        EXPECT_LT(background, peak);
    }
}

TEST(RegistrationFeatures, OffsetOfTwoRegionsOrFailureWithoutEnoughMatches) {
    Bench b;
    const cv::Mat textured = testkit::workingGrey(frameAt({400, 300}, 1));
    const cv::Mat texturedMoved = testkit::workingGrey(frameAt({400 + 3, 300 - 2}, 2));
    // A point x of the first region shows what x + (3, -2) would in the other
    // one cut at the same place: the content there moved by (-3, 2).
    const cv::Rect region(150, 100, 300, 300);
    cv::Mat dots(480, 640, CV_32F, cv::Scalar(200));
    for (int i = 0; i < 12; ++i) cv::circle(dots, {180 + 22 * i, 150 + 17 * (i % 5)}, 3, 40, -1);
    const cv::Mat flat(480, 640, CV_32F, cv::Scalar(120));

    const cv::Point2f f = b.probe.featureAlign(textured(region), texturedMoved(region));
    EXPECT_NEAR(f.x, -3, 0.3);
    EXPECT_NEAR(f.y, 2, 0.3);
    EXPECT_EQ(b.probe.featureAlign(dots(region), dots(region)).x, ZxProcessorProbe::failed())
        << "twelve dots give too few matches";
    EXPECT_EQ(b.probe.featureAlign(flat(region), flat(region)).x, ZxProcessorProbe::failed());
    EXPECT_EQ(b.probe.featureAlign(cv::Mat(), textured(region)).x, ZxProcessorProbe::failed());
}

TEST(RegistrationOverlap, SimilarityOfTwoReducedFramesAtAnOffset) {
    Bench b;
    const cv::Mat reference = b.probe.reduce(testkit::workingGrey(frameAt({300, 200}, 1)));
    const cv::Mat same = b.probe.reduce(testkit::workingGrey(frameAt({300, 200}, 2)));
    const cv::Mat moved = b.probe.reduce(testkit::workingGrey(frameAt({300 + 120, 200 + 50}, 3)));
    EXPECT_GT(b.probe.matchEval(reference, same, 0, 0), 0.95);
    EXPECT_GT(b.probe.matchEval(reference, moved, 12, 5), 0.95);
    EXPECT_LT(b.probe.matchEval(reference, moved, 0, 0), 0.6);
    // Overlaps narrower than a tenth of the reduced frame count for nothing.
    EXPECT_EQ(b.probe.matchEval(reference, same, reference.cols - 5, 0), 0);
    EXPECT_EQ(b.probe.matchEval(reference, same, 0, -(reference.rows - 3)), 0);
}

TEST(RegistrationOffset, WholeFramesAtKnownOffsets) {
    struct Case {
        const char* what;
        cv::Point2d shift;  // of the current frame against the reference
    };
    const Case cases[] = {
        {"the same place", {0, 0}},
        {"a short move", {37, -21}},
        {"half the reduced width to the right", {320, 0}},
        {"half the reduced width to the left", {-320, 0}},
        {"diagonal", {-150, 100}},
        {"a quarter pixel", {10.25, 4.75}},
    };
    const cv::Point2d base(420, 300);
    const cv::Mat reference = testkit::workingGrey(frameAt(base, 1));
    for (const Case& c : cases) {
        Bench b;
        double dx = 0, dy = 0, second = 0;
        const double s = b.probe.estimateOffset(testkit::workingGrey(frameAt(base + c.shift, 2)),
                                                reference, dx, dy, second);
        EXPECT_GT(s, 0.9) << c.what;
        EXPECT_LT(second, 0.2) << c.what;
        EXPECT_NEAR(dx, c.shift.x, 0.5) << c.what;
        EXPECT_NEAR(dy, c.shift.y, 0.5) << c.what;
    }
}

// Whichever stage found the whole pixels, the offset is refined below them.
TEST(RegistrationOffset, OffsetsBelowAPixelComeOutWithinATenthOfOne) {
    const cv::Point2d base(420, 300);
    const cv::Mat reference = testkit::workingGrey(frameAt(base, 1));
    for (const cv::Point2d shift : {cv::Point2d(0.3, -0.7), cv::Point2d(12.5, 3.25),
                                    cv::Point2d(-45.8, 20.1), cv::Point2d(150.6, -80.4)}) {
        Bench b;
        double dx = 0, dy = 0, second = 0;
        b.probe.estimateOffset(testkit::workingGrey(frameAt(base + shift, 2)), reference, dx, dy,
                               second);
        EXPECT_NEAR(dx, shift.x, 0.1) << shift;
        EXPECT_NEAR(dy, shift.y, 0.1) << shift;
    }
}

TEST(RegistrationOffset, FeatureOffsetCountsFromWhereTheReferenceRegionWasCut) {
    // The region at 325 lies at 335 in the reference; the coarse stage's
    // prediction, 20 px on, would end beyond the 640 columns, so the reference
    // region is cut further left, at 640 - 360 - 1 = 279. The offset counts
    // from there (from the prediction it would come out 66 px too large).
    // The region lies where every good match agrees, so the features decide.
    Bench b;
    const cv::Point2d base(420, 300);
    double dx = 0, dy = 0, second = 0;
    const double s = b.probe.fineOffset(testkit::workingGrey(frameAt(base + cv::Point2d(10, 0), 2)),
                                        testkit::workingGrey(frameAt(base, 1)), {325, 150}, {2, 0},
                                        dx, dy, second);
    EXPECT_TRUE(b.probe.featuresDecided());
    EXPECT_NEAR(dx, 10, 0.5);
    EXPECT_NEAR(dy, 0, 0.5);
    EXPECT_GT(s, 0.9);
}

TEST(RegistrationClassify, AcceptanceQualityAndLoss) {
    using State = ZxProcessorProbe::State;
    struct Case {
        const char* what;
        State before;
        double s, s2, dx, dy;
        eFylmoraStitchQuality quality;
        State after;
        bool lostEvent;
    };
    const double w = 640;
    // state before: locked, accepted count, failure count, mode, sharpness, precise
    // clang-format off
    const Case cases[] = {
        {"locked, high score, precise",
         {true, 3, 4, 1, 0.3, true}, 0.95, 0.05, 10, 5, StitchQualityGood, {true, 0, 0, 1, 0.3, true}, false},
        {"locked, wide gap but lower score",
         {true, 3, 4, 1, 0.3, true}, 0.8, 0.1, 10, 5, StitchQualityWeak, {true, 4, 4, 1, 0.3, true}, false},
        {"locked, too little sharpness",
         {true, 3, 4, 1, 0.06, true}, 0.95, 0.05, 10, 5, StitchQualityFailed, {false, 3, 4, 1, 0.06, true}, false},
        {"unlocked, gap and score enough",
         {false, 0, 2, 1, 0.3, true}, 0.95, 0.4, 10, 5, StitchQualityGood, {true, 0, 0, 1, 0.3, true}, false},
        {"unlocked, score too low",
         {false, 0, 2, 1, 0.3, true}, 0.85, 0.0, 10, 5, StitchQualityFailed, {false, 0, 2, 1, 0.3, true}, false},
        {"the eleventh accepted frame, imprecise",
         {true, 10, 1, 1, 0.3, false}, 0.95, 0.05, 10, 5, StitchQualityGood, {true, 0, 0, 1, 0.3, false}, false},
        {"accepted, sharpness between the limits",
         {true, 0, 0, 1, 0.075, true}, 0.95, 0.05, 10, 5, StitchQualityWeak, {true, 1, 0, 1, 0.075, true}, false},
        {"a low-score failure is counted",
         {false, 0, 3, 1, 0.3, true}, 0.2, 0.0, 10, 5, StitchQualityFailed, {false, 0, 4, 1, 0.3, true}, false},
        {"after nine failures tracking is lost",
         {false, 0, 9, 1, 0.3, true}, 0.2, 0.0, 10, 5, StitchQualityLost, {false, 0, 9, 2, 0.3, true}, true},
        {"lost again while lost: no event",
         {false, 0, 9, 2, 0.3, true}, 0.2, 0.0, 10, 5, StitchQualityLost, {false, 0, 9, 2, 0.3, true}, false},
        {"lost in repair mode keeps it",
         {false, 0, 9, 3, 0.3, true}, 0.2, 0.0, 10, 5, StitchQualityLost, {false, 0, 9, 3, 0.3, true}, false},
        {"lost in restart mode",
         {false, 0, 9, 5, 0.3, true}, 0.2, 0.0, 10, 5, StitchQualityLost, {false, 0, 9, 2, 0.3, true}, true},
        {"0.7 widths away at score 0.4: lost at once",
         {false, 0, 0, 1, 0.3, true}, 0.4, 0.0, 0.7 * w, 5, StitchQualityLost, {false, 0, 0, 2, 0.3, true}, true},
        {"0.5 widths away at score 0.4",
         {false, 0, 0, 1, 0.3, true}, 0.4, 0.0, 0.5 * w, 5, StitchQualityFailed, {false, 0, 0, 1, 0.3, true}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        Bench b;
        b.probe.setState(c.before);
        b.probe.setPositions({100, 50}, {90, 40});
        EXPECT_EQ(b.probe.classify(c.s, c.s2, c.dx, c.dy, {640, 480}), c.quality) << c.what;
        const State after = b.probe.state();
        EXPECT_EQ(after.locked, c.after.locked) << c.what;
        EXPECT_EQ(after.okCount, c.after.okCount) << c.what;
        EXPECT_EQ(after.failCount, c.after.failCount) << c.what;
        EXPECT_EQ(after.mode, c.after.mode) << c.what;
        EXPECT_EQ(b.rig.recorder.count(StitchEventLost), c.lostEvent ? 1u : 0u) << c.what;
        const bool accepted = c.quality <= StitchQualityWeak;
        EXPECT_EQ(b.probe.currentPosition(),
                  accepted ? cv::Point2d(100 + c.dx, 50 + c.dy) : cv::Point2d(90, 40))
            << c.what;
    }
}

// A new reference placed by the chain of references, off by (1.2, -0.9), is
// measured against the earlier keyframes it overlaps and put at the mean of
// all: the error shrinks with every earlier keyframe that shows the place.
TEST(RegistrationKeyframes, ANewReferenceIsTiedToTheEarlierOnesItOverlaps) {
    const cv::Point2d origin(300, 250);  // scene position of view position (0, 0)
    const cv::Point2d truth(250.4, 30.7);
    const cv::Point2d chainError(1.2, -0.9);
    const cv::Mat current = testkit::workingGrey(frameAt(origin + truth, 9));
    struct Keyframe {
        cv::Point2d at;       // view position
        cv::Point2d claimed;  // where the map holds it
    };
    struct Case {
        const char* what;
        std::vector<Keyframe> keyframes;
        uint64_t reference;  // the current reference's sequence, never tied
        int tied;
    };
    const Keyframe a{{0, 0}, {0, 0}}, b{{120.2, -60.5}, {120.2, -60.5}};
    const Keyframe stale{{500, 350}, {200, 0}};  // shows another place than it claims
    const Case cases[] = {
        {"one earlier keyframe", {a}, 99, 1},
        {"two", {a, b}, 99, 2},
        {"the current reference is not tied again", {a, b}, 1, 1},
        {"a keyframe that does not show the place", {a, stale}, 99, 1},
        {"none", {}, 99, 0},
    };
    for (const Case& c : cases) {
        Bench bench;
        uint64_t sequence = 1;
        for (const Keyframe& k : c.keyframes) {
            bench.probe.addKeyframe(testkit::workingGrey(frameAt(origin + k.at, 10 + sequence)),
                                    k.claimed, sequence);
            ++sequence;
        }
        bench.probe.setReferenceSequence(c.reference);
        const cv::Point2d placed = bench.probe.tie(current, truth + chainError);
        EXPECT_EQ(bench.probe.tiedKeyframes(), c.tied) << c.what;
        const cv::Point2d expected = truth + chainError / (c.tied + 1);
        EXPECT_LT(cv::norm(placed - expected), 0.05) << c.what << ": " << placed;
    }
}

}  // namespace
}  // namespace fylmora
