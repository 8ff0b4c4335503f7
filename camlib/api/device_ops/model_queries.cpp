// Answers from the model's row of the model table and from the device's
// list of pixel formats. A network camera's description has no table row:
// its answers are those of a row without the values.
#include <algorithm>
#include <cstring>
#include <vector>

#include "api/camera/base_impl.h"
#include "api/models/model_table.h"

namespace vandrel {
namespace {

// The frame rate a row without one is taken to have.
constexpr HRESULT kNominalFrameRate = 25;

const ModelEntry* EntryOf(const BaseImpl& camera) {
    return Models().EntryOf(camera.ModelInfo());
}

}  // namespace

HRESULT BaseImpl::get_ModelFlags(uint64_t* flags) {
    if (!flags) return E_POINTER;
    *flags = CameraFlags();
    return S_OK;
}

const char* BaseImpl::get_ModelExtra() {
    const ModelEntry* entry = EntryOf(*this);
    return entry ? entry->designation : nullptr;
}

bool BaseImpl::get_ModelLimit() {
    const ModelEntry* entry = EntryOf(*this);
    return entry && entry->gainMin < entry->gainMax;
}

HRESULT BaseImpl::get_DefaultWBGain(uint32_t gains[3]) {
    if (!gains) return E_POINTER;
    const ModelEntry* entry = EntryOf(*this);
    if (!entry) return E_NOTIMPL;
    std::copy(entry->wbGains, entry->wbGains + 3, gains);
    return S_OK;
}

HRESULT BaseImpl::get_DefaultColorMatrix(double matrix[9]) {
    if (!matrix) return E_POINTER;
    const ModelEntry* entry = EntryOf(*this);
    if (!entry) return E_NOTIMPL;
    std::copy(entry->colorMatrix, entry->colorMatrix + 9, matrix);
    return S_OK;
}

HRESULT BaseImpl::get_MaxFrameRate(uint32_t index) {
    const OrvixcamModelInfo* model = ModelInfo();
    const ModelEntry* entry = EntryOf(*this);
    if (!model || !entry || !entry->resolutions) return kNominalFrameRate;
    if (index >= model->preview) index = 0;
    const int32_t rate = entry->resolutions[index].frameRate;
    return rate > 0 ? rate : kNominalFrameRate;
}

HRESULT BaseImpl::get_MaxFrameRate() {
    return get_MaxFrameRate(resIndex_);
}

HRESULT BaseImpl::get_PixelSize(uint32_t index, float* width, float* height) {
    const OrvixcamModelInfo* model = ModelInfo();
    if (!model || index >= model->preview) return E_INVALIDARG;
    if (!width && !height) return E_POINTER;
    int32_t binning = 1, divisor = 1;
    const HRESULT ratio = get_ResolutionRatio(index, &binning, &divisor);
    if (ratio < 0) return ratio;
    if (divisor == 0) divisor = 1;
    const float scale = static_cast<float>(binning) / static_cast<float>(divisor);
    if (width) *width = model->xpixsz * scale;
    if (height) *height = model->ypixsz * scale;
    return S_OK;
}

HRESULT BaseImpl::get_DeviceTableByte(int32_t index, int32_t* out) {
    const std::vector<uint8_t> codes =
        pipeline_ ? pipeline_->DevicePixelFormats() : std::vector<uint8_t>{};
    if (codes.empty()) return E_NOTIMPL;
    if (!out) return E_POINTER;
    if (index == -1) {
        *out = static_cast<int32_t>(codes.size());
        return S_OK;
    }
    if (index < 0 || static_cast<size_t>(index) >= codes.size()) return E_INVALIDARG;
    *out = codes[static_cast<size_t>(index)];
    return S_OK;
}

// No pipeline adapter of this library describes its motor: all zero.
HRESULT BaseImpl::get_FocusMotor(OrvixcamFocusMotor* motor) {
    if (!HasModelFlag(MF_FOCUSMOTOR)) return E_NOTIMPL;
    if (!motor) return E_POINTER;
    std::memset(motor, 0, sizeof *motor);
    return S_OK;
}

}  // namespace vandrel
