/*
 * Answers the device-tree calls of CfgMgr32.dll from nodes_, a map that tests fill with nodes and
 * properties. The Entry functions are registered with the fake loader and forward through g_live
 * to the one instance, whose methods check arguments, apply scripted failures and then read or
 * change a node. The instance must therefore outlive each use of an entry point bound from it.
 * Nodes, queued results and failures are shared between tests and callers under mutex_.
 */
#include "sim/win/fake_cfgmgr.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "sim/win/fake_powrprof.h"
#include "win/wide_case.h"

namespace vandrel::winsim {
namespace {

// The entry points are free functions with no context argument, so they find their instance here.
// It is null outside an instance's lifetime, and they use it unchecked.
FakeConfigManager* g_live = nullptr;

using win::BYTE;
using win::ULONG;
using win::WCHAR;

constexpr ConfigResult kNoSuchDevnode = 13;
constexpr ConfigResult kInvalidPointer = 3;
constexpr ConfigResult kInvalidFlag = 4;

ConfigResult VANDREL_WINAPI EntryIdListSize(ULONG* length, const WCHAR* filter, ULONG flags) {
    return g_live->IdListSize(length, filter, flags);
}
ConfigResult VANDREL_WINAPI EntryIdList(const WCHAR* filter, WCHAR* buffer, ULONG length,
                                        ULONG flags) {
    return g_live->IdList(filter, buffer, length, flags);
}
ConfigResult VANDREL_WINAPI EntryLocate(DevInst* node, const WCHAR* id, ULONG flags) {
    return g_live->Locate(node, id, flags);
}
ConfigResult VANDREL_WINAPI EntryProperty(DevInst node, const DevPropKey* key, ULONG* type,
                                          BYTE* buffer, ULONG* size, ULONG flags) {
    return g_live->Property(node, key, type, buffer, size, flags);
}
ConfigResult VANDREL_WINAPI EntryDisable(DevInst node, ULONG flags) {
    return g_live->Disable(node, flags);
}
ConfigResult VANDREL_WINAPI EntryEnable(DevInst node, ULONG flags) {
    return g_live->Enable(node, flags);
}
ConfigResult VANDREL_WINAPI EntryParent(DevInst* parent, DevInst node, ULONG flags) {
    return g_live->Parent(parent, node, flags);
}

// Brings the differing signatures to the loader's one pointer type. A caller must cast back to the
// exact signature before calling.
template <typename Fn>
win::ProcAddress Entry(Fn fn) {
    return reinterpret_cast<win::ProcAddress>(fn);
}

// Makes a tuple that std::map can order. Two keys match when both the text of fmtid and pid are
// equal.
std::tuple<std::string, ULONG> KeyOf(const DevPropKey& key) {
    return {GuidText(key.fmtid), key.pid};
}

// Adds one zero WCHAR as terminator, which counts in the stored size: with two-byte WCHARs, "AB"
// becomes 6 bytes.
std::vector<BYTE> BytesOf(const win::WideString& text) {
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(WCHAR), 0);
    std::memcpy(bytes.data(), text.data(), text.size() * sizeof(WCHAR));
    return bytes;
}

}  // namespace

FakeConfigManager::FakeConfigManager(FakeJournal& journal, FakeModuleLoader& modules)
    : journal_(journal), modules_(modules) {
    // A second instance would redirect entry points already bound to the first. Throwing here
    // leaves g_live alone, since the destructor does not run for an object whose constructor
    // threw.
    if (g_live) throw std::logic_error("one FakeConfigManager at a time");
    g_live = this;
    RestoreEntries();
}

void FakeConfigManager::RestoreEntries() {
    // Paired by index with kConfigManagerEntryNames, so order and count must match that array; a
    // swap would bind a name to a function of another signature.
    const win::ProcAddress entries[] = {
        Entry(EntryIdListSize), Entry(EntryIdList), Entry(EntryLocate), Entry(EntryProperty),
        Entry(EntryDisable),    Entry(EntryEnable), Entry(EntryParent)};
    for (size_t i = 0; i < win::kConfigManagerEntryNames.size(); ++i)
        modules_.AddEntry(VWTEXT("CfgMgr32.dll"), win::kConfigManagerEntryNames[i], entries[i]);
}

FakeConfigManager::~FakeConfigManager() {
    // The module goes before g_live is cleared, so a lookup cannot find an entry point that has no
    // instance behind it.
    modules_.RemoveModule(VWTEXT("CfgMgr32.dll"));
    g_live = nullptr;
}

void FakeConfigManager::RemoveEntry(const std::string& name) {
    modules_.RemoveEntry(VWTEXT("CfgMgr32.dll"), name);
}

DevInst FakeConfigManager::AddNode(const win::WideString& instanceId, DevInst parent,
                                   bool present) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Handles count up from 1, which keeps 0 free to mean "no parent". Neither the parent nor a
    // duplicate instance id is checked.
    const DevInst node = next_++;
    Node& n = nodes_[node];
    n.instanceId = instanceId;
    n.parent = parent;
    n.present = present;
    return node;
}

void FakeConfigManager::SetProperty(DevInst node, const DevPropKey& key, ULONG type,
                                    std::vector<BYTE> bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces an earlier value of the same key. The node must exist: at() throws
    // std::out_of_range otherwise.
    nodes_.at(node).properties[KeyOf(key)] = Value{type, std::move(bytes)};
}

void FakeConfigManager::SetString(DevInst node, const DevPropKey& key,
                                  const win::WideString& text) {
    SetProperty(node, key, kPropString, BytesOf(text));
}

// Ends each text with a zero, and BytesOf adds the zero that closes the list: {"A", "BC"} becomes
// 6 WCHARs, A 0 B C 0 0. An empty list is a single zero.
void FakeConfigManager::SetStringList(DevInst node, const DevPropKey& key,
                                      const std::vector<win::WideString>& texts) {
    win::WideString joined;
    for (const win::WideString& text : texts) joined += text + win::WideString(1, 0);
    SetProperty(node, key, kPropStringList, BytesOf(joined));
}

void FakeConfigManager::SetFileTime(DevInst node, const DevPropKey& key, uint64_t fileTime) {
    std::vector<BYTE> bytes(8);
    std::memcpy(bytes.data(), &fileTime, 8);
    SetProperty(node, key, kPropFileTime, std::move(bytes));
}

void FakeConfigManager::FailProperties(DevInst node, ConfigResult result) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stays in force until set back to kCmSuccess; the stored properties are kept meanwhile.
    nodes_.at(node).propertyFailure = result;
}

void FakeConfigManager::QueueDisableResults(std::vector<ConfigResult> results) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces results left over from an earlier call instead of appending to them.
    disableResults_.assign(results.begin(), results.end());
}

void FakeConfigManager::QueueEnableResults(std::vector<ConfigResult> results) {
    std::lock_guard<std::mutex> lock(mutex_);
    enableResults_.assign(results.begin(), results.end());
}

void FakeConfigManager::FailIdList(ConfigResult result) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Applies to both the size query and the list itself, until set back to kCmSuccess.
    listFailure_ = result;
}

bool FakeConfigManager::Disabled(DevInst node) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return nodes_.at(node).disabled;
}

// Takes the oldest scripted result; the caller holds mutex_. With one queued failure, the first
// call fails and the next succeeds.
ConfigResult FakeConfigManager::Next(std::deque<ConfigResult>& results) {
    if (results.empty()) return win::kCmSuccess;
    const ConfigResult result = results.front();
    results.pop_front();
    return result;
}

// Builds the list afresh in handle order, the order of the map. Ids "A" and "B" give 5 WCHARs, A 0
// B 0 0; with no node present the text is one zero, so the length is 1.
win::WideString FakeConfigManager::ListText() const {
    win::WideString text;
    for (const auto& [node, n] : nodes_)
        if (n.present) text += n.instanceId + win::WideString(1, 0);
    return text + win::WideString(1, 0);
}

// The length counts WCHARs, not bytes, and includes the closing zeros. A scripted failure is
// reported ahead of a wrong flag, and the filter is ignored.
ConfigResult FakeConfigManager::IdListSize(ULONG* length, const WCHAR*, ULONG flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!length) return kInvalidPointer;
    if (listFailure_ != win::kCmSuccess) return listFailure_;
    if (flags != win::kCmListPresent) return kInvalidFlag;
    *length = static_cast<ULONG>(ListText().size());
    return win::kCmSuccess;
}

ConfigResult FakeConfigManager::IdList(const WCHAR*, WCHAR* buffer, ULONG length, ULONG flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!buffer) return kInvalidPointer;
    if (listFailure_ != win::kCmSuccess) return listFailure_;
    if (flags != win::kCmListPresent) return kInvalidFlag;
    const win::WideString text = ListText();
    // The lock is released between the size query and this call, so a node added meanwhile can
    // make the list outgrow the buffer. Nothing is written then, and the caller has to ask for the
    // size again.
    if (text.size() > length) return win::kCmBufferSmall;
    std::copy(text.begin(), text.end(), buffer);
    return win::kCmSuccess;
}

ConfigResult FakeConfigManager::Locate(DevInst* node, const WCHAR* id, ULONG) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!node || !id) return kInvalidPointer;
    for (const auto& [handle, n] : nodes_) {
        // Absent nodes cannot be located, though Property and Parent still answer for their
        // handles. If ids repeat, the lowest handle wins.
        if (n.present && win::EqualsNoCase(n.instanceId, id)) {
            *node = handle;
            return win::kCmSuccess;
        }
    }
    return kNoSuchDevnode;
}

ConfigResult FakeConfigManager::Property(DevInst node, const DevPropKey* key, ULONG* type,
                                         BYTE* buffer, ULONG* size, ULONG) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto n = nodes_.find(node);
    if (n == nodes_.end()) return kNoSuchDevnode;
    if (!key || !type || !size) return kInvalidPointer;
    // Comes before the lookup, so a scripted failure also hides that a value is missing.
    if (n->second.propertyFailure != win::kCmSuccess) return n->second.propertyFailure;
    const auto value = n->second.properties.find(KeyOf(*key));
    if (value == n->second.properties.end()) return win::kCmNoSuchValue;
    const auto length = static_cast<ULONG>(value->second.bytes.size());
    *type = value->second.type;
    // A null buffer serves as the size query. The type is already written by now, and *size
    // receives the bytes needed: a 6-byte value with *size 4 returns kCmBufferSmall and sets *size
    // to 6.
    if (!buffer || *size < length) {
        *size = length;
        return win::kCmBufferSmall;
    }
    std::memcpy(buffer, value->second.bytes.data(), length);
    *size = length;
    return win::kCmSuccess;
}

ConfigResult FakeConfigManager::Disable(DevInst node, ULONG flags) {
    // Journalled before the result is known, so refused attempts show up too, for example as
    // "cm.disable 1 flags 0".
    journal_.Add("cm.disable " + std::to_string(node) + " flags " + std::to_string(flags));
    std::lock_guard<std::mutex> lock(mutex_);
    const ConfigResult result = Next(disableResults_);
    // A failing result leaves the node's state as it was. On success the node must exist, as at()
    // throws for an unknown handle.
    if (result == win::kCmSuccess) nodes_.at(node).disabled = true;
    return result;
}

ConfigResult FakeConfigManager::Enable(DevInst node, ULONG flags) {
    journal_.Add("cm.enable " + std::to_string(node) + " flags " + std::to_string(flags));
    std::lock_guard<std::mutex> lock(mutex_);
    // Enabling has its own queue, so scripted disable results do not shift the results seen here.
    const ConfigResult result = Next(enableResults_);
    if (result == win::kCmSuccess) nodes_.at(node).disabled = false;
    return result;
}

ConfigResult FakeConfigManager::Parent(DevInst* parent, DevInst node, ULONG) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!parent) return kInvalidPointer;
    const auto n = nodes_.find(node);
    // A root and an unknown handle give the same answer, which ends a caller's walk up the tree;
    // *parent is left untouched.
    if (n == nodes_.end() || n->second.parent == 0) return kNoSuchDevnode;
    *parent = n->second.parent;
    return win::kCmSuccess;
}

}  // namespace vandrel::winsim
