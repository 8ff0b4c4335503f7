// The Windows tree's simulated sensors have no photograph (the PNG decoder is
// a Linux tree dependency): the scene is empty and only the exact patterns
// show.
#include "sim/usb/scene/scene_photo.h"

namespace vandrel::usbsim {

const ScenePhoto& DefaultScenePhoto() {
    static const ScenePhoto empty;
    return empty;
}

}  // namespace vandrel::usbsim
