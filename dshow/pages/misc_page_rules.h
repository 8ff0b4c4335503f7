#pragma once
// The miscellaneous pages: anti-flicker, flips, colour or gray output,
// bin or skip sampling, tone mapping, contrast and gamma of monochrome
// cameras, bit depth or pixel format, and low noise. Nine dialogs differ
// only in the groups they hold; one behaviour serves them all.
#include <cstdint>

#include "api/camera/camera_interfaces.h"
#include "dshow/pages/page_view.h"

namespace vandrel::pages {

namespace misc_ids {
inline constexpr int kAc50 = 1046, kAc60 = 1047, kDc = 1045;
inline constexpr int kHorizontal = 1222, kVertical = 1223;
inline constexpr int kColour = 1007, kGray = 1008;
inline constexpr int kBin = 1320, kSkip = 1321;
inline constexpr int kLogarithmic = 1024, kPolynomial = 1025, kCurveOff = 1026;
inline constexpr int kContrast = 1075, kContrastLabel = 1072;
inline constexpr int kGamma = 1074, kGammaLabel = 1071;
inline constexpr int kContrastGammaDefaults = 1023;
inline constexpr int kEightBits = 1003, kDeep = 1002, kHdr = 1009;
inline constexpr int kLowNoise = 1472;
inline constexpr int kHighFullwell = 1469;
}  // namespace misc_ids

enum class DepthGroup : uint8_t { kNone, kBitDepth, kPixelFormat };

struct MiscVariant {
    const char* className;
    int dialogId;
    bool hasChrome;
    bool hasSampling;
    bool hasContrastGamma;
    bool hasToneMapping;
    DepthGroup depth;
};

// The nine variants; null for another dialog id.
const MiscVariant* MiscVariantOf(int dialogId);

// What the page learns of the open camera at connection.
struct MiscCameraFacts {
    int kind = 0;  // MiscPageKind: 0 none, 1 bit depth, 2 or 3 pixel format
    uint64_t flags = 0;
    int32_t firstDeviceFormat = 0;  // the device's own first format, 0 unknown
};

// Read from the library's camera behind the filter.
MiscCameraFacts ReadMiscCameraFacts(ICam& camera);

class MiscPageRules {
  public:
    MiscPageRules(ICam& camera, PageView& view, const MiscVariant& variant,
                  const MiscCameraFacts& facts);

    // Activation after the translation: ranges, captions, hidden controls,
    // then Refresh.
    void SetUp();
    // Every group re-read from the camera.
    void Refresh();
    // Clicks; a check box is read back from the view. Unknown ids do nothing.
    void OnCommand(int control);
    void OnSlider(int slider, int position);

  private:
    void RefreshDepth();
    void OnDepthCommand(int control);
    void PutContrast(int contrast);
    void PutGamma(int gamma);

    ICam& camera_;
    PageView& view_;
    const MiscVariant& variant_;
    const MiscCameraFacts facts_;
};

}  // namespace vandrel::pages
