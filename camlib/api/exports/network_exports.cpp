// Exports of raw access to a network camera.
#include "api/exports/export_table.h"

using namespace vandrel;

extern "C" {

VANDRELCAM_API HRESULT DllGigeRead(HVandrelcam h, int kind, unsigned length, void* buffer) {
    if (!h) return kNullHandle;
    const auto letter = static_cast<int8_t>(kind);
    return VANDREL_REACH(DllGigeRead, HRESULT, h, camera.GigeRead(letter, length, buffer));
}

VANDRELCAM_API HRESULT DllGigeWrite(HVandrelcam h, int kind, unsigned length, const void* data) {
    const auto letter = static_cast<int8_t>(kind);
    VANDREL_TRACE(DllGigeWrite, static_cast<void*>(h), letter, length, data);
    if (!h) return kNullHandle;
    return VANDREL_REACH(DllGigeWrite, HRESULT, h, camera.GigeWrite(letter, length, data));
}

// The handle and the record are tested before the trace, which shows the
// record's first four words.
VANDRELCAM_API HRESULT DllGigeVendor(HVandrelcam h, const OrvixcamVendorCommand* pCommand,
                                     int value) {
    if (!h) return kNullHandle;
    if (!pCommand) return E_POINTER;
    VANDREL_TRACE(DllGigeVendor, static_cast<void*>(h), pCommand->word[0], pCommand->word[1],
                  pCommand->word[2], pCommand->word[3]);
    return VANDREL_REACH(DllGigeVendor, HRESULT, h, camera.GigeVendor(*pCommand, value));
}

}  // extern "C"
