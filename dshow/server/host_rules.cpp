/*
 * Recognises two host programs by file name alone.
 */
#include "dshow/server/host_rules.h"

#include "win/wide_case.h"

namespace vandrel::dshow {

bool IsLenientHost(win::WideView hostPath) {
    // Either slash ends the folder part; a path without one is compared whole.
    const size_t slash = hostPath.find_last_of(VWTEXT("\\/"));
    const win::WideView file = slash == win::WideView::npos ? hostPath : hostPath.substr(slash + 1);
    return win::EqualsNoCase(file, VWTEXT("NIMax.exe")) ||
           win::EqualsNoCase(file, VWTEXT("CameraValidator.exe"));
}

}  // namespace vandrel::dshow
