#pragma once
// What the camera device does with a camera event: the panel code it sends,
// or the loss of the camera with the text it shows.
#include <cstdint>
#include <optional>

namespace vandrel::twain {

struct CameraEventReaction {
    std::optional<int> panelCode;  // sent to every visible panel
    bool newImage = false;         // a preview frame to paint
    bool cameraLost = false;       // close the camera and tell the user
    const char* lostText = nullptr;
};

CameraEventReaction ReactionToCameraEvent(uint32_t event);

}  // namespace vandrel::twain
