// The camera panel's rules: the camera list compared byte for byte and the
// choice kept across re-plugging, the device-change timers on a fake clock,
// the zoom display and the typed zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "twain/camera_panel/camera_list.h"
#include "twain/camera_panel/device_change_timers.h"
#include "twain/camera_panel/zoom_text.h"

namespace vandrel::twain {
namespace {

// The record starts zeroed because SameCameras compares every byte, so leftovers behind a short
// name would make equal cameras differ. The copies leave out the terminator, which the zeroed
// fields already supply, so both texts must be shorter than their fields.
OrvixcamDeviceV2 Camera(const char* name, const char* id) {
    OrvixcamDeviceV2 camera{};
    std::copy(name, name + std::char_traits<char>::length(name), camera.displayname);
    std::copy(id, id + std::char_traits<char>::length(id), camera.id);
    return camera;
}

// Fills the records in the order given and counts them as it goes, so the caller must not pass
// more cameras than records can hold.
CameraList List(std::initializer_list<OrvixcamDeviceV2> cameras) {
    CameraList list;
    for (const OrvixcamDeviceV2& c : cameras) list.records[list.count++] = c;
    return list;
}

TEST(CameraList, ComparesRecordsByteForByte) {
    const auto a = Camera("A", "id-a"), b = Camera("B", "id-b");
    EXPECT_TRUE(SameCameras(List({a, b}), List({a, b})));
    // Order counts: the same two cameras swapped are a different list.
    EXPECT_FALSE(SameCameras(List({a, b}), List({b, a})));
    EXPECT_FALSE(SameCameras(List({a}), List({a, b})));
    // One changed byte of the display name is enough, even though the identifier stays the same.
    auto renamed = a;
    renamed.displayname[0] = 'Z';
    EXPECT_FALSE(SameCameras(List({a}), List({renamed})));
    EXPECT_TRUE(SameCameras(List({}), List({})));
}

TEST(CameraList, KeepsTheChosenCameraAcrossReplugging) {
    const auto first = Camera("First", "id-1"), second = Camera("Second", "id-2");
    // No camera yet: the first entry opens.
    EXPECT_EQ(SelectionAfterEnumeration(List({first, second}), nullptr), 0u);
    // Entry 0 is also the answer for an empty list, so ChoiceOpensCamera has to check the index
    // against the count, as the next line expects.
    EXPECT_EQ(SelectionAfterEnumeration(List({}), nullptr), 0u);
    EXPECT_FALSE(ChoiceOpensCamera(List({}), 0, nullptr)) << "an empty list opens nothing";
    // The user chose the second one; the first is re-plugged: the second stays.
    EXPECT_EQ(SelectionAfterEnumeration(List({second, first}), &second), 0u);
    // Entry 0 is now the second camera, which is the open one, so choosing it must not open it
    // again.
    EXPECT_FALSE(ChoiceOpensCamera(List({second, first}), 0, &second)) << "already open";
    // The second is pulled out: no selection; back under its identifier: chosen again.
    EXPECT_EQ(SelectionAfterEnumeration(List({first}), &second), std::nullopt);
    EXPECT_EQ(SelectionAfterEnumeration(List({first, second}), &second), 1u);
    EXPECT_TRUE(ChoiceOpensCamera(List({first, second}), 1, nullptr)) << "it closed when pulled";
    // -1 stands for no selection, and 1 is one past the end of a list of one; neither may reach a
    // record.
    EXPECT_FALSE(ChoiceOpensCamera(List({first}), -1, nullptr));
    EXPECT_FALSE(ChoiceOpensCamera(List({first}), 1, nullptr));
    const auto longer = Camera("Third", "id-10");
    // "id-1" is a prefix of "id-10", so a comparison that stopped at the shorter text would return
    // 0 here instead of 1.
    EXPECT_EQ(FindCamera(List({longer, first}), first.id), 1u) << "whole identifiers compared";
}

// Window timers on a clock the test moves.
class FakeTimers final : public PanelTimers {
  public:
    // Starting a running timer overwrites its due time, so a restart postpones the tick instead of
    // adding a second one.
    void StartTimer(uint32_t id, uint32_t ms) override {
        due[id] = now + ms;
        ++starts[id];
    }
    void StopTimer(uint32_t id) override { due.erase(id); }
    // Moves the clock to `t`, ticking every timer that came due, in time order.
    std::vector<TimerOutcome> AdvanceTo(uint64_t t, DeviceChangeTimers& rule) {
        std::vector<TimerOutcome> outcomes;
        for (;;) {
            // The search is repeated on each pass because OnTimer may start or stop timers. On
            // equal due times the lower id wins, since the map is ordered by id and min_element
            // returns the first minimum.
            auto next = std::min_element(due.begin(), due.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; });
            // A timer due exactly at `t` still ticks: one due at 20 fires in AdvanceTo(20) but not
            // in AdvanceTo(19).
            if (next == due.end() || next->second > t) break;
            // The clock stands at the due time during the tick, so a timer started from OnTimer
            // counts from there and not from `t`.
            now = next->second;
            // Noted before OnTimer runs, because stopping the timer erases the entry that `next`
            // points to.
            fired.push_back({next->first, now});
            // The entry is not removed here, as a window timer keeps ticking until it is stopped.
            // The rule has to stop or restart the timer in OnTimer, or this loop would pick the
            // same entry forever.
            outcomes.push_back(rule.OnTimer(next->first));
        }
        now = t;
        return outcomes;
    }
    uint64_t now = 0;
    std::map<uint32_t, uint64_t> due;
    std::map<uint32_t, int> starts;
    std::vector<std::pair<uint32_t, uint64_t>> fired;
};

TEST(CameraPanelTimers, FirstEnumerationAndDebouncedRereads) {
    FakeTimers timers;
    DeviceChangeTimers rule(timers);
    rule.OnPanelCreated();
    EXPECT_EQ(timers.AdvanceTo(19, rule), std::vector<TimerOutcome>{});
    EXPECT_EQ(timers.AdvanceTo(20, rule),
              std::vector<TimerOutcome>{TimerOutcome::kFirstEnumeration});

    timers.fired.clear();
    // From 1000 the three timers come due at 1500, 3000 and 5000, that is after 500, 2000 and 4000
    // ms.
    timers.now = 1000;
    rule.OnDeviceChange(0x8000);  // arrival
    timers.AdvanceTo(1300, rule);
    // A restart at 1300 would move timer 1 to 1800; the 1500 expected below shows that it kept its
    // time.
    rule.OnDeviceChange(0x8004);  // removal while all three run: none restarts
    rule.OnDeviceChange(0x0018);  // not a change that counts
    const auto outcomes = timers.AdvanceTo(6000, rule);
    EXPECT_EQ(outcomes, std::vector<TimerOutcome>(3, TimerOutcome::kRefreshPanels));
    EXPECT_EQ(timers.fired,
              (std::vector<std::pair<uint32_t, uint64_t>>{{1, 1500}, {2, 3000}, {3, 5000}}));
    EXPECT_TRUE(timers.due.empty()) << "each fires once per start";

    // After the first re-read, a node change restarts only the idle timer 1.
    timers.fired.clear();
    timers.now = 10000;
    rule.OnDeviceChange(0x0007);
    timers.AdvanceTo(10600, rule);
    // Timer 1 has fired at 10500, so this notice starts it again for 11100, while timers 2 and 3
    // are still pending and keep 12000 and 14000.
    rule.OnDeviceChange(0x0007);
    timers.AdvanceTo(20000, rule);
    EXPECT_EQ(timers.fired, (std::vector<std::pair<uint32_t, uint64_t>>{
                                {1, 10500}, {1, 11100}, {2, 12000}, {3, 14000}}));
    EXPECT_EQ(rule.OnTimer(9), TimerOutcome::kNothing);
}

TEST(CameraPanelZoom, ShowsTheListEntryOrTheRatio) {
    // Either an entry is given and the text is empty, or there is no entry and the text carries
    // the percentage. 33/100 is an entry, while 1/3 and 333/1000 are not and both print 33.3%.
    struct Row {
        Zoom zoom;
        std::optional<int> entry;
        const char* text;
    } rows[] = {
        {{100, 100}, 6, ""},
        {{1, 10}, 0, ""},
        {{500, 1000}, 3, ""},
        {{1, 3}, std::nullopt, "33.3%"},
        {{1000, 100}, std::nullopt, "1000%"},
        {{333, 1000}, std::nullopt, "33.3%"},
        {{33, 100}, 2, ""},
    };
    for (const Row& row : rows) {
        const ZoomDisplay display = DisplayZoom(row.zoom);
        EXPECT_EQ(display.entry, row.entry) << row.zoom.numerator << "/" << row.zoom.denominator;
        EXPECT_EQ(display.text, row.text) << row.zoom.numerator << "/" << row.zoom.denominator;
    }
}

TEST(CameraPanelZoom, TypedZoomTakesANumberWithAPercent) {
    // The result counts tenths of a percent over 1000, so "50" gives 500/1000 and "+12.34" keeps
    // only 123. "0.01" is less than one tenth and is refused just like "0"; "1e999" is too large
    // for a double.
    struct Row {
        const char* typed;
        std::optional<Zoom> zoom;
    } rows[] = {
        {"50%", Zoom{500, 1000}},    {"50 %", Zoom{500, 1000}}, {"  50\t%  ", Zoom{500, 1000}},
        {"50", Zoom{500, 1000}},     {"33.3", Zoom{333, 1000}}, {"1.5e2%", Zoom{1500, 1000}},
        {"+12.34", Zoom{123, 1000}}, {"abc", std::nullopt},     {"50%%", std::nullopt},
        {"50 x", std::nullopt},      {"%", std::nullopt},       {"0", std::nullopt},
        {"-20%", std::nullopt},      {"0.01", std::nullopt},    {".5", Zoom{5, 1000}},
        {"1e999", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(ParseTypedZoom(row.typed), row.zoom) << row.typed;
}

}  // namespace
}  // namespace vandrel::twain
