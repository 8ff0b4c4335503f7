// The "Auto Exposure" dialog's values: reading, defaults, the order of the
// checks, the writes on OK and the remembered peak-mode percentage.
#include <gtest/gtest.h>

#include <cstring>

#include "dshow/pages/exposure_auto_options.h"
#include "exposure_histogram_camera.h"
#include "sim/win/fake_registry.h"

namespace vandrel::pages {
namespace {

// The place under the current user where the rules keep the percentage. The tests read and write
// it directly, so both names have to match those the rules use.
const winsim::WideString kKey = VWTEXT("Software\\Vandrel\\dshow");
const winsim::WideString kName = VWTEXT("AePercent");

// The journal is declared before the registry, which is constructed from it.
struct AutoOptionsTest : ::testing::Test {
    winsim::FakeJournal journal;
    winsim::FakeRegistry registry{journal};
    test::ExposureHistogramCamera camera;

    // Empty unless the value exists, is a DWORD and has exactly four bytes. The registry holds raw
    // bytes, so they are copied into the number and not read through a cast pointer.
    std::optional<win::DWORD> StoredPercent() const {
        const auto value = registry.Get(win::RegRoot::kCurrentUser, kKey, kName);
        if (!value || value->type != win::kRegDword || value->data.size() != 4) return {};
        win::DWORD number = 0;
        std::memcpy(&number, value->data.data(), 4);
        return number;
    }
};

// The camera keeps the time in microseconds and the dialog shows whole milliseconds, so 120500
// becomes 120 with the rest cut off. A percentage other than zero means that peak mode is on.
TEST_F(AutoOptionsTest, ReadsTheCameraAndShowsThePeakMode) {
    camera.maxAutoTime = 120500;
    camera.maxAutoGain = 800;
    camera.options = {{VANDRELCAM_OPTION_AUTOEXP_POLICY, 3},
                      {VANDRELCAM_OPTION_AUTOEXP_THRESHOLD, 9},
                      {VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT, 40}};
    AutoExpoFields fields = ReadAutoExpoFields(camera, registry, true);
    EXPECT_EQ(fields.timeMs, 120u);
    EXPECT_EQ(fields.gain, 800u);
    EXPECT_EQ(fields.policy, 3);
    EXPECT_EQ(fields.threshold, 9u);
    EXPECT_TRUE(fields.peakEnabled);
    EXPECT_EQ(fields.percent, 40u);

    // Without a gain row the list shows "Exposure Only".
    EXPECT_EQ(ReadAutoExpoFields(camera, registry, false).policy, 0);

    // Failing getters: the presets.
    camera.failGetters = true;
    fields = ReadAutoExpoFields(camera, registry, true);
    EXPECT_EQ(fields.timeMs, 350u);
    EXPECT_EQ(fields.gain, 500u);
    EXPECT_EQ(fields.policy, 1);
    EXPECT_EQ(fields.threshold, 5u);
    EXPECT_TRUE(fields.peakEnabled);  // the preset percent 10
    EXPECT_EQ(fields.percent, 10u);
}

// The camera stores 0 while peak mode is off, which loses the percentage, so the field is filled
// from the registry. The stored number is limited to 1 to 99: 0 becomes 1 and 150 becomes 99. A
// missing value, a wrong type or a wrong size gives the preset 10. The bytes are lowest first, so
// {33, 0, 0, 0} is 33.
TEST_F(AutoOptionsTest, PeakModeOffShowsTheRememberedPercent) {
    camera.options = {{VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT, 0}};
    const struct {
        const char* what;
        bool store;
        win::DWORD type;
        std::vector<win::BYTE> data;
        unsigned shown;
    } cases[] = {
        {"never stored", false, 0, {}, 10},
        {"stored", true, win::kRegDword, {33, 0, 0, 0}, 33},
        {"zero", true, win::kRegDword, {0, 0, 0, 0}, 1},
        {"above 99", true, win::kRegDword, {150, 0, 0, 0}, 99},
        {"short value", true, win::kRegDword, {33, 0}, 10},
        {"other type", true, win::kRegBinary, {33, 0, 0, 0}, 10},
    };
    for (const auto& c : cases) {
        // A new registry for each case, so that no stored value carries over to the next.
        winsim::FakeRegistry fresh(journal);
        if (c.store) fresh.Put(win::RegRoot::kCurrentUser, kKey, kName, c.type, c.data);
        const AutoExpoFields fields = ReadAutoExpoFields(camera, fresh, true);
        EXPECT_FALSE(fields.peakEnabled) << c.what;
        EXPECT_EQ(fields.percent, c.shown) << c.what;
    }
}

// The values stand in the order time, gain, threshold, percent, peak mode, policy. Without a gain
// row the reset leaves the gain at 900 and the policy at 0, since the dialog does not offer them.
TEST_F(AutoOptionsTest, DefaultsChangeOnlyTheFieldsOfTheModel) {
    AutoExpoFields fields{1000, 900, 12, 50, true, 3};
    ResetAutoExpoFields(fields, true);
    EXPECT_EQ(fields.timeMs, 350u);
    EXPECT_EQ(fields.gain, 500u);
    EXPECT_EQ(fields.threshold, 5u);
    EXPECT_EQ(fields.percent, 10u);
    EXPECT_FALSE(fields.peakEnabled);
    EXPECT_EQ(fields.policy, 1);

    fields = AutoExpoFields{1000, 900, 12, 50, true, 0};
    ResetAutoExpoFields(fields, false);
    EXPECT_EQ(fields.gain, 900u);
    EXPECT_EQ(fields.policy, 0);
    EXPECT_TRUE(camera.calls.empty());  // nothing written before OK
}

// The checks run in the order time, gain, threshold, percent and stop at the first failure: with
// 5001, 99, 1 and 0 all four are wrong, and the time is reported. An empty field is invalid. The
// percentage is checked even while peak mode is off, but the gain only when its row is shown.
TEST_F(AutoOptionsTest, ChecksFieldsInTheDialogsOrder) {
    const AutoExpoFields good{350, 500, 5, 10, false, 1};
    const struct {
        const char* what;
        AutoExpoFields fields;
        bool gainShown;
        AutoExpoField first;
    } cases[] = {
        {"all good", good, true, AutoExpoField::none},
        {"time low", {9, 500, 5, 10, false, 1}, true, AutoExpoField::time},
        {"time high first", {5001, 99, 1, 0, false, 1}, true, AutoExpoField::time},
        {"time empty", {std::nullopt, 500, 5, 10, false, 1}, true, AutoExpoField::time},
        {"gain before threshold", {10, 5001, 16, 10, false, 1}, true, AutoExpoField::gain},
        {"gain ignored without row", {10, 1, 5, 10, false, 0}, false, AutoExpoField::none},
        {"threshold", {5000, 100, 1, 10, false, 1}, true, AutoExpoField::threshold},
        {"threshold high", {10, 100, 16, 10, false, 1}, true, AutoExpoField::threshold},
        {"percent zero", {10, 100, 2, 0, true, 1}, true, AutoExpoField::percent},
        {"percent empty", {10, 100, 15, std::nullopt, false, 1}, true, AutoExpoField::percent},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstInvalidField(c.fields, c.gainShown), c.first) << c.what;
}

// 200 ms is written as 200000 microseconds, in one call with the gain. With peak mode off the
// camera gets 0 while the registry gets the typed 25, which is how the dialog can offer it again
// later.
TEST_F(AutoOptionsTest, OkWritesTheCameraAndRemembersThePercent) {
    WriteAutoExpoFields(camera, registry, AutoExpoFields{200, 800, 7, 25, false, 2}, true);
    EXPECT_EQ(camera.calls,
              (std::vector<std::string>{
                  "put_MaxAutoExpoTimeAGain 200000 800", "put_Option 16 2", "put_Option 41 7",
                  "put_Option 74 0",  // "Disable": peak mode off
              }));
    EXPECT_EQ(StoredPercent(), 25u);

    camera.calls.clear();
    // Without a gain row the time call still needs a gain, so the preset 500 is sent and the
    // field's 1 is ignored. The policy is not written at all.
    WriteAutoExpoFields(camera, registry, AutoExpoFields{10, 1, 15, 60, true, 0}, false);
    EXPECT_EQ(camera.calls, (std::vector<std::string>{
                                "put_MaxAutoExpoTimeAGain 10000 500",  // no gain row
                                "put_Option 41 15",
                                "put_Option 74 60",
                            }));
    EXPECT_EQ(StoredPercent(), 60u);
}

// The list without a gain row has only its first item. The sizes are asserted first because the
// checks after them index into the lists.
TEST_F(AutoOptionsTest, PolicyItemsAndRangeLabels) {
    ASSERT_EQ(PolicyItems(false).size(), 1u);
    EXPECT_STREQ(PolicyItems(false)[0].text, L"Exposure Only");
    const auto items = PolicyItems(true);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_STREQ(items[1].text, L"Exposure Preferred");
    EXPECT_STREQ(items[1].note, L"Default");
    EXPECT_STREQ(items[3].text, L"Gain Preferred");
    EXPECT_EQ(items[3].note, nullptr);
    EXPECT_EQ(FieldRangeText(L"Range", L"Default", kAutoExpoTimeLimits, L"ms"),
              L"(Range:[10, 5000], Default:350ms)");
    // The translated words are inserted as plain text: a "%n" inside one comes out unchanged and
    // is not taken as a format field.
    EXPECT_EQ(FieldRangeText(L"R%n", L"D", kAutoExpoThresholdLimits, L""), L"(R%n:[2, 15], D:5)");
}

}  // namespace
}  // namespace vandrel::pages
