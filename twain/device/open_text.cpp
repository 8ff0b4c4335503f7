/*
 * Builds the open text by joining its parts: "abc" in RGB mode gives "@abc;registry=", and a null
 * identifier adds nothing.
 */
#include "twain/device/open_text.h"

namespace vandrel::twain {

win::WideString CameraOpenText(bool rgbWhiteBalance, const win::WCHAR* cameraId) {
    win::WideString text;
    if (rgbWhiteBalance) text += VWTEXT("@");
    if (cameraId) text += cameraId;
    text += VWTEXT(";registry=");
    return text;
}

}  // namespace vandrel::twain
