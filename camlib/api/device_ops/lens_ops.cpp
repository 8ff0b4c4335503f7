// The lens and autofocus commands of an autofocus camera: values stored in
// its lens controller for the controller's thread, records copied out of
// it, and the focus window sent to the camera's lens registers. Without a
// controller every command answers 0x80004001.
#include "api/camera/base_impl.h"
#include "base/log.h"
#include "control/lens/lens_codes.h"

namespace vandrel {
namespace {

constexpr uint32_t kLastAfMode = 4;
constexpr uint32_t kSmallestFocusWindow = 8;

}  // namespace

HRESULT BaseImpl::get_LensInfo(OrvixcamLensInfo* info) {
    if (!lens_) return E_NOTIMPL;
    if (!info) return E_POINTER;
    lens_->GetInfo(*info);
    return S_OK;
}

HRESULT BaseImpl::get_AFState(OrvixcamAFState* state) {
    if (!lens_) return E_NOTIMPL;
    if (!state) return E_POINTER;
    lens_->GetState(*state);
    return S_OK;
}

HRESULT BaseImpl::put_AFMode(uint32_t mode) {
    if (!lens_) return E_NOTIMPL;
    if (mode > kLastAfMode) return E_INVALIDARG;
    lens_->SetMode(mode);
    return S_OK;
}

HRESULT BaseImpl::put_AFAperture(uint8_t aperture) {
    if (!lens_) return E_NOTIMPL;
    lens_->SetAperture(aperture);
    return S_OK;
}

HRESULT BaseImpl::put_AFFMPos(int32_t position) {
    if (!lens_) return E_NOTIMPL;
    lens_->SetFocusPosition(position);
    return S_OK;
}

// x, y and width all 0 choose the automatic window (the height is not
// looked at). Otherwise the window lies in the current resolution and is at
// least 8 pixels each way.
HRESULT BaseImpl::put_AFRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    if (!lens_) return E_NOTIMPL;
    if (x == 0 && y == 0 && width == 0) {
        lens_->SetAutomaticWindow();
        return S_OK;
    }
    const OrvixcamModelInfo* model = ModelInfo();
    if (!model || resIndex_ >= 16) return E_UNEXPECTED;
    const uint64_t w = model->res[resIndex_].width, h = model->res[resIndex_].height;
    if (width < kSmallestFocusWindow || height < kSmallestFocusWindow) return E_INVALIDARG;
    if (x >= w || y >= h || width > w || height > h || uint64_t{x} + width > w ||
        uint64_t{y} + height > h)
        return E_INVALIDARG;
    lens_->SetFocusWindow(x, y, width, height);
    const struct {
        uint16_t reg;
        uint32_t value;
    } commands[] = {{lens::kWindowOn, 1},
                    {lens::kWindowX, x / 4},
                    {lens::kWindowY, y},
                    {lens::kWindowWidth, width / 4},
                    {lens::kWindowHeight, height}};
    for (const auto& c : commands) {
        const HRESULT hr = AfWrite(c.reg, static_cast<uint16_t>(c.value));
        if (hr < 0)
            VLOG_ERROR("%s: 0x%04hx, hr = 0x%08x", "put_AFRoi", c.reg, static_cast<unsigned>(hr));
    }
    return S_OK;
}

// Only an accessory's model class has the adapter's commands.
HRESULT BaseImpl::AAF(int32_t action, int32_t outValue, void* inValue) {
    if (!HasModelFlag(MF_AAF)) return E_NOTIMPL;
    auto* adapter = dynamic_cast<IAAF*>(this);
    return adapter ? adapter->AafCommand(action, outValue, inValue) : E_NOTIMPL;
}

}  // namespace vandrel
