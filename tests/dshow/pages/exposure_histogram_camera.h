/*
 * Stands in for a camera whose whole state sits in public fields, which a test sets up or inspects
 * directly. Each setter first passes a text line to Record, then stores its arguments unchecked
 * and returns S_OK, so calls shows what a page wrote and the next getter hands it back. Writing a
 * field directly leaves no line, which lets a test prepare state and still assert that calls is
 * empty. Callbacks are only stored together with their context and run when the test invokes them.
 * Nothing here locks, so calls from several threads at once would race on the fields and on calls.
 */
#pragma once
// A camera holding the exposure and level settings the exposure and
// histogram pages read and write, with failure switches for the getters, a
// record of the writes in order and the callbacks the pages register (the
// test calls them as the camera's threads would).
#include <map>
#include <string>
#include <vector>

#include "dshow/fakes/one_resolution_camera.h"
#include "dshow/fakes/stub_camera.h"

namespace vandrel::pages::test {

class ExposureHistogramCamera
    : public dshow::test::OneResolutionCamera<dshow::test::StubCamera, 640, 480> {
  public:
    // Answers with the resolution at index 0, so the size cannot drift from what the base class
    // reports for that index.
    HRESULT get_Size(uint32_t* width, uint32_t* height) override {
        return this->get_Resolution(0, width, height);
    }

    // ---- Exposure ----
    HRESULT get_ExpTimeRange(uint32_t* min, uint32_t* max, uint32_t* def) override {
        // Only a negative HRESULT counts as failure: S_FALSE in rangeResult would still fill the
        // range and return S_OK. On failure the three outputs stay untouched.
        if (rangeResult < 0) return rangeResult;
        *min = timeMin;
        *max = timeMax;
        *def = timeDefault;
        return S_OK;
    }
    // This getter has no failure switch. A camera without gain is modelled by gainMin >= gainMax,
    // which get_ExpoAGain refuses while the range itself stays readable.
    HRESULT get_ExpoAGainRange(uint16_t* min, uint16_t* max, uint16_t* def) override {
        *min = gainMin;
        *max = gainMax;
        *def = gainDefault;
        return S_OK;
    }
    HRESULT put_ExpoCallback(PVANDRELCAM_EXPOSURE_CALLBACK callback, void* context) override {
        // A null callback is recorded as "off", so a test can check that a page unregisters
        // itself.
        Record(callback ? "put_ExpoCallback on" : "put_ExpoCallback off");
        expoCallback = callback;
        expoContext = context;
        return S_OK;
    }
    HRESULT get_AutoExpoEnable(int32_t* mode) override {
        *mode = autoMode;
        return S_OK;
    }
    HRESULT put_AutoExpoEnable(int32_t mode) override {
        Record("put_AutoExpoEnable " + std::to_string(mode));
        autoMode = mode;
        return S_OK;
    }
    HRESULT get_AutoExpoTarget(uint16_t* value) override {
        *value = target;
        return S_OK;
    }
    HRESULT put_AutoExpoTarget(uint16_t value) override {
        Record("put_AutoExpoTarget " + std::to_string(value));
        target = value;
        return S_OK;
    }
    HRESULT get_ExpoTime(uint32_t* time) override {
        *time = expoTime;
        return S_OK;
    }
    HRESULT put_ExpoTime(uint32_t time) override {
        Record("put_ExpoTime " + std::to_string(time));
        expoTime = time;
        return S_OK;
    }
    // Reports the requested time, so requested and real exposure are equal in this fake.
    HRESULT get_RealExpoTime(uint32_t* time) override {
        *time = expoTime;
        return S_OK;
    }
    HRESULT get_ExpoAGain(uint16_t* value) override {
        // With the preset 100 to 500 the gain can be read; setting gainMax to 100 makes this
        // return E_NOTIMPL, although put_ExpoAGain still records and stores.
        if (gainMin >= gainMax) return E_NOTIMPL;
        *value = gain;
        return S_OK;
    }
    HRESULT put_ExpoAGain(uint16_t value) override {
        Record("put_ExpoAGain " + std::to_string(value));
        gain = value;
        return S_OK;
    }

    // ---- Histogram and colour/gray output ----
    HRESULT get_MonoMode() override { return monochrome ? S_OK : S_FALSE; }
    HRESULT get_Chrome(int32_t* mono) override {
        *mono = grayOutput;
        return S_OK;
    }
    HRESULT put_ChromeCallback(PVANDRELCAM_CHROME_CALLBACK callback, void* context) override {
        Record(callback ? "put_ChromeCallback on" : "put_ChromeCallback off");
        chromeCallback = callback;
        chromeContext = context;
        return S_OK;
    }
    // No histogram arrives by itself: the request is kept until the test calls histogramCallback
    // with histogramContext, and a second request replaces the first.
    HRESULT GetHistogram(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context) override {
        Record("GetHistogram");
        histogramCallback = callback;
        histogramContext = context;
        return S_OK;
    }
    HRESULT LevelRangeAuto() override {
        Record("LevelRangeAuto");
        // The results 8 and 240 differ from the initial 0 and 255, so a test can tell that the
        // call took effect.
        for (int i = 0; i < 4; ++i) {
            levelLow[i] = 8;
            levelHigh[i] = 240;
        }
        return S_OK;
    }

    HRESULT get_MaxAutoExpoTimeAGain(uint32_t* maxTime, uint16_t* maxGain) override {
        // failGetters acts on this getter, get_Option and get_LevelRange; the exposure getters
        // above ignore it.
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
        // An option that was never set reads as unsupported, and failGetters gives the same
        // E_NOTIMPL here rather than E_UNEXPECTED.
        if (failGetters || found == options.end()) return E_NOTIMPL;
        *value = found->second;
        return S_OK;
    }
    HRESULT put_Option(uint32_t id, int32_t value) override {
        Record("put_Option " + std::to_string(id) + " " + std::to_string(value));
        // Writing creates a missing entry, so an option that read E_NOTIMPL becomes readable after
        // its first write.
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
        // One call gives one line with all four entries in index order, such as "put_LevelRange
        // 0-255 0-255 0-255 0-255".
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

    // Compares whole lines, arguments included: "put_ExpoTime" alone does not match "put_ExpoTime
    // 10000".
    size_t Count(const std::string& line) const {
        size_t count = 0;
        for (const std::string& call : calls) count += call == line;
        return count;
    }

    HRESULT rangeResult = S_OK;
    uint32_t timeMin = 100, timeMax = 2000000, timeDefault = 10000;
    uint16_t gainMin = 100, gainMax = 500, gainDefault = 100;
    int32_t autoMode = 0;
    uint16_t target = 120;
    uint32_t expoTime = 10000;
    uint16_t gain = 100;
    PVANDRELCAM_EXPOSURE_CALLBACK expoCallback = nullptr;
    void* expoContext = nullptr;
    bool monochrome = false;
    int32_t grayOutput = 0;
    PVANDRELCAM_CHROME_CALLBACK chromeCallback = nullptr;
    void* chromeContext = nullptr;
    PVANDRELCAM_HISTOGRAM_CALLBACK histogramCallback = nullptr;
    void* histogramContext = nullptr;

    bool failGetters = false;
    uint32_t maxAutoTime = 350000;
    uint16_t maxAutoGain = 500;
    std::map<uint32_t, int32_t> options;
    uint16_t levelLow[4] = {0, 0, 0, 0};
    uint16_t levelHigh[4] = {255, 255, 255, 255};
    std::vector<std::string> calls;
};

}  // namespace vandrel::pages::test
