// Automatic exposure, on as a camera opens, settles every simulated model
// within a bounded number of frames on a picture whose exposure rectangle is
// as bright as the target asks, and stays there. The cameras stream at
// their smallest live size, chosen in the capture panel as a user would.
#include <QComboBox>
#include <QLibrary>
#include <algorithm>

#include "panels/capture/capture_panel.h"
#include "tests/app/user/scene_window_fixture.h"
#include "vandrelcam.h"

namespace {

using namespace usertest;

struct ExposureRow {
    const char* model;
};

void PrintTo(const ExposureRow& row, std::ostream* out) {
    *out << row.model;
}

// Frames the loop has to settle in, and frames it then holds still.
constexpr int kBound = 60;
constexpr int kHold = 15;

class AutoExposureUserTest : public SceneWindowTest,
                             public ::testing::WithParamInterface<ExposureRow> {
  protected:
    template <typename Fn>
    static Fn entry(const char* name) {
        return reinterpret_cast<Fn>(g_lib->camLib->resolve(name));
    }
};

TEST_P(AutoExposureUserTest, SettlesWithinItsBandAndStaysThere) {
    plug(GetParam().model);
    startProgram();
    ZxUCamera* camera = clickFirstCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->curParams.autoExp.value, 1) << "automatic exposure is on at open";
    // The smallest live size, as a user picks it from the list.
    QComboBox* liveSize = panel->curCapturePanel()->previewResBox();
    QTest::keyClick(liveSize, Qt::Key_End);
    ASSERT_EQ(liveSize->currentIndex(), liveSize->count() - 1);
    ASSERT_TRUE(waitFrames(1));

    auto range = entry<decltype(&Vandrelcam_get_AutoExpoRange)>("Vandrelcam_get_AutoExpoRange");
    ASSERT_TRUE(range);
    unsigned maxTime = 0, minTime = 0;
    unsigned short maxGain = 0, minGain = 0;
    ASSERT_GE(range(handle(), &maxTime, &minTime, &maxGain, &minGain), 0);
    const unsigned short wanted = exposureTarget();
    ASSERT_GT(wanted, 0);

    const Settling s = settleExposure(kHold, kBound);
    const QString where =
        QString::asprintf("%u us, gain %hu after %d frames (%u..%u us, %hu..%hu)", s.held.time,
                          s.held.gain, s.frames, minTime, maxTime, minGain, maxGain);
    ASSERT_TRUE(s.settled) << "still moving: " << qPrintable(where);
    EXPECT_TRUE(s.inBand) << "settled out of its band: " << qPrintable(where);
    EXPECT_FALSE(s.held.time >= maxTime && s.held.gain >= maxGain)
        << "at the top: " << qPrintable(where);
    EXPECT_FALSE(s.held.time <= minTime && s.held.gain <= minGain)
        << "at the bottom: " << qPrintable(where);
    // What the loop measured is what the picture shows: neither white nor
    // dark where it measures (the colour stages brighten it somewhat).
    // The view shows frames a little after they were taken: measure one
    // taken at the held exposure, not one still on its way from before.
    ASSERT_TRUE(waitFrames(2));
    OrvixcamRect r{};
    ASSERT_GE(g_lib->Vandrelcam_get_AEAuxRect(handle(), &r), 0);
    const double luma =
        meanLuma(liveImage(), QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    EXPECT_GT(luma, 0.75 * wanted) << qPrintable(where);
    EXPECT_LT(luma, 1.75 * wanted) << qPrintable(where);
}

const ExposureRow kRows[] = {
    {"Model01"}, {"Model02"}, {"Model03"}, {"Model04"}, {"Model05"}, {"Model06"}, {"Model07"},
    {"Model08"}, {"Model09"}, {"Model10"}, {"Model11"}, {"Model12"}, {"Model13"}, {"Model14"},
    {"Model15"}, {"Model16"}, {"Model17"}, {"Model18"}, {"Model19"}, {"Model20"}, {"Model21"},
    {"Model22"}, {"Model23"}, {"Model24"}, {"Model25"}, {"Model26"},
};

INSTANTIATE_TEST_SUITE_P(EveryModel, AutoExposureUserTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ExposureRow>& info) {
                             return std::string(info.param.model);
                         });

}  // namespace
