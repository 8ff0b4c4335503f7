/*
 * Restarts a camera in software: its device node is disabled and enabled again, then the camera is
 * opened, reset and closed. ReplugById resolves an identifier to exactly one node and hands it to
 * Replug, which runs the steps in order with pauses between them. A failed step ends the sequence
 * with its error, except that enabling gets a second attempt and the outcome of the reset itself
 * is only logged.
 */
#include "win/device_replug.h"

#include <vector>

#include "base/log.h"
#include "win/camera_id_forms.h"
#include "win/device_nodes.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

// The node enabled again: a failure is retried once, after the pause the
// disable had.
ConfigResult EnableAgain(ConfigManager& manager, Clock& clock, DevInst node) {
    ConfigResult result = manager.Enable(node, 0);
    VLOG_DEBUG("%s: enable = %u", "replug", static_cast<unsigned>(result));
    if (result == kCmSuccess) return result;
    VLOG_ERROR("%s: enable failed, cr = %u, retry", "replug", static_cast<unsigned>(result));
    // Replug has already disabled the node, so giving up at the first failure would leave the
    // camera unusable; the second attempt follows a pause.
    clock.Sleep(kReplugDisabledMs);
    result = manager.Enable(node, 0);
    VLOG_DEBUG("%s: enable = %u", "replug", static_cast<unsigned>(result));
    if (result != kCmSuccess)
        VLOG_ERROR("%s: enable failed again, cr = %u, the device stays disabled", "replug",
                   static_cast<unsigned>(result));
    return result;
}

HRESULT ResetCamera(const std::string& id, ReplugCamera& camera) {
    const HRESULT opened = camera.Open(id + ";updatefw");
    if (opened < 0) {
        VLOG_ERROR("%s: reopen failed, hr = 0x%08x", "replug", static_cast<unsigned>(opened));
        return opened;
    }
    VLOG_DEBUG("%s: device reset", "replug");
    const HRESULT reset = camera.Reset();
    VLOG_DEBUG("%s: device reset, hr = 0x%08x", "replug", static_cast<unsigned>(reset));
    // Reached whatever Reset answered, so an opened camera is closed again; the kSOk below reports
    // that the replug steps ran, not that the reset succeeded.
    camera.Close();
    return kSOk;
}

}  // namespace

HRESULT Replug(ConfigManager& manager, Clock& clock, DevInst node, const std::string& id,
               ReplugCamera& camera) {
    const bool winUsb = IsWinUsbPath(WidenUtf8(id));
    if (!winUsb) clock.Sleep(kReplugDriverSettleMs);
    const ConfigResult disabled = manager.Disable(node, kCmDisableUiNotOk);
    VLOG_DEBUG("%s: disable = %u", "replug", static_cast<unsigned>(disabled));
    // Nothing was disabled at this point, so returning needs no enabling.
    if (disabled != kCmSuccess) return ConfigResultToHresult(disabled);
    clock.Sleep(kReplugDisabledMs);
    const ConfigResult enabled = EnableAgain(manager, clock, node);
    if (enabled != kCmSuccess) return ConfigResultToHresult(enabled);
    // The node needs time to come up before ResetCamera opens it; the length depends on the kind
    // of identifier.
    clock.Sleep(winUsb ? kReplugWinUsbEnabledMs : kReplugDriverEnabledMs);
    return ResetCamera(id, camera);
}

HRESULT ReplugById(ConfigManager* manager, Clock& clock, WideView id, ReplugCamera& camera) {
    if (id.empty()) return kEInvalidArg;
    const WideString normalized = NormalizeDeviceId(id);
    std::vector<DevInst> nodes;
    // A null manager is turned into an error here, which is why it can be dereferenced below.
    const HRESULT found = GetDevInst(manager, normalized, nodes);
    if (found < 0) return found;
    // Two identical cameras under the driver form give two nodes; neither is touched, since the
    // identifier does not say which one is meant.
    if (nodes.size() != 1) {
        VLOG_ERROR("%s: %u device nodes", "replug", static_cast<unsigned>(nodes.size()));
        return kEInvalidArg;
    }
    return Replug(*manager, clock, nodes[0], NarrowUtf8(normalized), camera);
}

}  // namespace vandrel::win
