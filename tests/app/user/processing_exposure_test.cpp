// Live stitching and automatic exposure as a user meets them: the box
// ticked, stitching started and stopped from the advanced tool bar. While
// the engine runs exposure is fixed and the live view shows no exposure
// rectangle; when it stops the user's choice is back, rectangle and all.
#include <QCheckBox>

#include "camera/base/camera.h"
#include "panels/exposure/exp_sliders_panel.h"
#include "panels/nav_bar.h"
#include "processing/stitch_view.h"
#include "shell/adv_bar.h"
#include "tests/app/user/user_window_fixture.h"
#include "views/aux_rect.h"

namespace usertest {
namespace {

class ProcessingExposureTest : public UserWindowTest {
  protected:
    // What the user sees of automatic exposure, and what the camera holds.
    struct Exposure {
        bool boxTicked;
        bool cameraOn;
        bool rectangleShown;
    };
    Exposure exposure(ZxVideoView& live) {
        auto* panel = qobject_cast<ZxExpSlidersPanel*>(ctrlPanel().curExpPanel());
        EXPECT_NE(panel, nullptr);
        const ZxCamera* camera = ctrlPanel().camera();
        return {panel && panel->autoExpBox()->isChecked(),
                camera && camera->curParams.autoExp.value != 0,
                !live.presentWidget()->aeRect()->m_hidden};
    }
};

TEST_F(ProcessingExposureTest, StitchingFixesExposureAndStoppingGivesTheChoiceBack) {
    plugCamera("Model09", 1);
    startWindow();
    ZxVideoView* live = openCamera();
    ASSERT_NE(live, nullptr);
    auto* panel = qobject_cast<ZxExpSlidersPanel*>(ctrlPanel().curExpPanel());
    ASSERT_NE(panel, nullptr);
    // The user opens the exposure panel and ticks the box.
    if (panel->isCollapse()) click(panel->navBar());
    ASSERT_FALSE(panel->isCollapse());
    if (!panel->autoExpBox()->isChecked()) click(panel->autoExpBox());
    Exposure before = exposure(*live);
    ASSERT_TRUE(before.boxTicked && before.cameraOn && before.rectangleShown)
        << before.boxTicked << before.cameraOn << before.rectangleShown;

    QAction* stitch = Access::advBar(*window)->stitchAction();
    clickAction(*window, stitch);
    ASSERT_NE(qobject_cast<ZxStitchView*>(window->curView()), nullptr) << "the stitching tab";
    Exposure running = exposure(*live);
    EXPECT_FALSE(running.boxTicked);
    EXPECT_FALSE(running.cameraOn);
    EXPECT_FALSE(running.rectangleShown) << "no rectangle for an exposure that does not run";

    clickAction(*window, stitch);
    ASSERT_FALSE(ctrlPanel().camera()->isProcessing());
    Exposure after = exposure(*live);
    EXPECT_TRUE(after.boxTicked);
    EXPECT_TRUE(after.cameraOn);
    EXPECT_TRUE(after.rectangleShown);

    // Stitching started with automatic exposure off leaves it off.
    clickTab(0);  // the panels work on the live view
    click(panel->autoExpBox());
    ASSERT_FALSE(exposure(*live).cameraOn);
    clickAction(*window, stitch);
    clickAction(*window, stitch);
    after = exposure(*live);
    EXPECT_FALSE(after.boxTicked || after.cameraOn || after.rectangleShown);
}

}  // namespace
}  // namespace usertest
