/*
 * Writes, finds and removes the registry instances that list a filter class as a video input
 * device. Registration goes through the mapper first and then edits the key the mapper made, so
 * the "Id" and the mirror depend on that key being there. Removal and the "Id" lookup share
 * MatchingInstances, which goes by the "CLSID" value inside a key and not by the key's name. The
 * mirror is handled by direct registry calls, without the mapper.
 */
#include "dshow/server/camera_filters.h"

#include <vector>

#include "dshow/base/guid_text.h"
#include "dshow/base/registry_text.h"
#include "dshow/server/filter_guids.h"
#include "dshow/server/filter_records.h"
#include "dshow/server/filter_templates.h"
#include "win/wide_case.h"

namespace vandrel::dshow {

using win::RegKeyHolder;
using win::RegRoot;
using win::WideString;

const win::WCHAR* const kInstanceKey =
    VWTEXT("CLSID\\{860BB310-5D01-11d0-BD3B-00A0C911CE86}\\Instance");
const win::WCHAR* const kMirrorInstanceKey = VWTEXT(
    "SOFTWARE\\WOW6432Node\\Classes\\CLSID\\{860BB310-5D01-11d0-BD3B-00A0C911CE86}\\Instance");

namespace {

// The mapper's "FilterData" is at most this long.
constexpr win::DWORD kFilterDataRoom = 256;

WideString Below(const win::WCHAR* parent, const WideString& name) {
    return WideString(parent) + VWTEXT("\\") + name;
}

// The subkeys of `parent` whose "CLSID" names `clsid`; a key that cannot be
// opened or read is skipped.
std::vector<WideString> MatchingInstances(win::Registry& registry, RegRoot root,
                                          const win::WCHAR* parent, const win::Guid& clsid) {
    std::vector<WideString> matching;
    RegKeyHolder list(registry);
    if (list.Open(root, parent) != win::kErrorSuccess) return matching;
    std::vector<WideString> names;
    WideString name;
    // The names are gathered in full before a key is opened, and callers get a finished list. They
    // can therefore delete keys as they walk it without shifting the index of this enumeration and
    // missing some.
    for (win::DWORD i = 0; registry.EnumKey(list.get(), i, &name) == win::kErrorSuccess; ++i)
        names.push_back(name);
    const WideString wanted = GuidText(clsid);
    for (const WideString& instance : names) {
        RegKeyHolder key(registry);
        if (key.Open(root, Below(parent, instance).c_str()) != win::kErrorSuccess) continue;
        WideString named;
        // The text is compared without regard to case, since another writer may have stored the
        // hexadecimal digits in lower case.
        if (ReadRegistryText(registry, key.get(), VWTEXT("CLSID"), &named) &&
            win::EqualsNoCase(named, wanted))
            matching.push_back(instance);
    }
    return matching;
}

// The mirror key is named after the CLSID, as the mapper names the original. If it cannot be
// created nothing is written, and a null `name` is stored as empty text.
void WriteMirror(win::Registry& registry, const win::Guid& clsid, const win::WCHAR* name,
                 const win::WCHAR* id, const std::vector<win::BYTE>& filterData) {
    const WideString clsidText = GuidText(clsid);
    RegKeyHolder mirror(registry);
    if (mirror.Create(RegRoot::kLocalMachine, Below(kMirrorInstanceKey, clsidText).c_str()) !=
        win::kErrorSuccess)
        return;
    registry.SetValue(mirror.get(), VWTEXT("FilterData"), win::kRegBinary, filterData.data(),
                      static_cast<win::DWORD>(filterData.size()));
    WriteRegistryText(registry, mirror.get(), VWTEXT("CLSID"), clsidText);
    WriteRegistryText(registry, mirror.get(), VWTEXT("FriendlyName"), name ? name : VWTEXT(""));
    if (id) WriteRegistryText(registry, mirror.get(), VWTEXT("Id"), id);
}

}  // namespace

HRESULT RegisterCameraFilter(FilterMapper& mapper, win::Registry& registry, const win::Guid& clsid,
                             bool mirror32, const win::WCHAR* name, const win::WCHAR* id) {
    const HRESULT hr = mapper.RegisterFilter(clsid, name, kVideoInputDeviceCategory, nullptr,
                                             DeviceRegistrationRecord());
    RegKeyHolder key(registry);
    const WideString path = Below(kInstanceKey, GuidText(clsid));
    // The mapper's result is not tested before this: when the key can be opened, "Id" is written
    // whatever `hr` says. When it cannot, there is nothing to extend or copy.
    if (key.OpenForWrite(RegRoot::kClassesRoot, path.c_str()) != win::kErrorSuccess) return hr;
    if (id) WriteRegistryText(registry, key.get(), VWTEXT("Id"), id);
    if (!mirror32) return hr;
    std::vector<win::BYTE> filterData(kFilterDataRoom);
    win::DWORD type = 0;
    // Goes in as the room in the buffer and comes back as the length of the value.
    win::DWORD size = kFilterDataRoom;
    if (registry.QueryValue(key.get(), VWTEXT("FilterData"), &type, filterData.data(), &size) !=
            win::kErrorSuccess ||
        size == 0)
        return hr;
    // Cuts the buffer to what was read: a value of 140 bytes is mirrored as 140, not as 256 with
    // zeros behind it.
    filterData.resize(size);
    WriteMirror(registry, clsid, name, id, filterData);
    return hr;
}

void RemoveFilterInstances(FilterMapper& mapper, win::Registry& registry, const win::Guid& clsid,
                           bool mirror32) {
    for (const WideString& instance :
         MatchingInstances(registry, RegRoot::kClassesRoot, kInstanceKey, clsid))
        mapper.UnregisterFilter(kVideoInputDeviceCategory, instance.c_str(), clsid);
    if (!mirror32) return;
    // Deletes whole trees by key name, so a mirror key named differently from the CLSID goes too
    // if its "CLSID" value matches.
    for (const WideString& instance :
         MatchingInstances(registry, RegRoot::kLocalMachine, kMirrorInstanceKey, clsid))
        registry.DeleteTree(RegRoot::kLocalMachine, Below(kMirrorInstanceKey, instance).c_str());
}

void UnregisterCameraFilters(FilterMapper& mapper, win::Registry& registry, bool mirror32) {
    // Property pages have no setup record and are passed over, as they are never put into this
    // category.
    for (const FilterTemplate& entry : FilterTemplates())
        if (entry.HasSetupRecord()) RemoveFilterInstances(mapper, registry, entry.clsid, mirror32);
    RemoveFilterInstances(mapper, registry, kLegacyFilterClsid, mirror32);
}

WideString ReadRegisteredId(win::Registry& registry, const win::Guid& clsid) {
    const std::vector<WideString> matching =
        MatchingInstances(registry, RegRoot::kClassesRoot, kInstanceKey, clsid);
    WideString id;
    if (matching.empty()) return id;
    RegKeyHolder key(registry);
    // Only the first match in enumeration order is consulted; later ones are not tried when it has
    // no "Id".
    if (key.Open(RegRoot::kClassesRoot, Below(kInstanceKey, matching.front()).c_str()) ==
        win::kErrorSuccess)
        ReadRegistryText(registry, key.get(), VWTEXT("Id"), &id);
    return id;
}

}  // namespace vandrel::dshow
