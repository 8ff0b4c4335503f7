/*
 * Answers a camera's calls from public fields, so a test sets a field and the next call shows it.
 * resolutions is the shared table: eSize and eStillSize index it, frameRates runs parallel to it,
 * and roi overrides its size when set. Several getters first look at a result field and, when that
 * is negative, return it without touching their outputs. The main setters go through Record, which
 * appends one text line to calls; the vignetting setters and Close leave no line there. Indexes
 * must stay within resolutions before a size is read.
 */
#pragma once
// A scripted camera for the filter's rules: the settings they read are
// fields, the results of the calls they make are fields, and the calls that
// change something are recorded in order.
#include <string>
#include <utility>
#include <vector>

#include "stub_camera.h"

namespace vandrel::dshow::test {

struct Size {
    uint32_t width;
    uint32_t height;
};

class FakeCamera : public StubCamera {
  public:
    // Each cast picks the base subobject of that interface, whose address may differ from the
    // object's own, so the void pointer must come from the static_cast. Clearing hasStillImage or
    // hasPreset makes the camera deny that interface.
    HRESULT QueryInterface(const Iid& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == kIidIStillImage && hasStillImage) *out = static_cast<IStillImage*>(this);
        if (iid == kIidIPreset && hasPreset) *out = static_cast<IPreset*>(this);
        if (iid == kIidIInternal) *out = static_cast<IInternal*>(this);
        return *out ? S_OK : E_NOINTERFACE;
    }

    // ---- Sizes ----
    HRESULT get_ResolutionNumber() override { return static_cast<HRESULT>(resolutions.size()); }
    HRESULT get_Resolution(uint32_t index, uint32_t* width, uint32_t* height) override {
        if (index >= resolutions.size()) return E_INVALIDARG;
        if (width) *width = resolutions[index].width;
        if (height) *height = resolutions[index].height;
        return S_OK;
    }
    HRESULT get_eSize(uint32_t* index) override {
        if (eSizeResult < 0) return eSizeResult;
        *index = eSize;
        return S_OK;
    }
    HRESULT put_eSize(uint32_t index) override {
        Record("put_eSize", index);
        eSize = index;
        // A region belongs to the size it was set for. After SetRoi(8, 8, {320, 240}),
        // put_eSize(1) makes get_Roi answer 0, 0, 640, 480.
        roi.reset();
        return S_OK;
    }
    HRESULT get_Size(uint32_t* width, uint32_t* height) override {
        if (sizeResult < 0) return sizeResult;
        *width = resolutions[eSize].width;
        *height = resolutions[eSize].height;
        return S_OK;
    }
    HRESULT get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) override {
        if (roiResult < 0) return roiResult;
        // Without a region the whole current frame is reported, at the zero origin that Roi starts
        // with.
        const Size size = roi.has ? roi.size : resolutions[eSize];
        if (x) *x = roi.x;
        if (y) *y = roi.y;
        if (width) *width = size.width;
        if (height) *height = size.height;
        return S_OK;
    }
    HRESULT put_Roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override {
        // Only the call is recorded; roi keeps its value, and a test changes it with SetRoi.
        Record("put_Roi", x, y, width, height);
        return S_OK;
    }
    // ---- Stills ----
    HRESULT get_StillResolutionNumber() override { return static_cast<HRESULT>(stills); }
    HRESULT get_StillResolution(uint32_t index, uint32_t* width, uint32_t* height) override {
        // Still sizes are the first entries of resolutions: stills = 2 offers 1280x960 and
        // 640x480, and index 2 is refused.
        if (index >= stills) return E_INVALIDARG;
        return get_Resolution(index, width, height);
    }
    HRESULT get_eStillSize(uint32_t* index) override {
        *index = eStillSize;
        return S_OK;
    }
    HRESULT put_eStillSize(uint32_t index) override {
        Record("put_eStillSize", index);
        eStillSize = index;
        return S_OK;
    }
    HRESULT get_StillSize(uint32_t* width, uint32_t* height) override {
        return get_Resolution(eStillSize, width, height);
    }
    // ---- Frame rates ----
    HRESULT get_MaxFrameRate(uint32_t index) override {
        // The rate travels in the HRESULT itself, and 0 stands for an index past the table.
        return index < frameRates.size() ? frameRates[index] : 0;
    }
    HRESULT get_MaxFrameRate() override { return get_MaxFrameRate(eSize); }

    // ---- Bit depth, presets, options, model ----
    HRESULT get_MaxBitDepth() override { return maxBitDepth; }
    HRESULT get_BitDepth(int32_t* high) override {
        if (bitDepthResult < 0) return bitDepthResult;
        *high = bitDepth;
        return S_OK;
    }
    HRESULT put_BitDepth(int32_t high) override {
        Record("put_BitDepth", high);
        // The call is recorded even when it is scripted to fail, but the depth then stays as it
        // was.
        if (putBitDepthResult >= 0) bitDepth = high;
        return putBitDepthResult;
    }
    HRESULT LoadPreset(int32_t index) override {
        Record("LoadPreset", index);
        return S_OK;
    }
    HRESULT get_Option(uint32_t id, int32_t* value) override {
        // The first entry with the id wins, so a later duplicate is never reached.
        for (const auto& option : options)
            if (option.first == id) {
                if (value) *value = option.second;
                return S_OK;
            }
        return E_NOTIMPL;
    }
    // Both answers count as success, so a caller must compare the value and not just its sign.
    HRESULT get_MonoMode() override { return mono ? 0 : 1; }
    HRESULT get_Mode(int32_t* skip) override {
        if (modeResult == S_OK && skip) *skip = 0;
        return modeResult;
    }
    HRESULT get_Fan(uint16_t*) override { return fanResult; }
    HRESULT get_TEC(int32_t*) override { return tecResult; }
    const OrvixcamModelInfo* query_Model() override { return &model; }
    HRESULT get_DeviceTableByte(int32_t index, int32_t* out) override {
        if (deviceFormats.empty()) return E_NOTIMPL;
        // Index -1 asks for the count. With deviceFormats {3, 7}, -1 gives 2, 0 gives 3, 1 gives
        // 7, and 2 is refused.
        if (index == -1) {
            *out = static_cast<int32_t>(deviceFormats.size());
            return S_OK;
        }
        if (index < 0 || static_cast<size_t>(index) >= deviceFormats.size()) return E_INVALIDARG;
        *out = deviceFormats[static_cast<size_t>(index)];
        return S_OK;
    }

    // ---- Vignetting ----
    HRESULT put_VignetAmount(double amount) override {
        vignetAmount = amount;
        return S_OK;
    }
    HRESULT get_VignetAmount(double* amount) override {
        *amount = vignetAmount;
        return S_OK;
    }
    HRESULT put_VignetMidPoint(double midPoint) override {
        vignetMidPoint = midPoint;
        return S_OK;
    }
    HRESULT get_VignetMidPoint(double* midPoint) override {
        *midPoint = vignetMidPoint;
        return S_OK;
    }

    void Close() override { ++closes; }

    template <typename... Args>
    void Record(const char* name, Args... args) {
        std::string line = name;
        // Widening to long long keeps large uint32_t values positive beside signed ones.
        // put_Roi(0, 0, 640, 480) becomes "put_Roi 0 0 640 480".
        const long long values[] = {static_cast<long long>(args)...};
        for (long long value : values) line += " " + std::to_string(value);
        calls.push_back(line);
    }
    void SetRoi(uint32_t x, uint32_t y, Size size) { roi = {true, x, y, size}; }

    struct Roi {
        bool has = false;
        uint32_t x = 0, y = 0;
        Size size{0, 0};
        void reset() { *this = Roi{}; }
    };

    std::vector<Size> resolutions{{1280, 960}, {640, 480}, {320, 240}};
    std::vector<HRESULT> frameRates{15, 30, 60};
    uint32_t eSize = 0, eStillSize = 0, stills = 0;
    HRESULT eSizeResult = S_OK, sizeResult = S_OK, roiResult = S_OK;
    Roi roi;
    bool hasStillImage = true, hasPreset = true, mono = false;
    HRESULT maxBitDepth = 12, bitDepthResult = S_OK, putBitDepthResult = S_OK;
    int32_t bitDepth = 0;
    std::vector<std::pair<uint32_t, int32_t>> options;
    HRESULT modeResult = S_OK, fanResult = E_NOTIMPL, tecResult = E_NOTIMPL;
    OrvixcamModelInfo model{};
    std::vector<int32_t> deviceFormats;
    double vignetAmount = 0, vignetMidPoint = 0;
    int closes = 0;
    std::vector<std::string> calls;
};

}  // namespace vandrel::dshow::test
