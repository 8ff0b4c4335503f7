#pragma once
// What the bit-depth and the two pixel-format panels share: the open camera
// when the panel is active for it, the localised lookup as their rules take
// it, and the model's flag word.
#if defined(_WIN32)
#include "twain/panels/format_panel_rules.h"
#include "twain/panels/panel_device.h"
#include "twain/win32/panels/panel_controls.h"

namespace vandrel::twain {

// The camera, when a camera is open, deeper than 8 bits, and its format
// panel kind is `ownKind`; else null.
inline ICam* ActiveFormatCamera(PanelDevice* device, int ownKind) {
    ICam* camera = device ? device->Camera() : nullptr;
    if (!camera) return nullptr;
    const bool active =
        FormatPanelActive(true, camera->get_MaxBitDepth(), device->FormatKind(), ownKind);
    return active ? camera : nullptr;
}

inline Translate PanelTranslation() {
    return [](const wchar_t* english) { return controls::Translated(english); };
}

inline uint64_t ModelFlags(ICam& camera) {
    const OrvixcamModelInfo* model = camera.query_Model();
    return model ? model->flag : 0;
}

}  // namespace vandrel::twain
#endif
