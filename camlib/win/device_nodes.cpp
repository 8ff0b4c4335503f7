/*
 * Finds device nodes by walking the ids of the present devices and testing each node's own
 * properties against the identifier. GetDevInst first decides which of two identifier forms it was
 * given, and that selects the test: MatchesWinUsb reads the instance id and stops at one node,
 * while MatchesDriver reads the hardware id and collects each match. Both tests extract the ids
 * with ScanUsbInstance and read their text through ReadStringProperty.
 */
#include "win/device_nodes.h"

#include <cstring>

#include "base/log.h"
#include "win/camera_id_forms.h"
#include "win/wide_case.h"

namespace vandrel::win {
namespace {

// The list is sized by one call and read by another; the margin lets the read succeed if some
// devices arrive in between.
constexpr ULONG kListMargin = 2048;  // characters beyond the reported length
constexpr ULONG kInstanceIdBytes = 256;
constexpr ULONG kHardwareIdBytes = 512;

// The ids of a node's "USB\VID_xxxx&PID_xxxx" text (either case, as scanned).
std::optional<UsbIds> ScanUsbInstance(WideView text) {
    static constexpr WideView kUpper = VWTEXT("USB\\VID_");
    static constexpr WideView kLower = VWTEXT("usb\\vid_");
    // The prefix must be wholly upper or wholly lower case; a mixed "Usb\Vid_" is rejected.
    const bool upper = text.substr(0, kUpper.size()) == kUpper;
    if (!upper && text.substr(0, kLower.size()) != kLower) return std::nullopt;
    // The same scan as a device path's, on its "\\?\usb#" form.
    WideString path = upper ? VWTEXT("\\\\?\\USB#VID_") : VWTEXT("\\\\?\\usb#vid_");
    // Both prefixes have the same length, so one cut serves either case: "USB\VID_0547&PID_1234"
    // becomes "\\?\USB#VID_0547&PID_1234".
    path += text.substr(kUpper.size());
    return ScanWinUsbPath(path);
}

std::vector<WideString> PresentInstanceIds(ConfigManager& manager, ConfigResult& result) {
    ULONG length = 0;
    result = manager.IdListSize(&length, kCmListPresent);
    if (result != kCmSuccess) return {};
    std::vector<WCHAR> buffer(size_t{length} + kListMargin, 0);
    result = manager.IdList(buffer.data(), static_cast<ULONG>(buffer.size()), kCmListPresent);
    if (result != kCmSuccess) return {};
    std::vector<WideString> ids;
    // Ends the last string inside the buffer whatever the call wrote, since the WideString built
    // below reads up to a NUL.
    buffer.back() = 0;
    for (size_t at = 0; at < buffer.size() && buffer[at] != 0;) {
        WideString id(buffer.data() + at);
        // Steps over the text and its NUL: in "A", NUL, "B", NUL, NUL the entries start at 0 and
        // 2, and the empty one at 4 ends the loop.
        at += id.size() + 1;
        ids.push_back(std::move(id));
    }
    return ids;
}

bool MatchesWinUsb(ConfigManager& manager, DevInst node, const UsbIds& ids, WideView instance) {
    WideString instanceId;
    if (ReadStringProperty(manager, node, kDeviceInstanceId, kInstanceIdBytes, instanceId) !=
        kCmSuccess)
        return false;
    const std::optional<UsbIds> found = ScanUsbInstance(instanceId);
    if (!found || found->vendorId != ids.vendorId || found->productId != ids.productId)
        return false;
    // Without an instance text the vendor and product ids alone decide, so the first of several
    // identical cameras matches.
    if (instance.empty()) return true;
    // The whole part after the last backslash is compared, ignoring case: for
    // "USB\VID_0547&PID_1234\5&1" that is "5&1".
    const size_t cut = instanceId.rfind('\\');
    return cut != WideString::npos && EqualsNoCase(WideView(instanceId).substr(cut + 1), instance);
}

bool MatchesDriver(ConfigManager& manager, DevInst node, uint16_t productId) {
    WideString hardwareId;
    if (ReadStringProperty(manager, node, kDeviceHardwareIds, kHardwareIdBytes, hardwareId) !=
        kCmSuccess)
        return false;
    const std::optional<UsbIds> found = ScanUsbInstance(hardwareId);
    return found && found->vendorId == kCameraVendorId && found->productId == productId;
}

}  // namespace

ConfigResult ReadStringProperty(ConfigManager& manager, DevInst node, const DevPropKey& key,
                                ULONG bytes, WideString& text) {
    // The zero fill ends the text after a value stored without its NUL, since the returned size is
    // not consulted.
    std::vector<BYTE> buffer(bytes, 0);
    ULONG type = 0;
    ULONG size = bytes;
    const ConfigResult result = manager.Property(node, key, &type, buffer.data(), &size);
    text.clear();
    if (result != kCmSuccess) return result;
    const size_t units = bytes / sizeof(WCHAR);
    for (size_t i = 0; i < units; ++i) {
        WCHAR c;
        std::memcpy(&c, buffer.data() + i * sizeof(WCHAR), sizeof c);
        // In a list of strings the first NUL follows the first entry, so only that entry is
        // returned.
        if (c == 0) break;
        text += c;
    }
    return result;
}

HRESULT GetDevInst(ConfigManager* manager, WideView id, std::vector<DevInst>& nodes) {
    // Cleared before any check, so a failing call leaves no nodes from an earlier search.
    nodes.clear();
    if (!manager) {
        VLOG_ERROR("%s: InitCfgmgr32 failed", "GetDevInst");
        return kENotImpl;
    }
    const std::optional<UsbIds> winUsb = ScanWinUsbPath(id);
    const std::optional<uint16_t> driver = winUsb ? std::nullopt : ParseDriverId(id);
    if (!winUsb && !driver) return kEInvalidArg;

    ConfigResult result = kCmSuccess;
    const std::vector<WideString> instanceIds = PresentInstanceIds(*manager, result);
    if (result != kCmSuccess) return ConfigResultToHresult(result);
    const WideView instance = winUsb ? WinUsbInstanceText(id) : WideView();
    for (const WideString& instanceId : instanceIds) {
        DevInst node = 0;
        // A device can vanish after the list was read; it is skipped and the search goes on.
        if (manager->Locate(&node, instanceId.c_str()) != kCmSuccess) continue;
        if (winUsb) {
            if (!MatchesWinUsb(*manager, node, *winUsb, instance)) continue;
            nodes.push_back(node);
            break;
        }
        // There is no break here: the driver form carries only a product id, so identical cameras
        // all match and the caller must handle several nodes.
        if (MatchesDriver(*manager, node, *driver)) nodes.push_back(node);
    }
    return nodes.empty() ? kEInvalidArg : kSOk;
}

}  // namespace vandrel::win
