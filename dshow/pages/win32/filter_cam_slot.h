#pragma once
// The filter's camera interface is laid out by the library's slot table,
// which holds operations the library's ICam declaration lacks (the field
// corrections among them), so from slot 106 on the two tables differ and a
// call through ICam would reach another operation. An operation past that
// point is called by its slot instead, the way COM's C binding calls an
// interface: the object first, then the arguments.
#include <windows.h>

#include <cstdint>

#include "api/camera/camera_interfaces.h"
#include "api/camera/icam_slots.h"

namespace vandrel::pages {

template <IcamSlot slot, typename... Args>
HRESULT CallFilterCamSlot(ICam* face, Args... args) {
    using Operation = HRESULT(STDMETHODCALLTYPE*)(void* self, Args...);
    void** table = *reinterpret_cast<void***>(face);
    auto operation = reinterpret_cast<Operation>(table[static_cast<uint16_t>(slot)]);
    return operation(face, args...);
}

// The camera's 64-bit model flags through the filter; 0 when it has none.
inline uint64_t FilterModelFlags(ICam* face) {
    uint64_t flags = 0;
    if (!face || CallFilterCamSlot<IcamSlot::k_get_ModelFlags>(face, &flags) < 0) return 0;
    return flags;
}

}  // namespace vandrel::pages
