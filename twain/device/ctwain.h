#pragma once
// CTWAIN: the camera device as the data source's protocol core sees it. The
// camera device proper implements it; tests put a fake in its place.
#include <cstdint>

#include "twain/device/window_types.h"

namespace vandrel::twain {

// What a transfer asks the device to copy: `rows` rows of `columns` pixels at
// `bitsPerPixel`, `imageBytes` in all (rows padded to 4 bytes, bottom-up as in
// a DIB), into `destination`, which holds `capacity` bytes.
struct ImageRequest {
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint32_t imageBytes = 0;
    uint32_t bitsPerPixel = 24;
    void* destination = nullptr;
    uint32_t capacity = 0;
    uint32_t destinationBitsPerPixel = 24;
};

struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

class CTWAIN {
  public:
    // The source destroys its device at MSG_CLOSEDS on the application's
    // thread, and also when the library is freed, under the loader lock:
    // there a device must end its camera without waiting on other threads
    // beyond a bound.
    virtual ~CTWAIN() = default;
    // The size of the image a transfer delivers; 0 x 0 without a camera.
    virtual ImageSize GetImageSize() = 0;
    // Ends the user interface (full screen, the preview's window procedure)
    // and, with `closeCamera`, the camera too.
    virtual void EndUserInterface(bool closeCamera) = 0;
    virtual void CloseCamera() = 0;
    // Copies one image as `request` says; false when it cannot (no camera, no
    // image, too small a destination).
    virtual bool CopyImage(const ImageRequest& request) = 0;
    // The main dialog's messages that the source does not route itself.
    virtual intptr_t OnDialogMessage(const WindowMessage& message) = 0;
    // Leaves full screen: true when it was in full screen.
    virtual bool ExitFullScreen() = 0;
};

}  // namespace vandrel::twain
