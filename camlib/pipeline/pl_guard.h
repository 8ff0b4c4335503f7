#pragma once
// The library's rule at the pipeline's entry points: an exception thrown
// inside (a table or buffer that cannot be allocated) is logged and becomes
// E_FAIL; none leaves the library.
#include <exception>

#include "base/log.h"
#include "vandrelcam.h"

namespace vandrel {

template <typename Body>
HRESULT PlGuarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        VLOG_ERROR("ex = %s", e.what());
    } catch (...) {
        VLOG_ERROR("ex = %s", "unknown");
    }
    return E_FAIL;
}

}  // namespace vandrel
