/*
 * Converts, checks or delays selected camera settings on their way to the camera. Vignetting
 * integers are scaled to the camera's doubles and back, while layout changes such as bit depth run
 * inside WithStreamsPaused. Region and resolution changes are compared with the current output
 * size when the preview pin is connected. Two text helpers narrow the model name and derive a
 * timestamp default from the host's path. Nothing is cached here: where a rule needs a current
 * value, it asks the camera.
 */
#include "dshow/filter/camera_rules.h"

#include <cmath>

#include "dshow/filter/camera_faces.h"

namespace vandrel::dshow {
namespace {

constexpr double kPi = 3.14159265358979323846;

// lround takes the nearest integer, halves away from zero. A plain cast would truncate, so
// 89.9999999 would read back as 89 instead of 90.
int32_t RoundToInt(double value) {
    return static_cast<int32_t>(std::lround(value));
}

// Pauses the pins around `change`; without an answer in time, no change.
template <typename Change>
HRESULT WithStreamsPaused(StreamPauser& pins, Change change) {
    if (!pins.PauseStreams()) return kStreamPauseTimeout;
    // The streams are resumed after a failed change too, and the caller gets the change's own
    // result.
    const HRESULT hr = change();
    pins.ResumeStreams();
    return hr;
}

}  // namespace

// 90 degrees is about 1.571 radians, and times 0.6 gives 0.942; VignetAmountFromCamera turns that
// back into 90.
double VignetAmountToCamera(int32_t degrees) {
    return degrees * kPi / 180.0 * 0.6;
}

int32_t VignetAmountFromCamera(double amount) {
    return RoundToInt(amount * 180.0 / (0.6 * kPi));
}

// 50 percent gives 0.5 * 0.25 = 0.125, and on the way back 0.125 * 400 = 50.
double VignetMidPointToCamera(int32_t percent) {
    return percent / 100.0 * 0.25;
}

int32_t VignetMidPointFromCamera(double midPoint) {
    return RoundToInt(midPoint * 100.0 * 4.0);
}

HRESULT PutVignetAmountInt(ICam* camera, int32_t degrees) {
    if (!camera) return E_UNEXPECTED;
    return camera->put_VignetAmount(VignetAmountToCamera(degrees));
}

HRESULT GetVignetAmountInt(ICam* camera, int32_t* degrees) {
    if (!camera) return E_UNEXPECTED;
    double amount = 0;
    const HRESULT hr = camera->get_VignetAmount(&amount);
    // A null `degrees` still reads the camera and returns its status; on failure the caller's
    // value stays as it was.
    if (hr >= 0 && degrees) *degrees = VignetAmountFromCamera(amount);
    return hr;
}

HRESULT PutVignetMidPointInt(ICam* camera, int32_t percent) {
    if (!camera) return E_UNEXPECTED;
    return camera->put_VignetMidPoint(VignetMidPointToCamera(percent));
}

HRESULT GetVignetMidPointInt(ICam* camera, int32_t* percent) {
    if (!camera) return E_UNEXPECTED;
    double midPoint = 0;
    const HRESULT hr = camera->get_VignetMidPoint(&midPoint);
    if (hr >= 0 && percent) *percent = VignetMidPointFromCamera(midPoint);
    return hr;
}

HRESULT PutBitDepth(ICam* camera, StreamPauser& pins, int32_t high) {
    if (!camera) return E_UNEXPECTED;
    if (camera->get_MaxBitDepth() <= 8) return S_OK;
    int32_t current = 0;
    const HRESULT hr = camera->get_BitDepth(&current);
    if (hr < 0) return hr;
    // Compared as zero or nonzero, so a current 1 and a requested 2 count as equal and the streams
    // are not interrupted.
    if ((current != 0) == (high != 0)) return S_OK;
    return WithStreamsPaused(pins, [&] { return camera->put_BitDepth(high); });
}

HRESULT PutOption(ICam* camera, StreamPauser& pins, uint32_t id, int32_t value) {
    if (!camera) return E_UNEXPECTED;
    if (id != VANDRELCAM_OPTION_PIXEL_FORMAT && id != VANDRELCAM_OPTION_BITDEPTH)
        return camera->put_Option(id, value);
    return WithStreamsPaused(pins, [&] { return camera->put_Option(id, value); });
}

HRESULT LoadPreset(ICam* camera, StreamPauser& pins, int32_t index) {
    IPreset* presets = CameraFace<IPreset>(camera, kIidIPreset);
    if (!presets) return E_UNEXPECTED;
    if (camera->get_MaxBitDepth() <= 8) return presets->LoadPreset(index);
    return WithStreamsPaused(pins, [&] { return presets->LoadPreset(index); });
}

HRESULT PutRoi(ICam* camera, bool previewConnected, uint32_t x, uint32_t y, uint32_t width,
               uint32_t height) {
    if (!camera) return E_UNEXPECTED;
    if (!previewConnected) return camera->put_Roi(x, y, width, height);
    uint32_t currentWidth = 0, currentHeight = 0;
    if (camera->get_Roi(nullptr, nullptr, &currentWidth, &currentHeight) < 0) return E_UNEXPECTED;
    // An origin of 0, 0 with width 0 means clearing the region; it becomes the full size so that
    // the test below can judge it. With a full size of 1920x1080 and a current region of 640x480,
    // the clear is refused.
    if (x == 0 && y == 0 && width == 0) {
        const HRESULT hr = camera->get_Size(&width, &height);
        if (hr < 0) return hr;
    }
    if (width != currentWidth || height != currentHeight) return E_UNEXPECTED;
    return camera->put_Roi(x, y, width, height);
}

HRESULT PutESize(ICam* camera, bool previewConnected, uint32_t index) {
    if (!camera) return E_UNEXPECTED;
    uint32_t current = 0;
    // Choosing the current index again skips the size test, which would otherwise refuse it
    // whenever a smaller region is set.
    if (previewConnected && !(camera->get_eSize(&current) >= 0 && current == index)) {
        uint32_t width = 0, height = 0, currentWidth = 0, currentHeight = 0;
        HRESULT hr = camera->get_Resolution(index, &width, &height);
        if (hr < 0) return hr;
        if (camera->get_Roi(nullptr, nullptr, &currentWidth, &currentHeight) < 0)
            return E_UNEXPECTED;
        if (width != currentWidth || height != currentHeight) return E_UNEXPECTED;
    }
    return camera->put_eSize(index);
}

HRESULT ModelNameNarrow(win::WideView name, char* out, NarrowConverter convert) {
    if (!out) return E_POINTER;
    if (name.empty()) return E_UNEXPECTED;
    // The longest prefix whose narrow form leaves room for the terminator.
    for (size_t chars = name.size(); chars > 0; --chars) {
        // Never between the two halves of a surrogate pair.
        if (chars < name.size() && name[chars - 1] >= 0xD800 && name[chars - 1] < 0xDC00) continue;
        // One byte is held back for the terminator. If each character takes one byte, a
        // 70-character name fails at 70 down to 64 and succeeds at 63, with the terminator in
        // out[63].
        const int bytes = convert(name.substr(0, chars), out, kModelNameBytes - 1);
        if (bytes >= 0) {
            out[bytes] = '\0';
            return S_OK;
        }
    }
    out[0] = '\0';
    return S_OK;
}

int32_t DefaultCameraTimestamp(win::WideView hostPath) {
    const size_t slash = hostPath.find_last_of(VWTEXT("\\/"));
    const win::WideView file = slash == win::WideView::npos ? hostPath : hostPath.substr(slash + 1);
    const win::WideView word = VWTEXT("Skarvel");
    // substr clips at the end of a shorter name, which then compares unequal and gives 1. The
    // comparison is case-sensitive.
    return file.substr(0, word.size()) == word ? 0 : 1;
}

}  // namespace vandrel::dshow
