/*
 * Answers the source's device calls from the shared knobs and notes them in the shared log, so a
 * test can steer the device and read what happened after it is gone.
 */
#include "fakes/fake_device.h"

#include "twain/device/test_pattern.h"
#include "twain/xfer/image_geometry.h"

namespace vandrel::twain::testing {

void FakeDevice::EndUserInterface(bool closeCamera) {
    log_->calls.push_back(closeCamera ? "EndUserInterface(1)" : "EndUserInterface(0)");
}

bool FakeDevice::CopyImage(const ImageRequest& request) {
    // Counted before anything can fail, so refused copies are included.
    ++log_->copies;
    // Runs before the size is read, so a callback that changes the size affects this very copy.
    if (knobs_->duringCopy) knobs_->duringCopy();
    const ImageGeometry image = GeometryOf(knobs_->size);
    if (knobs_->failCopy || !request.destination || image.bytes == 0 ||
        request.capacity < image.bytes || request.rows != image.height ||
        request.columns != image.width)
        return false;
    FillTestPattern(static_cast<uint8_t*>(request.destination), image.width, image.height,
                    image.stride);
    return true;
}

intptr_t FakeDevice::OnDialogMessage(const WindowMessage& message) {
    log_->dialogMessages.push_back(message);
    return knobs_->dialogResult;
}

// Clears the flag and returns its former value, so a second call returns false.
bool FakeDevice::ExitFullScreen() {
    log_->calls.push_back("ExitFullScreen");
    const bool was = knobs_->fullScreen;
    knobs_->fullScreen = false;
    return was;
}

}  // namespace vandrel::twain::testing
