#pragma once
// The configuration manager ("CfgMgr32.dll"), bound by name: the device
// instance list, device nodes and their properties, disabling and enabling a
// node, and its parent. Every call answers a configuration-manager result
// (CONFIGRET), 0 on success.
#include <array>
#include <memory>

#include "win/module_binding.h"
#include "win/win_types.h"

namespace vandrel::win {

using DevInst = DWORD;
using ConfigResult = DWORD;

constexpr ConfigResult kCmSuccess = 0;
constexpr ConfigResult kCmNoSuchValue = 37;
constexpr ConfigResult kCmBufferSmall = 26;

// The device-instance list filter: present devices only.
constexpr ULONG kCmListPresent = 0x100;
// The disable flag replug passes: the node may be disabled for this boot.
constexpr ULONG kCmDisableUiNotOk = 4;

struct DevPropKey {
    Guid fmtid;
    ULONG pid;
};

// Device properties read here.
extern const DevPropKey kDeviceInstanceId;
extern const DevPropKey kDeviceHardwareIds;
extern const DevPropKey kDeviceFriendlyName;
extern const DevPropKey kDeviceDesc;
extern const DevPropKey kDeviceManufacturer;
extern const DevPropKey kDeviceDriverProvider;
extern const DevPropKey kDeviceDriverVersion;
extern const DevPropKey kDeviceDriverDate;

class ConfigManager {
  public:
    virtual ~ConfigManager() = default;
    // The length in characters of the instance-id list (CM_Get_Device_ID_List_SizeW).
    virtual ConfigResult IdListSize(ULONG* length, ULONG flags) = 0;
    // The list, NUL-separated and ending in an empty entry (CM_Get_Device_ID_ListW).
    virtual ConfigResult IdList(WCHAR* buffer, ULONG length, ULONG flags) = 0;
    virtual ConfigResult Locate(DevInst* node, const WCHAR* instanceId) = 0;
    // *size in: the buffer's bytes; out: the property's (CM_Get_DevNode_PropertyW).
    virtual ConfigResult Property(DevInst node, const DevPropKey& key, ULONG* type, BYTE* buffer,
                                  ULONG* size) = 0;
    virtual ConfigResult Disable(DevInst node, ULONG flags) = 0;
    virtual ConfigResult Enable(DevInst node, ULONG flags) = 0;
    virtual ConfigResult Parent(DevInst* parent, DevInst node) = 0;
};

// The names bound from "CfgMgr32.dll", in table order.
extern const std::array<const char*, 7> kConfigManagerEntryNames;

// All seven functions, or null when the library or any of them is missing.
std::unique_ptr<ConfigManager> BindConfigManager(ModuleLoader& loader);

// A configuration-manager result as an HRESULT: 0 -> 0; 2 -> 0x8007000E; 3
// -> 0x80004003; 13, 30, 36 -> 0x80070057; 39, 51 -> 0x80070005; 54 ->
// 0x800700AA; any other -> 0x80004005.
HRESULT ConfigResultToHresult(ConfigResult result);

}  // namespace vandrel::win
