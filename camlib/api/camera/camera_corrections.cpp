// The camera object's field corrections, defect table and analogue offset:
// the checks of the camera, then the pipeline object's or the device's part.
#include "api/camera/base_impl.h"
#include "base/log.h"
#include "control/analogue_offset.h"

namespace vandrel {
namespace {

// A capture is refused unless the camera is started, and refused again when it has no pipeline
// object; both cases give E_UNEXPECTED, so the code alone does not tell them apart.
HRESULT Once(BaseImpl& camera, FieldKind kind) {
    if (!camera.Started()) return E_UNEXPECTED;
    PipelineOwner* pipeline = camera.Pipeline();
    return pipeline ? pipeline->CorrectionOnce(kind) : E_UNEXPECTED;
}

// Unlike Once, an import does not ask for a started camera, only for a pipeline object. Narrow and
// wide paths both convert to FilePath at the call, so one helper serves both overloads.
HRESULT Import(BaseImpl& camera, FieldKind kind, const FilePath& path) {
    PipelineOwner* pipeline = camera.Pipeline();
    return pipeline ? pipeline->CorrectionImport(kind, path) : E_UNEXPECTED;
}

// The wide forms name the import in the log with the path, as the Windows
// build's entries do.
HRESULT ImportWide(BaseImpl& camera, FieldKind kind, const char* name, const WidePathChar* path) {
    // A null path is logged as "(null)" because WidePathUtf8 must not be asked to convert it; the
    // null itself still goes on to Import.
    VLOG_DEBUG("%s: %s", name, path ? WidePathUtf8(path).c_str() : "(null)");
    return Import(camera, kind, path);
}

// Both path forms of the exports come straight here, so unlike the wide imports they leave no log
// entry at this level.
HRESULT Export(BaseImpl& camera, FieldKind kind, const FilePath& path) {
    PipelineOwner* pipeline = camera.Pipeline();
    return pipeline ? pipeline->CorrectionExport(kind, path) : E_UNEXPECTED;
}

// The status report of a correction option; the pointer is tested first.
HRESULT GetStatusOption(BaseImpl& camera, uint32_t option, int32_t* status) {
    if (!status) return E_POINTER;
    return camera.get_Option(option, status);
}

}  // namespace

HRESULT BaseImpl::FfcOnce() {
    return Once(*this, FieldKind::kFlat);
}
HRESULT BaseImpl::DfcOnce() {
    return Once(*this, FieldKind::kDark);
}
HRESULT BaseImpl::FpncOnce() {
    return Once(*this, FieldKind::kPattern);
}

HRESULT BaseImpl::FfcImport(const char* path) {
    return Import(*this, FieldKind::kFlat, path);
}
HRESULT BaseImpl::FfcExport(const char* path) {
    return Export(*this, FieldKind::kFlat, path);
}
HRESULT BaseImpl::DfcImport(const char* path) {
    return Import(*this, FieldKind::kDark, path);
}
HRESULT BaseImpl::DfcExport(const char* path) {
    return Export(*this, FieldKind::kDark, path);
}
HRESULT BaseImpl::FpncImport(const char* path) {
    return Import(*this, FieldKind::kPattern, path);
}
HRESULT BaseImpl::FpncExport(const char* path) {
    return Export(*this, FieldKind::kPattern, path);
}

HRESULT BaseImpl::FfcImport(const WidePathChar* path) {
    return ImportWide(*this, FieldKind::kFlat, "FfcImport", path);
}
HRESULT BaseImpl::FfcExport(const WidePathChar* path) {
    return Export(*this, FieldKind::kFlat, path);
}
HRESULT BaseImpl::DfcImport(const WidePathChar* path) {
    return ImportWide(*this, FieldKind::kDark, "DfcImport", path);
}
HRESULT BaseImpl::DfcExport(const WidePathChar* path) {
    return Export(*this, FieldKind::kDark, path);
}
HRESULT BaseImpl::FpncImport(const WidePathChar* path) {
    return ImportWide(*this, FieldKind::kPattern, "FpncImport", path);
}
HRESULT BaseImpl::FpncExport(const WidePathChar* path) {
    return Export(*this, FieldKind::kPattern, path);
}

HRESULT BaseImpl::get_Ffc(int32_t* status) {
    return GetStatusOption(*this, VANDRELCAM_OPTION_FFC, status);
}
HRESULT BaseImpl::put_Ffc(int32_t status) {
    return put_Option(VANDRELCAM_OPTION_FFC, status);
}
HRESULT BaseImpl::get_Dfc(int32_t* status) {
    return GetStatusOption(*this, VANDRELCAM_OPTION_DFC, status);
}
HRESULT BaseImpl::put_Dfc(int32_t status) {
    return put_Option(VANDRELCAM_OPTION_DFC, status);
}
HRESULT BaseImpl::get_Fpnc(int32_t* status) {
    return GetStatusOption(*this, VANDRELCAM_OPTION_FPNC, status);
}
HRESULT BaseImpl::put_Fpnc(int32_t status) {
    return put_Option(VANDRELCAM_OPTION_FPNC, status);
}

// The cast keeps the bit pattern, so negative and high-bit values survive: -1 (clear) reaches the
// pipeline as 0xFFFFFFFF, and 0xFF000000 held in the signed value arrives as 0xFF000000 again.
HRESULT BaseImpl::PutCorrectionStatus(FieldKind kind, int32_t value) {
    return pipeline_ ? pipeline_->CorrectionStatus(kind, static_cast<uint32_t>(value))
                     : E_UNEXPECTED;
}

// The result is a status word, not an HRESULT, so a camera without a pipeline reports 0 instead of
// an error code.
int32_t BaseImpl::GetCorrectionStatus(FieldKind kind) {
    return pipeline_ ? pipeline_->CorrectionReport(kind) : 0;
}

// The device pointer is tested before EnsureOpen, so a camera without a device fails with no
// attempt to open. Only negative results stop the read; a positive code such as 1 counts as
// success.
HRESULT BaseImpl::ReadDefect(uint32_t length, void* buffer) {
    if (!device_) return E_UNEXPECTED;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->ReadDefect(length, static_cast<uint8_t*>(buffer));
}

HRESULT BaseImpl::WriteDefect(uint32_t length, const void* buffer) {
    if (!device_) return E_UNEXPECTED;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->WriteDefect(length, static_cast<const uint8_t*>(buffer));
}

// The table is reset in one of two places. A device that has its own defect table does it alone,
// with no EnsureOpen and no restart here; otherwise the pipeline object reloads its table, and
// only that path needs pipeline_.
HRESULT BaseImpl::ResetDefect() {
    VLOG_DEBUG("%s", "ResetDefect");
    if (device_ && device_->HasHwDefect()) return device_->ResetDefect();
    if (!pipeline_) return E_UNEXPECTED;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    // The reload is handed over as a callable, so RestartInPlace decides when it runs. The lambda
    // captures only this, so pipeline_ is read at that moment and must still be set.
    return RestartInPlace([this] { return pipeline_->ReloadDefectTable(); });
}

// GWrAdOffset takes the device by reference, so the null test has to come before the dereference.
// The 8-bit length limits a block to 255 bytes.
HRESULT BaseImpl::WrAdOffset(const void* data, uint8_t length) {
    if (!device_) return E_UNEXPECTED;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return GWrAdOffset(*device_, data, length);
}

HRESULT BaseImpl::RdAdOffset(void* data, uint8_t length) {
    if (!device_) return E_UNEXPECTED;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return GRdAdOffset(*device_, data, length);
}

// Without a pipeline object the answer is E_NOTIMPL, where the correction calls above give
// E_UNEXPECTED.
HRESULT BaseImpl::GetProductionDate(char* out) {
    if (!out) return E_POINTER;
    return pipeline_ ? pipeline_->ProductionDate(out) : E_NOTIMPL;
}

}  // namespace vandrel
