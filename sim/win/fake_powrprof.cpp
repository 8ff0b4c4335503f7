/*
 * Simulates the power library behind plain function pointers. The constructor registers a static
 * function for each entry point with the fake loader; these forward through g_live to the methods
 * that do the work on the stored schemes and values. The test uses the setters and getters on the
 * same state, under the same mutex. The loader must outlive this object, whose destructor takes
 * the registrations back.
 */
#include "sim/win/fake_powrprof.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "win/power_api.h"

namespace vandrel::winsim {
namespace {

// Plain entry points carry no context pointer, so this is how they reach the object. They use it
// unchecked and may run only while an instance lives.
FakePowrprof* g_live = nullptr;

using win::RegKey;
using win::ULONG;

DWORD VANDREL_WINAPI EntrySetActive(RegKey, const Guid* scheme) {
    return g_live->SetActiveScheme(scheme);
}
DWORD VANDREL_WINAPI EntryGetActive(RegKey, Guid** scheme) {
    return g_live->GetActiveScheme(scheme);
}
DWORD VANDREL_WINAPI EntryWriteAc(RegKey, const Guid* scheme, const Guid* subgroup,
                                  const Guid* setting, DWORD value) {
    return g_live->WriteIndex(true, scheme, subgroup, setting, value);
}
DWORD VANDREL_WINAPI EntryWriteDc(RegKey, const Guid* scheme, const Guid* subgroup,
                                  const Guid* setting, DWORD value) {
    return g_live->WriteIndex(false, scheme, subgroup, setting, value);
}
DWORD VANDREL_WINAPI EntryReadAc(RegKey, const Guid* scheme, const Guid* subgroup,
                                 const Guid* setting, ULONG* type, BYTE* buffer, DWORD* size) {
    return g_live->ReadValue(true, scheme, subgroup, setting, type, buffer, size);
}
DWORD VANDREL_WINAPI EntryReadDc(RegKey, const Guid* scheme, const Guid* subgroup,
                                 const Guid* setting, ULONG* type, BYTE* buffer, DWORD* size) {
    return g_live->ReadValue(false, scheme, subgroup, setting, type, buffer, size);
}
void* VANDREL_WINAPI EntryLocalFree(void* memory) {
    g_live->Free(memory);
    // LocalFree reports success by returning null.
    return nullptr;
}

template <typename Fn>
win::ProcAddress Entry(Fn fn) {
    // Erases the signature so that functions of different types fit one table; a caller must cast
    // back to the exact type before calling.
    return reinterpret_cast<win::ProcAddress>(fn);
}

}  // namespace

std::string GuidText(const Guid& id) {
    // The text takes 38 characters, braces and hyphens included, plus the terminator.
    char text[40];
    snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.data1,
             id.data2, id.data3, id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4],
             id.data4[5], id.data4[6], id.data4[7]);
    return text;
}

FakePowrprof::FakePowrprof(FakeJournal& journal, FakeModuleLoader& modules)
    : journal_(journal), modules_(modules) {
    // A second instance would redirect the entry points of the first, so it is refused before
    // anything is registered.
    if (g_live) throw std::logic_error("one FakePowrprof at a time");
    g_live = this;
    // The order must match win::kPowerEntryNames, because the loop below pairs names and functions
    // by index.
    const win::ProcAddress entries[] = {Entry(EntrySetActive), Entry(EntryGetActive),
                                        Entry(EntryWriteAc),   Entry(EntryWriteDc),
                                        Entry(EntryReadAc),    Entry(EntryReadDc)};
    for (size_t i = 0; i < win::kPowerEntryNames.size(); ++i)
        modules_.AddEntry(VWTEXT("powrprof.dll"), win::kPowerEntryNames[i], entries[i]);
    modules_.AddEntry(VWTEXT("kernel32.dll"), "LocalFree", Entry(EntryLocalFree));
}

FakePowrprof::~FakePowrprof() {
    modules_.RemoveModule(VWTEXT("powrprof.dll"));
    // Takes out only the one entry added here, since other code may have registered entries in
    // kernel32.dll too.
    modules_.RemoveEntry(VWTEXT("kernel32.dll"), "LocalFree");
    g_live = nullptr;
}

void FakePowrprof::RemoveEntry(const std::string& name) {
    modules_.RemoveEntry(VWTEXT("powrprof.dll"), name);
}

void FakePowrprof::SetActive(std::optional<Guid> scheme) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty value makes GetActiveScheme answer kErrorFileNotFound.
    active_ = scheme;
}

std::optional<Guid> FakePowrprof::Active() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

void FakePowrprof::PutValue(const Guid& scheme, const Guid& setting, bool ac, DWORD type,
                            std::vector<BYTE> data) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The GUIDs go into the key as text, which gives the map its ordering. The subgroup is no part
    // of the key, so a setting is told apart by scheme, setting and AC or DC alone.
    values_[{GuidText(scheme), GuidText(setting), ac}] = Value{type, std::move(data)};
}

void FakePowrprof::PutDword(const Guid& scheme, const Guid& setting, bool ac, DWORD value) {
    std::vector<BYTE> data(4);
    // Stored in the machine's own byte order, as Dword and ReadValue copy it out again.
    std::memcpy(data.data(), &value, 4);
    PutValue(scheme, setting, ac, win::kRegDword, std::move(data));
}

std::optional<DWORD> FakePowrprof::Dword(const Guid& scheme, const Guid& setting, bool ac) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = values_.find({GuidText(scheme), GuidText(setting), ac});
    // The type and the length must both fit; a DWORD-typed value with 3 bytes of data gives an
    // empty result.
    if (it == values_.end() || it->second.type != win::kRegDword || it->second.data.size() != 4)
        return std::nullopt;
    DWORD value;
    std::memcpy(&value, it->second.data.data(), 4);
    return value;
}

size_t FakePowrprof::Calls(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = calls_.find(name);
    return it == calls_.end() ? 0 : it->second;
}

size_t FakePowrprof::Outstanding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outstanding_;
}

void FakePowrprof::Count(const std::string& name) {
    // The caller holds mutex_. The journal's own mutex is taken inside it, so the order is always
    // this object first, then the journal.
    ++calls_[name];
    journal_.Add("power." + name);
}

DWORD FakePowrprof::SetActiveScheme(const Guid* scheme) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the argument check, so rejected calls show up as well.
    Count("PowerSetActiveScheme");
    if (!scheme) return win::kErrorInvalidParameter;
    active_ = *scheme;
    return 0;
}

DWORD FakePowrprof::GetActiveScheme(Guid** scheme) {
    std::lock_guard<std::mutex> lock(mutex_);
    Count("PowerGetActiveScheme");
    if (!active_) return win::kErrorFileNotFound;
    *scheme = new Guid(*active_);
    // Each copy belongs to the caller until it comes back through LocalFree, which lowers the
    // count.
    ++outstanding_;
    return 0;
}

DWORD FakePowrprof::WriteIndex(bool ac, const Guid* scheme, const Guid*, const Guid* setting,
                               DWORD value) {
    {
        // The lock ends with this block because PutDword reaches PutValue, which takes the same
        // non-recursive mutex; holding on would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        Count(ac ? "PowerWriteACValueIndex" : "PowerWriteDCValueIndex");
    }
    PutDword(*scheme, *setting, ac, value);
    return 0;
}

DWORD FakePowrprof::ReadValue(bool ac, const Guid* scheme, const Guid*, const Guid* setting,
                              DWORD* type, BYTE* buffer, DWORD* size) {
    std::lock_guard<std::mutex> lock(mutex_);
    Count(ac ? "PowerReadACValue" : "PowerReadDCValue");
    const auto it = values_.find({GuidText(*scheme), GuidText(*setting), ac});
    if (it == values_.end()) return win::kErrorFileNotFound;
    // The type is filled in before the size checks, so a caller gets it even when the data does
    // not fit.
    if (type) *type = it->second.type;
    const auto length = static_cast<DWORD>(it->second.data.size());
    if (!size) return win::kErrorInvalidParameter;
    // With a null buffer the call only reports the length and succeeds. A 2-byte buffer for a
    // 4-byte value gets size 4 and kErrorMoreData, with no data copied.
    if (buffer && *size < length) {
        *size = length;
        return win::kErrorMoreData;
    }
    if (buffer && length) std::memcpy(buffer, it->second.data.data(), length);
    *size = length;
    return 0;
}

void FakePowrprof::Free(void* memory) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Must be a pointer from GetActiveScheme, which allocated it as a Guid.
    delete static_cast<Guid*>(memory);
    --outstanding_;
}

}  // namespace vandrel::winsim
