#pragma once
// The configuration manager as a module of the fake loader ("CfgMgr32.dll"):
// a tree of device nodes with their instance ids, presence and properties,
// and scripted results of disabling and enabling a node. Disable and enable
// are journalled ("cm.disable <node>", "cm.enable <node>"). Its entry points
// route to the one live instance.
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "sim/win/fake_journal.h"
#include "sim/win/fake_modules.h"
#include "win/config_manager.h"

namespace vandrel::winsim {

using win::ConfigResult;
using win::DevInst;
using win::DevPropKey;

// Property types as the configuration manager reports them.
constexpr win::ULONG kPropString = 0x12;
constexpr win::ULONG kPropStringList = 0x2012;
constexpr win::ULONG kPropFileTime = 0x10;

class FakeConfigManager {
  public:
    // Registers every entry point of "CfgMgr32.dll" in `modules`.
    FakeConfigManager(FakeJournal& journal, FakeModuleLoader& modules);
    ~FakeConfigManager();
    FakeConfigManager(const FakeConfigManager&) = delete;
    FakeConfigManager& operator=(const FakeConfigManager&) = delete;

    // Takes one entry point out of the library (it then binds as missing);
    // RestoreEntries puts every one back.
    void RemoveEntry(const std::string& name);
    void RestoreEntries();

    // A node below `parent` (0: a root); listed when present.
    DevInst AddNode(const win::WideString& instanceId, DevInst parent = 0, bool present = true);
    void SetProperty(DevInst node, const DevPropKey& key, win::ULONG type,
                     std::vector<win::BYTE> bytes);
    void SetString(DevInst node, const DevPropKey& key, const win::WideString& text);
    void SetStringList(DevInst node, const DevPropKey& key,
                       const std::vector<win::WideString>& texts);
    void SetFileTime(DevInst node, const DevPropKey& key, uint64_t fileTime);
    // Every property read of the node fails with `result`.
    void FailProperties(DevInst node, ConfigResult result);

    // The results of the next disable and enable calls (success once used up).
    void QueueDisableResults(std::vector<ConfigResult> results);
    void QueueEnableResults(std::vector<ConfigResult> results);
    // The instance-id list fails with `result`.
    void FailIdList(ConfigResult result);

    bool Disabled(DevInst node) const;

    // The entry points' bodies.
    ConfigResult IdListSize(win::ULONG* length, const win::WCHAR* filter, win::ULONG flags);
    ConfigResult IdList(const win::WCHAR* filter, win::WCHAR* buffer, win::ULONG length,
                        win::ULONG flags);
    ConfigResult Locate(DevInst* node, const win::WCHAR* id, win::ULONG flags);
    ConfigResult Property(DevInst node, const DevPropKey* key, win::ULONG* type, win::BYTE* buffer,
                          win::ULONG* size, win::ULONG flags);
    ConfigResult Disable(DevInst node, win::ULONG flags);
    ConfigResult Enable(DevInst node, win::ULONG flags);
    ConfigResult Parent(DevInst* parent, DevInst node, win::ULONG flags);

  private:
    struct Value {
        win::ULONG type = 0;
        std::vector<win::BYTE> bytes;
    };
    struct Node {
        win::WideString instanceId;
        DevInst parent = 0;
        bool present = true;
        bool disabled = false;
        ConfigResult propertyFailure = win::kCmSuccess;
        std::map<std::tuple<std::string, win::ULONG>, Value> properties;
    };
    win::WideString ListText() const;  // under mutex_
    static ConfigResult Next(std::deque<ConfigResult>& results);

    FakeJournal& journal_;
    FakeModuleLoader& modules_;
    mutable std::mutex mutex_;
    std::map<DevInst, Node> nodes_;
    DevInst next_ = 1;
    std::deque<ConfigResult> disableResults_, enableResults_;
    ConfigResult listFailure_ = win::kCmSuccess;
};

}  // namespace vandrel::winsim
