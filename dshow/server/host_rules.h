#pragma once
// The module's rules about the process that loaded it.
#include "win/win_types.h"

namespace vandrel::dshow {

// The host's executable, path removed, is "NIMax.exe" or
// "CameraValidator.exe" without regard to case: the proc-amp interface then
// reports neutral values instead of "not found". False for an empty path.
bool IsLenientHost(win::WideView hostPath);

}  // namespace vandrel::dshow
