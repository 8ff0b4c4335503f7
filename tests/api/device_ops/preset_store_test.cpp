// Presets of a camera with its real pipeline object: what a host saves
// through the preset interface loads back, is kept in the camera's settings
// in the camera's settings, and the factory option brings the model's defaults.
#include <vector>

#include "settings/stored_presets.h"
#include "tests/api/settings_ops/settings_ops_fixture.h"

namespace vandrel {
namespace {

using PresetStore = test::SettingsOpsTest;

IPreset& PresetsOf(BaseImpl& camera) {
    void* found = nullptr;
    EXPECT_EQ(camera.QueryInterface(kIidIPreset, &found), S_OK);
    return *static_cast<IPreset*>(found);
}

int32_t Contrast(HVandrelcam h) {
    int contrast = -999;
    EXPECT_EQ(Vandrelcam_get_Contrast(h, &contrast), S_OK);
    return contrast;
}

TEST_F(PresetStore, ASavedPresetLoadsBackAndIsKeptInTheSettings) {
    OpenWithStore();
    IPreset& presets = PresetsOf(Camera());
    ASSERT_EQ(Vandrelcam_put_Contrast(h, 40), S_OK);
    EXPECT_EQ(presets.SavePreset("bright"), S_OK);
    EXPECT_EQ(presets.SavePreset("bright"), -3);
    EXPECT_EQ(presets.get_PresetCount(), 1);
    char table[128];
    ASSERT_EQ(presets.get_PresetName(table), S_OK);
    EXPECT_STREQ(table, Camera().ModelInfo()->name) << "the table name is the model's";
    uint8_t record[kPresetRecordBytes];
    EXPECT_EQ(presets.get_Preset(0, record), S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(record), "bright");
    EXPECT_EQ(presets.get_Preset(1, record), E_INVALIDARG);

    ASSERT_EQ(Vandrelcam_put_Contrast(h, -40), S_OK);
    EXPECT_EQ(presets.LoadPreset(0), S_OK);
    EXPECT_EQ(Contrast(h), 40);
    EXPECT_EQ(presets.LoadPreset(1), -1);

    // The list is in the camera's settings, for the next save of the store.
    std::vector<PresetRecord> kept;
    LoadPresets(*Camera().Settings(), table, kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(kept[0].bytes), "bright");
}

TEST_F(PresetStore, TheFactoryOptionRestoresTheDefaults) {
    Open();
    ASSERT_EQ(Vandrelcam_put_Contrast(h, 60), S_OK);
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_FACTORY, 0), S_OK);
    EXPECT_EQ(Contrast(h), 0);
    EXPECT_EQ(Live().settings.aeThreshold, 5u);
    EXPECT_EQ(PresetsOf(Camera()).get_PresetCount(), 0) << "the factory preset is no list entry";
}

}  // namespace
}  // namespace vandrel
