// Exports of the field corrections, the defect table and the analogue offset.
#include "api/exports/export_table.h"

using namespace vandrel;

namespace {

// Passes the handle to the trace as an untyped pointer without dereferencing it, so it may still
// be null here.
void* Handle(HVandrelcam h) {
    return static_cast<void*>(h);
}

// Returns the path pointer unchanged and still typed as characters, unlike a void* address.
// Nothing is copied, so the text stays the caller's.
const VandrelcamPathChar* Text(const VandrelcamPathChar* s) {
    return s;
}

}  // namespace

extern "C" {

VANDRELCAM_API HRESULT Vandrelcam_FfcOnce(HVandrelcam h) {
    VANDREL_TRACE(Vandrelcam_FfcOnce, Handle(h));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_FfcOnce, HRESULT, h, camera.FfcOnce());
}

// Forwards to Vandrelcam_FfcOnce, so the null check happens there and the trace line carries the
// FfcOnce name.
VANDRELCAM_API HRESULT Vandrelcam_FfcOnePush(HVandrelcam h) {
    return Vandrelcam_FfcOnce(h);
}

VANDRELCAM_API HRESULT Vandrelcam_DfcOnce(HVandrelcam h) {
    VANDREL_TRACE(Vandrelcam_DfcOnce, Handle(h));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_DfcOnce, HRESULT, h, camera.DfcOnce());
}

// Adds no check or trace of its own; Vandrelcam_DfcOnce supplies both.
VANDRELCAM_API HRESULT Vandrelcam_DfcOnePush(HVandrelcam h) {
    return Vandrelcam_DfcOnce(h);
}

VANDRELCAM_API HRESULT Vandrelcam_FpncOnce(HVandrelcam h) {
    VANDREL_TRACE(Vandrelcam_FpncOnce, Handle(h));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_FpncOnce, HRESULT, h, camera.FpncOnce());
}

// Import and export of the three correction files: the file path only (wide
// text in the Windows build).
#define VANDREL_CORRECTION_FILES(Kind)                                                     \
    VANDRELCAM_API HRESULT Vandrelcam_##Kind##Import(HVandrelcam h,                        \
                                                     const VandrelcamPathChar* filePath) { \
        VANDREL_TRACE(Vandrelcam_##Kind##Import, Handle(h), Text(filePath));               \
        if (!h) return kNullHandle;                                                        \
        return VANDREL_REACH(Vandrelcam_##Kind##Import, HRESULT, h,                        \
                             camera.Kind##Import(filePath));                               \
    }                                                                                      \
    VANDRELCAM_API HRESULT Vandrelcam_##Kind##Export(HVandrelcam h,                        \
                                                     const VandrelcamPathChar* filePath) { \
        if (!h) return kNullHandle;                                                        \
        return VANDREL_REACH(Vandrelcam_##Kind##Export, HRESULT, h,                        \
                             camera.Kind##Export(filePath));                               \
    }
// Kind is pasted into the export and the camera method alike: Ffc yields Vandrelcam_FfcImport and
// Vandrelcam_FfcExport, which call camera.FfcImport and camera.FfcExport. Of each pair only the
// import is traced, and a null path is left to the camera method.
VANDREL_CORRECTION_FILES(Ffc)
VANDREL_CORRECTION_FILES(Dfc)
VANDREL_CORRECTION_FILES(Fpnc)
#undef VANDREL_CORRECTION_FILES

VANDRELCAM_API HRESULT DllReadDefect(HVandrelcam h, unsigned length, void* buffer) {
    // The Dll exports in this file make no trace call, so the null check is their first step.
    if (!h) return kNullHandle;
    return VANDREL_REACH(DllReadDefect, HRESULT, h, camera.ReadDefect(length, buffer));
}

VANDRELCAM_API HRESULT DllWriteDefect(HVandrelcam h, unsigned length, const void* buffer) {
    // Length comes before buffer here, as in DllReadDefect; the two offset exports below take the
    // data pointer first.
    if (!h) return kNullHandle;
    return VANDREL_REACH(DllWriteDefect, HRESULT, h, camera.WriteDefect(length, buffer));
}

VANDRELCAM_API HRESULT DllResetDefect(HVandrelcam h) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(DllResetDefect, HRESULT, h, camera.ResetDefect());
}

VANDRELCAM_API HRESULT DllWrAdOffset(HVandrelcam h, const void* data, unsigned length) {
    if (!h) return kNullHandle;
    // The length is handed on as a single byte, so values from 0 to 255 arrive unchanged.
    const auto bytes = static_cast<uint8_t>(length);
    return VANDREL_REACH(DllWrAdOffset, HRESULT, h, camera.WrAdOffset(data, bytes));
}

VANDRELCAM_API HRESULT DllRdAdOffset(HVandrelcam h, void* data, unsigned length) {
    if (!h) return kNullHandle;
    // Same one-byte length as in DllWrAdOffset, here for the buffer the camera method is given to
    // fill.
    const auto bytes = static_cast<uint8_t>(length);
    return VANDREL_REACH(DllRdAdOffset, HRESULT, h, camera.RdAdOffset(data, bytes));
}

}  // extern "C"
