// Options whose values live elsewhere: the automatic exposure's trigger
// switch in the pipeline object, its over-exposure policy in the live
// pipeline, its stable report from the search, and the factory preset.
#include "control/auto_exposure.h"
#include "tests/api/device_ops/device_ops_fixture.h"
#include "tests/api/settings_ops/settings_ops_fixture.h"

namespace vandrel {
namespace {

using AutoExposureOptions = test::SettingsOpsTest;

// Any nonzero value is stored as 1, so putting 1 after 5 changes nothing and answers S_FALSE. The
// field is then written directly to show that the getter reads it there and keeps no copy.
TEST_F(AutoExposureOptions, TheTriggerSwitchIsThePipelineObjectsOwn) {
    Open();
    int32_t value = 9;
    ASSERT_EQ(Vandrelcam_get_Option(h, VANDRELCAM_OPTION_AUTOEXPO_TRIGGER, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_AUTOEXPO_TRIGGER, 5), S_OK);
    EXPECT_EQ(Pl().autoExpoTrigger, 1) << "the exposure step reads it here";
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_AUTOEXPO_TRIGGER, 1), S_FALSE);
    Pl().autoExpoTrigger = 0;
    ASSERT_EQ(Vandrelcam_get_Option(h, VANDRELCAM_OPTION_AUTOEXPO_TRIGGER, &value), S_OK);
    EXPECT_EQ(value, 0);
}

// The same check in both directions for a value that is stored as given: 800 arrives unchanged,
// and a 2 written behind the option's back is what the getter returns.
TEST_F(AutoExposureOptions, TheOverExposurePolicyIsTheLivePipelines) {
    Open();
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_AUTOEXP_OVEREXP_POLICY, 800), S_OK);
    EXPECT_EQ(Live().overPolicy, 800u) << "the search reads it at each step";
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_AUTOEXP_OVEREXP_POLICY, 800), S_FALSE);
    Live().overPolicy = 2;
    int32_t value = 0;
    ASSERT_EQ(Vandrelcam_get_Option(h, VANDRELCAM_OPTION_AUTOEXP_OVEREXP_POLICY, &value), S_OK);
    EXPECT_EQ(value, 2);
}

// The search reports three states but the option only two: -1 is folded into 0. The value starts
// at 7 so that an unwritten output would show.
TEST_F(AutoExposureOptions, StableIsTheSearchsReport) {
    Open();
    struct Case {
        int32_t stable, answer;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}};
    for (const Case& c : cases) {
        Live().stable = c.stable;
        ASSERT_EQ(PL_GetAeStable(Pl()), c.stable);
        int32_t value = 7;
        ASSERT_EQ(Vandrelcam_get_Option(h, VANDRELCAM_OPTION_AUTOEXP_STABLE, &value), S_OK);
        EXPECT_EQ(value, c.answer) << c.stable;
    }
}

using FactoryOption = test::DeviceOpsTest;

// Only 0 is accepted; 1 is refused before the pipeline is asked.
TEST_F(FactoryOption, LoadsTheFactoryPreset) {
    Model();
    test::UsbOpsCamera& camera = BuildUsb();
    EXPECT_EQ(camera.put_Option(VANDRELCAM_OPTION_FACTORY, 1), E_INVALIDARG);
    EXPECT_TRUE(camera.pipeline.applied.empty());
    camera.pipeline.applyResult = E_FAIL;
    EXPECT_EQ(camera.put_Option(VANDRELCAM_OPTION_FACTORY, 0), E_FAIL);
    // The factory preset is applied as index -1. The corrections are reset only after that
    // succeeds, so a failure leaves them as they were.
    EXPECT_EQ(camera.pipeline.applied, (std::vector<int32_t>{-1}));
    EXPECT_EQ(camera.pipeline.correctionResets, 0) << "a refused preset changes nothing";
    camera.pipeline.applyResult = S_OK;
    EXPECT_EQ(camera.put_Option(VANDRELCAM_OPTION_FACTORY, 0), S_OK);
    EXPECT_EQ(camera.pipeline.correctionResets, 1);
}

}  // namespace
}  // namespace vandrel
