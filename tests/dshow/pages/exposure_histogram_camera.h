#pragma once
// A camera holding the exposure and level settings the exposure and
// histogram pages read and write, with failure switches for the getters and
// a record of the writes in order.
#include <map>
#include <string>
#include <vector>

#include "fakes/stub_camera.h"

namespace vandrel::pages::test {

class PageCamera : public dshow::test::StubCamera {
  public:
    HRESULT get_MaxAutoExpoTimeAGain(uint32_t* maxTime, uint16_t* maxGain) override {
        if (failGetters) return E_UNEXPECTED;
        *maxTime = maxAutoTime;
        *maxGain = maxAutoGain;
        return S_OK;
    }
    HRESULT put_MaxAutoExpoTimeAGain(uint32_t maxTime, uint16_t maxGain) override {
        Record("put_MaxAutoExpoTimeAGain " + std::to_string(maxTime) + " " +
               std::to_string(maxGain));
        maxAutoTime = maxTime;
        maxAutoGain = maxGain;
        return S_OK;
    }
    HRESULT get_Option(uint32_t id, int32_t* value) override {
        const auto found = options.find(id);
        if (failGetters || found == options.end()) return E_NOTIMPL;
        *value = found->second;
        return S_OK;
    }
    HRESULT put_Option(uint32_t id, int32_t value) override {
        Record("put_Option " + std::to_string(id) + " " + std::to_string(value));
        options[id] = value;
        return S_OK;
    }
    HRESULT get_LevelRange(uint16_t low[4], uint16_t high[4]) override {
        if (failGetters) return E_UNEXPECTED;
        for (int i = 0; i < 4; ++i) {
            low[i] = levelLow[i];
            high[i] = levelHigh[i];
        }
        return S_OK;
    }
    HRESULT put_LevelRange(const uint16_t low[4], const uint16_t high[4]) override {
        std::string line = "put_LevelRange";
        for (int i = 0; i < 4; ++i) {
            levelLow[i] = low[i];
            levelHigh[i] = high[i];
            line += " " + std::to_string(low[i]) + "-" + std::to_string(high[i]);
        }
        Record(line);
        return S_OK;
    }

    void Record(const std::string& line) { calls.push_back(line); }

    bool failGetters = false;
    uint32_t maxAutoTime = 350000;
    uint16_t maxAutoGain = 500;
    std::map<uint32_t, int32_t> options;
    uint16_t levelLow[4] = {0, 0, 0, 0};
    uint16_t levelHigh[4] = {255, 255, 255, 255};
    std::vector<std::string> calls;
};

}  // namespace vandrel::pages::test
