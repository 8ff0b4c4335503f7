// The lens controller's thread against a simulated lens on a virtual clock:
// initialisation, tracking of the host's requests, one-shot and continuous
// searches, and the waits that give up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/control/lens/virtual_lens.h"

namespace vandrel::test {
namespace {

using lens::LensControl;
using usbsim::SimLensConfig;

// Checks the lens controller from both sides: what it reports through State and Info, and what the
// simulated lens received, through its journal, write counts and position. Each test calls Make
// and then Initialise, because searching and tracking build on the end positions found there.
// Requests are carried out on the controller's own thread, so the tests wait for a condition after
// a request instead of checking at once. Hooks run from the lens's sleep let two tests step in at
// a chosen point of a search.
constexpr uint16_t kWaitedWrites[] = {0x3001, 0x3002, 0x3004, 0x3005, 0x3006, 0x3007,
                                      0x300f, 0x3003, 0x300a, 0x300b, 0x300c, 0x300d,
                                      0x300e, 0x3010, 0x3011, 0x3016};

// Tells the writes that must be followed by status reads from the rest. The motor drives 0x3013,
// 0x3014 and 0x3015 are not in the list, so the polling test passes over them.
bool Waited(uint16_t code) {
    for (uint16_t c : kWaitedWrites)
        if (c == code) return true;
    return false;
}

// The lens starts at 900 and ends at the near stop, where the counter is 0. The far position is
// therefore the whole travel of 2600, not the 1700 steps that lay ahead of the start.
TEST_F(LensControlTest, InitialisationFindsBothEndStopsAndDescribesTheLens) {
    SimLensConfig config;
    config.range = 2600;
    config.startPosition = 900;
    Make(config);
    EXPECT_EQ(control->State().mode, lens::kModeNone) << "nothing happens before a request";
    ASSERT_TRUE(Initialise());
    const OrvixcamLensInfo info = control->Info();
    EXPECT_EQ(info.lensid, 241);
    EXPECT_EQ(info.valuea, 45);
    EXPECT_EQ(info.valueb, 255);
    EXPECT_EQ(info.farpos, 2600);
    EXPECT_EQ(info.nearpos, 0);
    EXPECT_EQ(info.curpos, 0) << "the motor counter restarts at the near stop";
    EXPECT_EQ(virtualLens->Position(), 0);
    EXPECT_EQ(info.focallength, 50);
    EXPECT_EQ(info.distance1, 450);
    EXPECT_EQ(info.distance2, 600);
    EXPECT_EQ(info.afmf, 0x80);
    EXPECT_EQ(info.minaperture, 13);
    EXPECT_EQ(info.maxaperture, 72);
    EXPECT_EQ(info.curaperture, 13) << "the aperture opens fully";
    // The list's first and last entries belong to the aperture codes 13 and 72 above; the tracking
    // test selects them as indices 0 and 22.
    ASSERT_EQ(info.fnumbercount, 23);
    EXPECT_EQ(std::string(info.fnumbers[0]), "1.2");
    EXPECT_EQ(std::string(info.fnumbers[22]), "16");
    EXPECT_EQ(std::string(info.lensname), "Lens 241");
    EXPECT_EQ(info.reqaperture, 0);
    EXPECT_EQ(control->State().mode, lens::kModeTrack);
    EXPECT_EQ(virtualLens->Writes(0x3014), 2u) << "the far drive is sent twice";
    EXPECT_EQ(virtualLens->Writes(0x3013), 2u);
    EXPECT_EQ(virtualLens->Writes(0x3016), 1u);
}

// The name is a null pointer here although initialisation succeeds, so users of Info must check it
// before they make a string of it.
TEST_F(LensControlTest, AnUnknownLensHasNoName) {
    SimLensConfig config;
    config.lensId = 36912;
    Make(config);
    ASSERT_TRUE(Initialise());
    EXPECT_EQ(control->Info().lensname, nullptr);
}

TEST_F(LensControlTest, EachWriteWaitsForTheLensAtMostFivePolls) {
    for (uint16_t answer : {uint16_t{0x91}, uint16_t{0}, uint16_t{0x22}}) {
        SCOPED_TRACE(answer);
        SimLensConfig config;
        config.statusAnswer = answer;
        Make(config);
        ASSERT_TRUE(Initialise());
        // Ending the controller stops its thread, so the journal read next is complete and no
        // longer grows.
        control.reset();
        // After each waited write: one status read when the lens answers at
        // once, the first read and five more when it answers nothing.
        const std::vector<VirtualLens::Exchange> journal = virtualLens->Journal();
        // Only the answer 0 counts as none and uses up all the polls. 0x91 and 0x22 both end the
        // wait at the first read.
        const size_t expected = answer == 0 ? 6 : 1;
        int waitedWrites = 0;
        for (size_t i = 0; i < journal.size(); ++i) {
            if (!journal[i].write || !Waited(journal[i].code)) continue;
            size_t reads = 0;
            // Counts the status reads up to the next write. Other reads in between are passed over
            // without ending the count.
            for (size_t j = i + 1; j < journal.size() && !journal[j].write; ++j)
                reads += journal[j].code == lens::kStatus;
            // A write that is the last exchange has nothing after it to count, as the thread may
            // have been closed before its first poll.
            if (i + 1 < journal.size()) {
                EXPECT_EQ(reads, expected) << std::hex << journal[i].code;
            }
            ++waitedWrites;
        }
        // Without this lower bound the test would also pass if the journal held none of the listed
        // writes.
        EXPECT_GE(waitedWrites, 15);
    }
}

// From 1500, five drives of 200 reach 2500, short of the stop at 3000, and five back return to
// 1500. Neither stop is touched, so only the limit on reports can end the drives.
TEST_F(LensControlTest, AMotorWithoutEndStopGivesUpAfterFiveReportsAtEachEnd) {
    SimLensConfig config;
    config.endStopFlag = false;
    config.driveStep = 200;
    config.startPosition = 1500;
    Make(config);
    ASSERT_TRUE(Initialise());
    // Two drives, then one more after each of the first four reports.
    EXPECT_EQ(virtualLens->Writes(0x3014), 6u);
    EXPECT_EQ(virtualLens->Writes(0x3013), 6u);
    const OrvixcamLensInfo info = control->Info();
    EXPECT_EQ(info.farpos, 1000) << "five drives of 200 each way";
}

TEST_F(LensControlTest, ALensThatNeverReportsCannotHoldTheThread) {
    SimLensConfig config;
    config.reports = false;
    // Short limits on both waits let the test run through every missing report quickly.
    Make(config, {/*moveReportMs=*/200, /*focusMeasureMs=*/200});
    ASSERT_TRUE(Initialise()) << "initialisation ends without reports";
    ASSERT_TRUE(Search());
    EXPECT_EQ(Status(), lens::kStatusCancelled);
}

// The lens still reports its moves, so it is the limit of 300 on the focus measure that ends the
// search. Frames are turned off only after initialisation, and the controller falls back to
// tracking.
TEST_F(LensControlTest, ASearchWithoutFramesEndsCancelled) {
    Make({}, {3000, 300});
    ASSERT_TRUE(Initialise());
    virtualLens->SetFrames(false);
    ASSERT_TRUE(Search());
    EXPECT_EQ(Status(), lens::kStatusCancelled);
    EXPECT_EQ(control->State().mode, lens::kModeTrack);
}

TEST_F(LensControlTest, ClosingDuringASearchEndsTheThreadAtOnce) {
    Make({}, {UINT32_MAX, UINT32_MAX});  // no time-out would end the wait
    ASSERT_TRUE(Initialise());
    virtualLens->SetFrames(false);  // the search waits for a measure
    control->SetMode(lens::kModeOnce);
    // Closing must meet a search in progress, so the test waits until one is shown. The time is
    // then taken from the real clock, not the lens's.
    ASSERT_TRUE(WaitFor([this] { return Status() == lens::kStatusSearching; }));
    const auto start = std::chrono::steady_clock::now();
    control.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(LensControlTest, TrackingFollowsFocusPositionAndApertureRequests) {
    Make();
    ASSERT_TRUE(Initialise());
    control->SetFocusPosition(2200);
    ASSERT_TRUE(WaitFor([this] { return std::abs(virtualLens->Position() - 2200) < 6; }));
    EXPECT_EQ(control->Info().reqfocuspos, 2200);

    const OrvixcamLensInfo info = control->Info();
    struct Case {
        uint8_t index;
        uint8_t code;
    } cases[] = {{5, 26}, {22, 72}, {9, 37}, {0, 13}, {21, 69}};
    // The order goes up and down the list, so the aperture has to close and to open again.
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.index});
        control->SetAperture(c.index);
        ASSERT_TRUE(WaitFor([&] {
            // Both sides must agree: the lens has taken the code and the controller has reported
            // it back.
            return virtualLens->With([](usbsim::SimLens& l) { return l.Aperture(); }) == c.code &&
                   control->Info().curaperture == c.code;
        }));
    }
    EXPECT_EQ(info.fnumbercount, 23);

    // A request past the far stop stops there, and the motor then rests.
    control->SetFocusPosition(9000);
    ASSERT_TRUE(WaitFor([this] { return virtualLens->Position() == 3000; }));
    // The request of 9000 stays out of reach, so its distance never becomes small. The unchanged
    // count shows that the controller does not keep driving against the stop.
    const uint32_t moves = virtualLens->Writes(0x3015);
    const double now = virtualLens->Now();
    ASSERT_TRUE(WaitFor([&] { return virtualLens->Now() > now + 500; }));
    EXPECT_EQ(virtualLens->Writes(0x3015), moves);
}

TEST_F(LensControlTest, ASearchEndsWithinAFineStepOfThePeak) {
    // A peak at an end is held at that end's margin, 40 steps inside.
    struct Case {
        uint16_t lensId;
        int32_t range, start, peak;
        uint32_t status;
        // The largest distance from the peak allowed for this lens and range, to which the margin
        // is added. For the peak at 5, the margin holds the lens at about 40, which is 35 away and
        // within 20 + 40.
        int32_t fine;
        int32_t margin;
    } cases[] = {
        {36912, 3000, 400, 1800, lens::kStatusFocused, 20, 0},
        {36912, 3000, 2900, 1000, lens::kStatusFocused, 20, 0},  // from the far end
        {36912, 3000, 1500, 2300, lens::kStatusFocused, 20, 0},
        {36912, 1500, 300, 900, lens::kStatusFocused, 10, 0},  // the small step set
        {36912, 1999, 1800, 600, lens::kStatusFocused, 10, 0},
        {36912, 3000, 1500, 5, lens::kStatusFocusedNear, 20, 40},
        {36912, 3000, 1500, 2995, lens::kStatusFocusedFar, 20, 40},
        {241, 3000, 1200, 1800, lens::kStatusFocused, 60, 0},  // steps by its own formula
        {241, 3000, 2500, 1300, lens::kStatusFocused, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.lensId << " " << c.range << " " << c.start << " " << c.peak);
        SimLensConfig config;
        config.lensId = c.lensId;
        config.range = c.range;
        config.startPosition = c.start;
        config.peak = c.peak;
        Make(config);
        ASSERT_TRUE(Initialise());
        // Initialisation has left the lens at the near stop, so startPosition no longer counts.
        // Tracking brings the lens back to the start before the search begins.
        control->SetFocusPosition(c.start);
        ASSERT_TRUE(WaitFor([&] { return std::abs(virtualLens->Position() - c.start) < 6; }));
        ASSERT_TRUE(Search());
        EXPECT_EQ(Status(), c.status);
        EXPECT_LE(std::abs(virtualLens->Position() - c.peak), c.fine + c.margin);
        // The request made above must be replaced by the position found. Otherwise tracking would
        // take the lens back, in the first case from about 1800 to 400.
        EXPECT_EQ(control->Info().reqfocuspos, control->Info().curpos)
            << "tracking holds the focused position";
        EXPECT_TRUE(WaitFor([this] { return control->State().flags[0] == 1; })) << "tracking";
    }
}

// The search sets out from the near stop, so it climbs through some 2100 steps of noisy readings
// and must not settle on a false peak.
TEST_F(LensControlTest, ANoisySceneStillFocuses) {
    SimLensConfig config;
    config.noise = 40;
    config.peak = 2100;
    Make(config);
    ASSERT_TRUE(Initialise());
    ASSERT_TRUE(Search());
    EXPECT_EQ(Status(), lens::kStatusFocused);
    EXPECT_LE(std::abs(virtualLens->Position() - 2100), 20);
}

// Tries a flat measure and one that only jitters. Neither may pass for a peak, and the result must
// differ from a cancelled search.
TEST_F(LensControlTest, ASceneWithoutContrastEndsWithStatusTwo) {
    for (double noise : {0.0, 10.0}) {
        SCOPED_TRACE(noise);
        SimLensConfig config;
        config.contrast = 0;
        config.noise = noise;
        Make(config);
        ASSERT_TRUE(Initialise());
        ASSERT_TRUE(Search());
        EXPECT_EQ(Status(), lens::kStatusNoContrast);
    }
}

TEST_F(LensControlTest, AMovedFocusWindowInterruptsTheSearchAndRestartsIt) {
    Make();
    ASSERT_TRUE(Initialise());
    std::atomic<bool> moved{false};
    LensControl* lensControl = control.get();
    virtualLens->SetOnSleep([&moved, lensControl, simulated = virtualLens.get()] {
        // Once, when the search has begun its climb.
        if (!moved && lensControl->State().status == lens::kStatusSearching &&
            simulated->Writes(0x3015) > 3) {
            // Set before the request, so that later sleeps do not interrupt the second search as
            // well.
            moved = true;
            lensControl->SetFocusWindow();
        }
    });
    // Initialisation has sent this drive too, so only the increase from here belongs to the
    // searches, one drive for each.
    const uint32_t drivesBefore = virtualLens->Writes(0x3013);
    ASSERT_TRUE(Search());
    const std::vector<uint32_t> statuses = virtualLens->Statuses();
    const auto five = std::find(statuses.begin(), statuses.end(), lens::kStatusWindowMoved);
    ASSERT_NE(five, statuses.end()) << "status 5 was shown";
    // Looks only behind the first status 5, because the interrupted search has shown the searching
    // status before it.
    EXPECT_NE(std::find(five, statuses.end(), lens::kStatusSearching), statuses.end())
        << "a second search followed";
    EXPECT_EQ(Status(), lens::kStatusFocused);
    EXPECT_LE(std::abs(virtualLens->Position() - 1800), 20);
    EXPECT_EQ(virtualLens->Writes(0x3013) - drivesBefore, 2u) << "two searches from the near end";
}

// The request comes from the sleep hook, when the search has already moved the lens, so it cannot
// arrive before the search or after its end. The flag is atomic because the hook sets it and the
// test's wait reads it.
TEST_F(LensControlTest, AModeRequestCancelsARunningSearch) {
    Make();
    ASSERT_TRUE(Initialise());
    std::atomic<bool> asked{false};
    LensControl* lensControl = control.get();
    virtualLens->SetOnSleep([&asked, lensControl, simulated = virtualLens.get()] {
        if (!asked && lensControl->State().status == lens::kStatusSearching &&
            simulated->Writes(0x3015) > 2) {
            asked = true;
            lensControl->SetMode(lens::kModeTrack);
        }
    });
    control->SetMode(lens::kModeOnce);
    ASSERT_TRUE(WaitFor([&] { return asked && Status() == lens::kStatusCancelled; }));
    ASSERT_TRUE(WaitFor([&] { return control->State().flags[0] == 1; })) << "tracking again";
}

TEST_F(LensControlTest, ContinuousFocusSearchesAgainAfterTheSceneChanged) {
    Make();
    ASSERT_TRUE(Initialise());
    ASSERT_TRUE(Search(lens::kModeContinuous));
    EXPECT_EQ(Status(), lens::kStatusFocused);
    EXPECT_LE(std::abs(virtualLens->Position() - 1800), 20);
    // Unlike a one-shot search, which returns to tracking, this mode stays in force after
    // focusing.
    EXPECT_EQ(control->State().mode, lens::kModeContinuous);
    const size_t seen = virtualLens->Statuses().size();
    // The controller shows the status first and takes its reference of the
    // focused scene while it settles, a few frames later; the subject moves
    // once the lens clock has run well past that (under load the lens thread
    // may lag the status), else the moved scene would be its reference.
    const double focusedBy = virtualLens->Now();
    ASSERT_TRUE(WaitFor([&] { return virtualLens->Now() > focusedBy + 1000; }));

    // The subject moves: the measure drops, then holds still.
    virtualLens->With([](usbsim::SimLens& l) { return l.Config().peak = 1150; });
    // The first search also ended in the focused status, so that alone proves nothing. At least
    // two statuses must be added to those seen, with focused as the last.
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<uint32_t> st = virtualLens->Statuses();
        return st.size() > seen + 1 && st.back() == lens::kStatusFocused;
    }));
    EXPECT_LE(std::abs(virtualLens->Position() - 1150), 20);

    // A steady scene is left alone.
    const uint32_t drives = virtualLens->Writes(0x3013) + virtualLens->Writes(0x3014);
    const double now = virtualLens->Now();
    ASSERT_TRUE(WaitFor([&] { return virtualLens->Now() > now + 5000; }));
    EXPECT_EQ(virtualLens->Writes(0x3013) + virtualLens->Writes(0x3014), drives);
}

// The scene stays as it is, so only the window request can cause the new search. More end drives
// than before are required, as the focused status is still there from the first one.
TEST_F(LensControlTest, ContinuousFocusSearchesAgainWhenTheHostSetsAWindow) {
    Make();
    ASSERT_TRUE(Initialise());
    ASSERT_TRUE(Search(lens::kModeContinuous));
    const uint32_t drives = virtualLens->Writes(0x3013) + virtualLens->Writes(0x3014);
    control->SetFocusWindow();
    ASSERT_TRUE(WaitFor([&] {
        return virtualLens->Writes(0x3013) + virtualLens->Writes(0x3014) > drives &&
               Status() == lens::kStatusFocused;
    }));
}

}  // namespace
}  // namespace vandrel::test
