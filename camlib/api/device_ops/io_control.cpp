// IoControl: the camera's input/output lines through its I/O controller.
// The camera object checks the line and, for writes, the value against the
// type table; the controller carries the command out; a successful write of
// a kept type is saved so that first open can restore it.
#include "api/camera/base_impl.h"
#include "base/log.h"
#include "settings/implcfg.h"
#include "settings/io_settings.h"

namespace vandrel {
namespace {

constexpr uint32_t kTriggerSourceType = 14;
constexpr int32_t kSoftwareTriggerSource = 5;
constexpr uint8_t kSoftwareTriggerMode = 1;

bool NeedsSequencer(uint32_t type) {
    return type >= 41 && type <= 46;
}

bool NeedsControllerCapability(uint32_t type) {
    return type >= 47 && type <= 54;
}

// Types whose value is a time bounded by the longest exposure.
bool IsExposureTimeType(uint32_t type) {
    return type == 16 || type == 36 || type == 38;
}

// Every table row of the type must hold the value (the table is the one
// first open restores from).
bool InTable(uint32_t type, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (const IoRestoreRow& row : kIoRestoreTable)
        if (row.command == type && (v < row.min || v > row.max)) return false;
    return true;
}

}  // namespace

HRESULT BaseImpl::IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) {
    const uint32_t lines = ModelInfo() ? ModelInfo()->ioctrol : 0;
    if (lines == 0 || !io_) return E_NOTIMPL;
    if (NeedsSequencer(type) && !(device_ && device_->HasSequencer())) return E_NOTIMPL;
    if (NeedsControllerCapability(type) && !io_->IoCapability()) return E_NOTIMPL;
    if (line >= lines) return E_INVALIDARG;
    if (IsLineIndependentIoCommand(type)) line = 0;

    if (type % 2 != 0) {
        if (!out) return E_POINTER;
        return io_->IoDispatch(line, type, value, out);
    }

    VLOG_DEBUG("%s: ioLineNumber = %u, nType = %u, outVal = %d", "IoControl", line, type, value);
    if (!InTable(type, value)) return E_INVALIDARG;
    if (IsExposureTimeType(type) && pipeline_ &&
        static_cast<uint32_t>(value) > pipeline_->ExposureRangeOf(resIndex_).max)
        return E_INVALIDARG;
    if (type == kTriggerSourceType) {
        const uint8_t mode = device_ ? device_->TriggerMode() : 0;
        if (mode == 0) return E_INVALIDARG;
        if (mode == kSoftwareTriggerMode && value != kSoftwareTriggerSource) return E_INVALIDARG;
    }
    const HRESULT hr = io_->IoDispatch(line, type, value, out);
    if (hr >= 0 && cfg_ && cfg_->hasTree())
        SaveIoSetting(*cfg_, line, type, static_cast<uint32_t>(value));
    return hr;
}

}  // namespace vandrel
