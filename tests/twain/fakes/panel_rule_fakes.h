/*
 * Lets the panels' rules run without real windows or hardware. The rules write to the view and the
 * camera through their interfaces, and the tests then read the same maps through accessors or
 * public fields. A test sets up the camera, hands it to the device, runs a rule and compares what
 * was stored.
 */
#pragma once
// Fakes for the settings panels' rules: a control view that records what the
// rules show, a device with or without a camera, and a camera whose options
// and cooler live in maps and fields the tests set and read back.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dshow/fakes/stub_camera.h"
#include "twain/panels/control_view.h"
#include "twain/panels/panel_device.h"

namespace vandrel::twain::test {

struct ShownMessage {
    std::wstring text;
    MessageIcon icon;
};

// Each value has two readers. The interface's own getters fall back to false, an empty text or 0
// for a control that was never set, while the test's accessors return nullopt, so a test can tell
// "set to false" from "never touched".
class FakeControlView final : public ControlView {
  public:
    void Check(int id, bool checked) override { checked_[id] = checked; }
    bool IsChecked(int id) const override { return Get(checked_, id, false); }
    void Enable(int id, bool enable) override { enabled_[id] = enable; }
    void SetText(int id, const std::wstring& text) override { texts_[id] = text; }
    std::wstring Text(int id) const override { return Get(texts_, id, std::wstring()); }
    void SetRange(int id, int low, int high) override { ranges_[id] = {low, high}; }
    void SetPosition(int id, int position) override { positions_[id] = position; }
    int Position(int id) const override { return Get(positions_, id, 0); }
    void Focus(int id) override { focused = id; }
    // Only the interval is kept; no timer fires, so a test has to call the tick's handler itself.
    void StartTimer(int id, unsigned milliseconds) override { timers[id] = milliseconds; }
    // Returns the English text unchanged, so tests compare against the English strings.
    std::wstring Translate(const wchar_t* english) const override { return english; }
    void ShowMessage(const std::wstring& text, MessageIcon icon) override {
        messages.push_back({text, icon});
    }

    std::optional<bool> Checked(int id) const { return Find(checked_, id); }
    std::optional<bool> Enabled(int id) const { return Find(enabled_, id); }
    std::optional<std::wstring> Shown(int id) const { return Find(texts_, id); }
    std::optional<std::pair<int, int>> Range(int id) const { return Find(ranges_, id); }
    std::optional<int> At(int id) const { return Find(positions_, id); }

    // The last control given the focus, or empty if none was.
    std::optional<int> focused;
    std::map<int, unsigned> timers;
    std::vector<ShownMessage> messages;

  private:
    template <class Map, class V>
    static V Get(const Map& map, int id, V fallback) {
        const auto found = map.find(id);
        return found == map.end() ? fallback : found->second;
    }
    template <class Map>
    static std::optional<typename Map::mapped_type> Find(const Map& map, int id) {
        const auto found = map.find(id);
        if (found == map.end()) return std::nullopt;
        return found->second;
    }
    std::map<int, bool> checked_, enabled_;
    std::map<int, std::wstring> texts_;
    std::map<int, std::pair<int, int>> ranges_;
    std::map<int, int> positions_;
};

// Holds a borrowed pointer: the test keeps the camera alive, and null stands for a device without
// a camera.
class FakePanelDevice final : public PanelDevice {
  public:
    explicit FakePanelDevice(ICam* camera) : camera_(camera) {}
    bool HasCamera() const override { return camera_ != nullptr; }
    ICam* Camera() override { return camera_; }
    ICam* camera_;
};

// Options answer from `options` (E_NOTIMPL when absent); every put_Option
// lands in `options` and in `writes`, in order.
class OptionCamera : public dshow::test::StubCamera {
  public:
    HRESULT put_Option(uint32_t id, int32_t value) override {
        // Recorded before the refusal check, so a refused write still shows up in `writes` but
        // leaves `options` as it was.
        writes.emplace_back(id, value);
        if (refused.count(id)) return E_INVALIDARG;
        options[id] = value;
        return S_OK;
    }
    HRESULT get_Option(uint32_t id, int32_t* value) override {
        const auto found = options.find(id);
        if (found == options.end()) return E_NOTIMPL;
        // Reached only for an option that is present; an absent one answers E_NOTIMPL even for a
        // null pointer.
        if (!value) return E_POINTER;
        *value = found->second;
        return S_OK;
    }
    // Points at the member itself, so a test's later changes to `model` are seen through a pointer
    // fetched earlier.
    const OrvixcamModelInfo* query_Model() override { return &model; }

    std::map<uint32_t, int32_t> options;
    // Only the key counts: an id mapped to false is refused too.
    std::map<uint32_t, bool> refused;
    std::vector<std::pair<uint32_t, int32_t>> writes;
    OrvixcamModelInfo model{};
};

}  // namespace vandrel::twain::test
