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

// Frames the loop has to settle in, and frames it then has to hold still.
constexpr int kBound = 60;
constexpr int kHold = 15;

class AutoExposureUserTest : public SceneWindowTest,
                             public ::testing::WithParamInterface<ExposureRow> {
  protected:
    struct Exposure {
        unsigned time = 0;
        unsigned short gain = 0;
        bool operator==(const Exposure& o) const { return time == o.time && gain == o.gain; }
    };
    Exposure exposure() const {
        Exposure e;
        g_lib->Vandrelcam_get_ExpoTime(handle(), &e.time);
        g_lib->Vandrelcam_get_ExpoAGain(handle(), &e.gain);
        return e;
    }
    // The loop found the brightness within its band on the last frame it judged.
    bool inBand() const {
        int stable = 0;
        return g_lib->Vandrelcam_get_Option(handle(), 0x50, &stable) >= 0 && stable == 1;
    }
    // Mean luma of the live picture inside the exposure rectangle.
    double rectangleLuma() const {
        OrvixcamRect r{};
        if (g_lib->Vandrelcam_get_AEAuxRect(handle(), &r) < 0) return -1;
        const QImage live = liveImage();
        double sum = 0;
        long n = 0;
        for (int y = std::max(0, r.top); y < std::min(r.bottom, live.height()); ++y)
            for (int x = std::max(0, r.left); x < std::min(r.right, live.width()); ++x) {
                const QRgb c = live.pixel(x, y);
                sum += 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
                ++n;
            }
        return n ? sum / n : -1;
    }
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
    auto target = entry<decltype(&Vandrelcam_get_AutoExpoTarget)>("Vandrelcam_get_AutoExpoTarget");
    ASSERT_TRUE(range && target);
    unsigned maxTime = 0, minTime = 0;
    unsigned short maxGain = 0, minGain = 0, wanted = 0;
    ASSERT_GE(range(handle(), &maxTime, &minTime, &maxGain, &minGain), 0);
    ASSERT_GE(target(handle(), &wanted), 0);

    // Settled: the same time and gain for kHold frames in a row, the loop
    // finding the brightness in its band on the way.
    Exposure held = exposure();
    int still = 0, frames = 0;
    bool judgedInBand = false;
    while (still < kHold && frames < kBound + kHold) {
        ASSERT_TRUE(waitFrames(1, 30000)) << "frame " << frames;
        ++frames;
        const Exposure now = exposure();
        if (now == held) {
            ++still;
            judgedInBand |= inBand();
        } else {
            held = now;
            still = 0;
            judgedInBand = false;
        }
    }
    const QString where =
        QString::asprintf("%u us, gain %hu after %d frames (%u..%u us, %hu..%hu)", held.time,
                          held.gain, frames, minTime, maxTime, minGain, maxGain);
    ASSERT_EQ(still, kHold) << "still moving: " << qPrintable(where);
    EXPECT_LE(frames - kHold, kBound) << qPrintable(where);
    EXPECT_TRUE(judgedInBand) << "settled out of its band: " << qPrintable(where);
    EXPECT_FALSE(held.time >= maxTime && held.gain >= maxGain)
        << "at the top: " << qPrintable(where);
    EXPECT_FALSE(held.time <= minTime && held.gain <= minGain)
        << "at the bottom: " << qPrintable(where);
    // What the loop measured is what the picture shows: neither white nor
    // dark where it measures (the colour stages brighten it somewhat).
    const double luma = rectangleLuma();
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
