#pragma once
// The text a chosen camera is opened with: "@" in front in RGB white-balance
// mode, and ";registry=" behind the identifier.
#include "win/win_types.h"

namespace vandrel::twain {

win::WideString CameraOpenText(bool rgbWhiteBalance, const win::WCHAR* cameraId);

}  // namespace vandrel::twain
