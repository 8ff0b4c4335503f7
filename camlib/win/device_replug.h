#pragma once
// Replug of a USB camera: its device node disabled and enabled again
// through the configuration manager, then the camera opened once to reset
// itself. Blocks the caller for about 3.2 to 3.4 seconds in pauses alone
// (4.4 to 4.6 with a retried enable).
#include <string>

#include "win/clock.h"
#include "win/config_manager.h"

namespace vandrel::win {

// What replug asks of the camera it opens after the node came back.
class ReplugCamera {
  public:
    virtual ~ReplugCamera() = default;
    // Opens the camera of `id` (its open parameters included): 0, or the
    // open's failure (nothing is then open).
    virtual HRESULT Open(const std::string& id) = 0;
    // Asks the open camera to reset itself (option DEVICE_RESET to 1).
    virtual HRESULT Reset() = 0;
    virtual void Close() = 0;
};

// The pauses replug makes, in milliseconds.
constexpr DWORD kReplugDriverSettleMs = 200;  // before the disable, cameras on the driver
constexpr DWORD kReplugDisabledMs = 1200;
constexpr DWORD kReplugWinUsbEnabledMs = 1800;
constexpr DWORD kReplugDriverEnabledMs = 2000;

// `node` disabled (an access denial is returned at once), enabled again (a
// failed enable is retried once, after the same pause, and logged), then the
// camera of `id` opened as "<id>;updatefw" and reset: 0. Otherwise the
// reopen's failure, or the mapped result of the last failed
// configuration-manager call.
HRESULT Replug(ConfigManager& manager, Clock& clock, DevInst node, const std::string& id,
               ReplugCamera& camera);

// Vandrelcam_Replug and DllReplug after their trace: 0x80070057 for an empty
// identifier; the identifier normalised; GetDevInst's failure; exactly one
// node is replugged, any other count gives 0x80070057.
HRESULT ReplugById(ConfigManager* manager, Clock& clock, WideView id, ReplugCamera& camera);

}  // namespace vandrel::win
