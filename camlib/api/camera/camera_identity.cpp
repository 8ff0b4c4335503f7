// The camera's identity as the camera object reports it (model name, version
// texts) and its LED.
#include <algorithm>
#include <cstring>

#include "api/camera/base_impl.h"

namespace vandrel {
namespace {

// Size of the caller's buffer including the terminating zero, so at most 63 characters of a name
// fit.
constexpr size_t kModelNameField = 64;

}  // namespace

HRESULT BaseImpl::get_ModelName(char* name) {
    if (!name) return E_POINTER;
    // Either the model record or its name may be null, and strlen below needs a valid pointer.
    const char* model = ModelInfo() && ModelInfo()->name ? ModelInfo()->name : "";
    // A 70-character name is cut to 63 with the zero at index 63; a 10-character name ends at
    // index 10 and the bytes after it stay untouched.
    const size_t n = std::min(std::strlen(model), kModelNameField - 1);
    std::memcpy(name, model, n);
    name[n] = '\0';
    return S_OK;
}

HRESULT BaseImpl::get_FwVersion(char* text) {
    if (!text) return E_POINTER;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->GetFwVersion(text);
}

HRESULT BaseImpl::get_HwVersion(char* text) {
    if (!text) return E_POINTER;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->GetHwVersion(text);
}

// Only the low 8 bits of led and state are passed on, so 256 becomes 0; period keeps its 16 bits.
HRESULT BaseImpl::put_LEDState(uint16_t led, uint16_t state, uint16_t period) {
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->SetLedState(static_cast<uint8_t>(led), static_cast<uint8_t>(state), period);
}

}  // namespace vandrel
