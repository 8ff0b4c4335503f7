/*
 * Calls the configuration manager through addresses looked up by name at run time.
 * BindConfigManager fills a table from the name array, and BoundConfigManager casts the entry it
 * needs to that function's signature at each call, adding the arguments its interface leaves out.
 * Results pass through unchanged, so a caller that wants an HRESULT converts them with
 * ConfigResultToHresult.
 */
#include "win/config_manager.h"

namespace vandrel::win {

namespace {

constexpr Guid kDeviceKeys = {
    0x78c34fc8, 0x104a, 0x4aca, {0x9e, 0xa4, 0x52, 0x4d, 0x52, 0x99, 0x6e, 0x57}};
constexpr Guid kDeviceProperties = {
    0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}};
constexpr Guid kDriverProperties = {
    0xa8b865dd, 0x2e3d, 0x4094, {0xad, 0x97, 0xe5, 0x93, 0xa7, 0x0c, 0x75, 0xd6}};

}  // namespace

// A property is identified by its set and its number together. Number 3 means the hardware ids
// under kDeviceProperties but the driver version under kDriverProperties, so the two halves of a
// key must stay paired.
const DevPropKey kDeviceInstanceId = {kDeviceKeys, 256};
const DevPropKey kDeviceHardwareIds = {kDeviceProperties, 3};
const DevPropKey kDeviceFriendlyName = {kDeviceProperties, 14};
const DevPropKey kDeviceDesc = {kDeviceProperties, 2};
const DevPropKey kDeviceManufacturer = {kDeviceProperties, 13};
const DevPropKey kDeviceDriverProvider = {kDriverProperties, 9};
const DevPropKey kDeviceDriverVersion = {kDriverProperties, 3};
const DevPropKey kDeviceDriverDate = {kDriverProperties, 2};

const std::array<const char*, 7> kConfigManagerEntryNames = {
    "CM_Get_Device_ID_List_SizeW",
    "CM_Get_Device_ID_ListW",
    "CM_Locate_DevNodeW",
    "CM_Get_DevNode_PropertyW",
    "CM_Disable_DevNode",
    "CM_Enable_DevNode",
    "CM_Get_Parent",
};

namespace {

// The functions' own signatures.
using IdListSizeFn = ConfigResult(VANDREL_WINAPI*)(ULONG* length, const WCHAR* filter, ULONG flags);
using IdListFn = ConfigResult(VANDREL_WINAPI*)(const WCHAR* filter, WCHAR* buffer, ULONG length,
                                               ULONG flags);
using LocateFn = ConfigResult(VANDREL_WINAPI*)(DevInst* node, const WCHAR* id, ULONG flags);
using PropertyFn = ConfigResult(VANDREL_WINAPI*)(DevInst node, const DevPropKey* key, ULONG* type,
                                                 BYTE* buffer, ULONG* size, ULONG flags);
using NodeFn = ConfigResult(VANDREL_WINAPI*)(DevInst node, ULONG flags);
using ParentFn = ConfigResult(VANDREL_WINAPI*)(DevInst* parent, DevInst node, ULONG flags);

// Indices into the bound table, in the order of kConfigManagerEntryNames. If a name moved without
// its index, an address would be called through another function's signature.
enum Entry : size_t { kIdListSize, kIdList, kLocate, kProperty, kDisable, kEnable, kParent };

class BoundConfigManager final : public ConfigManager {
  public:
    explicit BoundConfigManager(const BoundTable<7>& table) : table_(table) {}

    // With a null filter the flags alone choose which devices are listed. IdList must get the same
    // flags, or the length returned here describes a different list.
    ConfigResult IdListSize(ULONG* length, ULONG flags) override {
        return table_.Get<IdListSizeFn>(kIdListSize)(length, nullptr, flags);
    }
    ConfigResult IdList(WCHAR* buffer, ULONG length, ULONG flags) override {
        return table_.Get<IdListFn>(kIdList)(nullptr, buffer, length, flags);
    }
    ConfigResult Locate(DevInst* node, const WCHAR* instanceId) override {
        return table_.Get<LocateFn>(kLocate)(node, instanceId, 0);
    }
    ConfigResult Property(DevInst node, const DevPropKey& key, ULONG* type, BYTE* buffer,
                          ULONG* size) override {
        return table_.Get<PropertyFn>(kProperty)(node, &key, type, buffer, size, 0);
    }
    ConfigResult Disable(DevInst node, ULONG flags) override {
        return table_.Get<NodeFn>(kDisable)(node, flags);
    }
    ConfigResult Enable(DevInst node, ULONG flags) override {
        return table_.Get<NodeFn>(kEnable)(node, flags);
    }
    ConfigResult Parent(DevInst* parent, DevInst node) override {
        return table_.Get<ParentFn>(kParent)(parent, node, 0);
    }

  private:
    // Held by value, so the table local to BindConfigManager can go out of scope once the object
    // is built.
    BoundTable<7> table_;
};

struct ResultMapping {
    ConfigResult result;
    HRESULT hr;
};
// Several results share one HRESULT, so the mapping cannot be reversed: 13, 30 and 36 all become
// kEInvalidArg.
constexpr ResultMapping kResultMappings[] = {
    {0, kSOk},          {2, kEOutOfMemory}, {3, kEPointer},       {13, kEInvalidArg},
    {30, kEInvalidArg}, {36, kEInvalidArg}, {39, kEAccessDenied}, {51, kEAccessDenied},
    {54, kEBusy},
};

}  // namespace

// Binding is all or nothing: one name that cannot be found gives null, so an existing object has
// every entry filled.
std::unique_ptr<ConfigManager> BindConfigManager(ModuleLoader& loader) {
    BoundTable<7> table;
    if (!table.Bind(loader, VWTEXT("CfgMgr32.dll"), kConfigManagerEntryNames)) return nullptr;
    return std::make_unique<BoundConfigManager>(table);
}

// A result without a row, such as kCmNoSuchValue (37), falls through to kEFail; success needs its
// own row for 0 to avoid that.
HRESULT ConfigResultToHresult(ConfigResult result) {
    for (const ResultMapping& mapping : kResultMappings)
        if (mapping.result == result) return mapping.hr;
    return kEFail;
}

}  // namespace vandrel::win
