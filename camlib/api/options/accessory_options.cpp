// Options of the accessory models (filter wheel, autofocus adapter, light
// device): only SLOT, POSITION and the accessory signature exist there.
#include <cstring>

#include "api/options/option_rows.h"
#include "base/log.h"

namespace vandrel {
namespace {

// The first two bytes of an accessory's memory.
constexpr char kAccessorySignature[2] = {'X', 'W'};

}  // namespace

// The filter-wheel interface comes with the accessory drivers; until then
// the wheel answers as a model without one.
HRESULT PutAccessoryOption(OptionCall&, uint32_t id, int32_t value) {
    if (id == VANDRELCAM_OPTION_SLOT) {
        VLOG_DEBUG("%s: SLOT = %d", "putAccessoryOption", value);
        return E_NOTIMPL;
    }
    if (id == VANDRELCAM_OPTION_POSITION) {
        VLOG_DEBUG("%s: POSITION = %d", "putAccessoryOption", value);
        return E_NOTIMPL;
    }
    return E_NOTIMPL;
}

// The signature is read, never written: the bytes at address 0 may hold the
// start of a stored name block, which a write would destroy.
HRESULT GetAccessoryOption(OptionCall& call, uint32_t id, int32_t* value) {
    if (!value) return E_POINTER;
    if (id != VANDRELCAM_OPTION_ACCESSORY_SIGNATURE) return E_NOTIMPL;
    const PlBase* pl = call.Pl();
    Cam* device = pl && pl->Device() ? pl->Device() : call.Device();
    if (!device) return E_NOTIMPL;
    char bytes[2] = {};
    if (device->ReadEEPROM(0, bytes, sizeof bytes) != static_cast<HRESULT>(sizeof bytes))
        return E_NOTIMPL;
    return std::memcmp(bytes, kAccessorySignature, sizeof bytes) == 0 ? S_OK : E_NOTIMPL;
}

}  // namespace vandrel
