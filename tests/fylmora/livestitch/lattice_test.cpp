// Periodic specimens: the lattice of a frame, and the choice among the
// offsets that it makes look alike.
#include "fylmora/livestitch/lattice.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <map>
#include <string>

#include "fylmora/support/sequences.h"
#include "fylmora/support/synth.h"

namespace fylmora {
namespace {

// A 48 px dot lattice over the tissue with `weight`, 1400 x 900.
const cv::Mat& latticeScene(double weight) {
    // Each weight's scene is built on first use and then shared by the tests. A std::map keeps
    // references to its values valid while others are added, so a returned scene stays usable
    // after a call with another weight.
    static std::map<double, cv::Mat> scenes;
    cv::Mat& scene = scenes[weight];
    if (scene.empty()) scene = testkit::makeSpecimen({1400, 900}, {31, {}, 48, weight});
    return scene;
}

// Cuts a 640 x 480 frame with its top left corner at `at` in scene pixels. The two frames of a
// pair get different seeds, so that they do not match through shared noise.
cv::Mat frameOf(const cv::Mat& scene, cv::Point2d at, uint64_t seed) {
    return testkit::workingGrey(testkit::cameraFrame(scene, at, {640, 480}, {2.0, 0.04, seed}));
}

TEST(LatticeFinding, TheShortestStepsOfARepeatAndNoneInTissue) {
    const cv::Mat lattice = frameOf(latticeScene(0.9), {200, 150}, 1);
    const Lattice found = findLattice(lattice);
    EXPECT_TRUE(found.periodic);
    EXPECT_GT(found.strength, 0.9);
    EXPECT_NEAR(cv::norm(found.step), 48, 0.1);
    ASSERT_TRUE(found.across.has_value());
    EXPECT_NEAR(cv::norm(*found.across), 48, 1.0);
    // Two steps of 48 px give a product of up to 2304, so a bound of 48 lets them stray only about
    // 1.2 degrees from a right angle.
    EXPECT_NEAR(found.step.dot(*found.across), 0, 48.0) << "the two steps are not along one line";

    const cv::Mat tissue = frameOf(testkit::makeSpecimen({900, 700}, {32, {}, 0}), {100, 100}, 2);
    const Lattice none = findLattice(tissue);
    EXPECT_FALSE(none.periodic);
    EXPECT_LT(none.strength, LatticeResolver::kPeriodicStrength);
    EXPECT_FALSE(findLattice(cv::Mat(20, 20, CV_32F, cv::Scalar(5))).periodic) << "too small";
}

// The reference at (200, 150) and the current frame at (200, 150) + truth:
// an estimate any whole number of steps off comes back to the truth.
TEST(LatticeChoice, TheSpecimenUnderTheLatticeDecidesAmongItsSteps) {
    // The second frame starts at (351.3, 125.4) and ends near (991, 605), still inside the 1400 x
    // 900 scene. The fractions make the choice work between whole pixels.
    const cv::Point2d base(200, 150);
    const cv::Point2d truth(151.3, -24.6);
    struct Case {
        const char* what;
        double weight;
        int stepsOff;  // along the lattice's first step
        std::optional<cv::Point2d> prediction;
        LatticeChoice::Outcome outcome;
    };
    // Six steps are about 288 px. The prediction in that case is about 21.5 px from the truth,
    // less than half a step, so the truth is still the lattice offset nearest to it.
    const Case cases[] = {
        {"the estimate right", 0.8, 0, std::nullopt, LatticeChoice::Kept},
        {"two steps off", 0.8, 2, std::nullopt, LatticeChoice::Moved},
        {"95 % lattice, one step off", 0.95, -1, std::nullopt, LatticeChoice::Moved},
        {"six steps off, the motion near", 0.95, 6, truth + cv::Point2d(20, -8),
         LatticeChoice::Moved},
        {"six steps off, no motion: anywhere", 0.8, 6, std::nullopt, LatticeChoice::Moved},
        {"no specimen under it", 1.0, 1, std::nullopt, LatticeChoice::Undecided},
    };
    for (const Case& c : cases) {
        const cv::Mat& scene = latticeScene(c.weight);
        const LatticeResolver resolver(frameOf(scene, base, 3));
        ASSERT_TRUE(resolver.lattice().periodic) << c.what;
        // The error is built from the step the resolver itself found, so a whole number of its
        // steps leads back to the truth whichever way that step points.
        const cv::Point2d estimate = truth + resolver.lattice().step * c.stepsOff;
        const LatticeChoice choice =
            resolver.choose(frameOf(scene, base + truth, 4), estimate, c.prediction);
        EXPECT_EQ(choice.outcome, c.outcome)
            << c.what << ": best " << choice.best << ", second " << choice.second;
        // With a weight of 1.0 no tissue shows through to tell one step from the next, so the
        // estimate must come back exactly as given.
        if (c.outcome == LatticeChoice::Undecided) {
            EXPECT_EQ(choice.offset, estimate) << c.what;
        } else {
            // Neighbouring candidates lie about 48 px apart, so half a pixel admits the right one
            // alone.
            EXPECT_LT(cv::norm(choice.offset - truth), 0.5) << c.what;
        }
    }

    // A reference without a lattice leaves every estimate as it is.
    const cv::Mat tissue = testkit::makeSpecimen({1400, 900}, {33, {}, 0});
    const LatticeResolver plain(frameOf(tissue, base, 5));
    EXPECT_FALSE(plain.lattice().periodic);
    // The estimate (9, 9) is far from the truth on purpose: getting it back unchanged shows that
    // without a lattice the resolver does not correct even a wrong estimate.
    const LatticeChoice kept = plain.choose(frameOf(tissue, base + truth, 6), {9, 9}, {});
    EXPECT_EQ(kept.outcome, LatticeChoice::Kept);
    EXPECT_EQ(kept.offset, cv::Point2d(9, 9));
}

}  // namespace
}  // namespace fylmora
