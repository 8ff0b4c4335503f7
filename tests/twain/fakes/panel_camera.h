#pragma once
// A camera for the settings panels' rules: options are present or absent
// with a value or a failing read, the other settings the panels read are
// fields with their results, and every setter call is recorded in order.
#include <map>
#include <string>
#include <vector>

#include "tests/dshow/fakes/stub_camera.h"

namespace vandrel::twain::testing {

class PanelCamera : public dshow::test::StubCamera {
  public:
    struct Option {
        int32_t value = 0;
        HRESULT read = S_OK;  // the result of a read with a value pointer
    };

    // An option never set answers E_NOTIMPL, as a camera without it does; a
    // probe without a value pointer answers S_OK for one it has.
    HRESULT get_Option(uint32_t id, int32_t* value) override {
        const auto found = options.find(id);
        if (found == options.end()) return E_NOTIMPL;
        if (!value) return S_OK;
        if (found->second.read >= 0) *value = found->second.value;
        return found->second.read;
    }
    HRESULT put_Option(uint32_t id, int32_t value) override {
        return Record("put_Option", id, value);
    }
    HRESULT get_MonoMode() override { return mono ? 0 : 1; }
    const OrvixcamModelInfo* query_Model() override { return &model; }

    HRESULT get_Negative(int32_t* on) override { return Read(negative, on); }
    HRESULT put_Negative(int32_t on) override { return Record("put_Negative", on); }
    HRESULT get_HZ(int32_t* mode) override { return Read(hz, mode); }
    HRESULT put_HZ(int32_t mode) override { return Record("put_HZ", mode); }
    HRESULT get_Chrome(int32_t* mono) override { return Read(chrome, mono); }
    HRESULT put_Chrome(int32_t mono) override { return Record("put_Chrome", mono); }
    HRESULT get_Mode(int32_t* skip) override { return Read(skipMode, skip); }
    HRESULT put_Mode(int32_t skip) override { return Record("put_Mode", skip); }
    HRESULT get_VFlip(int32_t* on) override { return Read(vflip, on); }
    HRESULT get_HFlip(int32_t* on) override { return Read(hflip, on); }
    HRESULT get_MaxSpeed() override {
        Record("get_MaxSpeed");
        return maxSpeed;
    }
    HRESULT get_Speed(uint16_t* value) override {
        Record("get_Speed");
        if (speed.read >= 0) *value = static_cast<uint16_t>(speed.value);
        return speed.read;
    }

    void SetFlag(int bit) { model.flag |= uint64_t{1} << bit; }

    std::map<uint32_t, Option> options;
    bool mono = false;
    OrvixcamModelInfo model{};
    Option negative, hz, chrome, skipMode, vflip, hflip, speed;
    HRESULT maxSpeed = 3;
    std::vector<std::string> calls;

  private:
    static HRESULT Read(const Option& option, int32_t* out) {
        if (option.read >= 0) *out = option.value;
        return option.read;
    }
    template <typename... Args>
    HRESULT Record(const char* name, Args... args) {
        std::string line = name;
        const long long values[] = {0, static_cast<long long>(args)...};
        for (size_t i = 1; i < sizeof values / sizeof values[0]; ++i)
            line += " " + std::to_string(values[i]);
        calls.push_back(line);
        return S_OK;
    }
};

}  // namespace vandrel::twain::testing
