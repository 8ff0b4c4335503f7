// put_Option and get_Option: the order in which an id is tested, shared by
// every option, before the option's own row runs.
#include "api/options/option_rows.h"
#include "api/options/option_table.h"
#include "base/log.h"

namespace vandrel {
namespace {

constexpr uint32_t kFamilyMask = 0xFF000000u;
constexpr uint32_t kIndexMask = 0x00FFFFFFu;

// Used when a row exists but lacks the function asked for: E_NOTIMPL marks a reserved option,
// E_INVALIDARG the rest.
HRESULT AbsentAnswer(OptionAbsent absent) {
    return absent == OptionAbsent::kReserved ? E_NOTIMPL : E_INVALIDARG;
}

// The row an id names, with the family index split off.
const OptionRow* RowOf(uint32_t id, uint32_t& index) {
    index = 0;
    // Anything in the top byte makes it a family id: 0x12000003 becomes family 0x12000000 with
    // index 3. A plain id is looked up unchanged with index 0.
    if (id & kFamilyMask) {
        index = id & kIndexMask;
        id &= kFamilyMask;
    }
    return FindOptionRow(id);
}

}  // namespace

HRESULT BaseImpl::put_Option(uint32_t id, int32_t value) {
    OptionCall call{*this};
    if (HasModelFlag(MF_ACCESSORY)) return PutAccessoryOption(call, id, value);
    if (id == VANDRELCAM_OPTION_BLACKLEVEL_PRIVATE) return PutPrivateBlackLevel(call, value);
    const OptionRow* row = RowOf(id, call.index);
    if (!row) return E_INVALIDARG;
    call.id = row->id;
    if (!row->put) return AbsentAnswer(row->putAbsent);
    LogPutOption(*row, call.index, value);
    return row->put(call, value);
}

HRESULT BaseImpl::get_Option(uint32_t id, int32_t* value) {
    OptionCall call{*this};
    // Comes before the accessory test, so accessory models answer these two ids as well.
    if (id == VANDRELCAM_OPTION_DEVICE_VALUE || id == VANDRELCAM_OPTION_DEVICE_OPEN_RESULT)
        return GetDeviceAnswer(call, id, value);
    if (HasModelFlag(MF_ACCESSORY)) return GetAccessoryOption(call, id, value);
    if (id == VANDRELCAM_OPTION_BLACKLEVEL_PRIVATE) return GetPrivateBlackLevel(call, value);
    const OptionRow* row = RowOf(id, call.index);
    if (row) call.id = row->id;
    if (row && !row->get && row->getAbsent == OptionAbsent::kReserved) return E_NOTIMPL;
    // A gate that refuses speaks before the pointer test, so its code wins over E_POINTER even
    // when value is null.
    if (row && row->gate) {
        const HRESULT gate = row->gate(call);
        if (gate < 0) return gate;
    }
    if (!value) return E_POINTER;
    // An unknown id gets here too, so with a null pointer it answers E_POINTER and not
    // E_INVALIDARG.
    if (!row || !row->get) return E_INVALIDARG;
    return row->get(call, value);
}

}  // namespace vandrel
