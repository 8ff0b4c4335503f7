/*
 * Builds the list of connected cameras and hands it out in two record layouts. ListCameras
 * collects the USB cameras, and EnumBottomHalf then adds the network cameras, cuts, filters,
 * renames and numbers; the exports copy the result into the caller's array. The order of the steps
 * matters: texts are terminated before a string function reads them, and stored names go in before
 * duplicates are counted.
 */
#include "api/open/enumeration.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "api/models/model_catalog.h"
#include "api/open/network_engine.h"
#include "base/log.h"
#include "usb/usb_names.h"

namespace vandrel {
namespace {

constexpr size_t kNameCapacity = VANDRELCAM_NAME_LEN - 1;

// Names and identifiers may come from a device or the network: keep them
// inside their fields whatever they held.
void TerminateTexts(DeviceRecord& record) {
    record.displayname[kNameCapacity] = '\0';
    record.id[kNameCapacity] = '\0';
}

// A record without a model has no flags, so it is never taken for an accessory or a network
// camera.
uint64_t FlagsOf(const DeviceRecord& record) {
    return record.model ? record.model->flag : 0;
}

void ReplaceWithStoredName(DeviceRecord& record) {
    char stored[VANDRELCAM_NAME_LEN] = {};
    if (GetNameById(record.id, stored) != S_OK) return;
    stored[kNameCapacity] = '\0';
    if (stored[0] == '\0') return;  // no name stored: the model's name stays
    std::snprintf(record.displayname, sizeof record.displayname, "%s", stored);
}

// The name followed by the suffix; the name is shortened so that the suffix
// always fits and duplicates stay apart.
void AppendSuffix(DeviceRecord& record, const std::string& suffix) {
    // With 63 usable characters the suffix " #2" leaves 60 for the name; a suffix that fills the
    // field leaves none.
    const size_t keep = suffix.size() < kNameCapacity ? kNameCapacity - suffix.size() : 0;
    std::string name(record.displayname, std::min(std::strlen(record.displayname), keep));
    name += suffix;
    std::snprintf(record.displayname, sizeof record.displayname, "%s", name.c_str());
}

std::string DuplicateSuffix(const DeviceRecord& record, unsigned position) {
    if (FlagsOf(record) & MF_NETWORK) {
        if (NetworkEngine* engine = RunningNetworkEngine()) {
            std::string address;
            // Without a running engine or a known address, a network camera falls through to a
            // number as well.
            if (engine->GetGigeCameraAddress(record.id, address) == S_OK && !address.empty())
                return "(" + address + ")";
        }
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " #%u", position);
    return suffix;
}

void NumberDuplicates(DeviceList& list) {
    // Counted on the names as they are, before any suffix is added.
    std::vector<unsigned> total(list.size(), 0), earlier(list.size(), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = 0; j < list.size(); ++j) {
            // A record matches itself, so a total of 1 means a unique name. Names A, B, A give
            // totals 2, 1, 2 and earlier 0, 0, 1, which ends as "A #1", "B", "A #2".
            if (std::strcmp(list[i].displayname, list[j].displayname) != 0) continue;
            ++total[i];
            if (j < i) ++earlier[i];
        }
    }
    for (size_t i = 0; i < list.size(); ++i)
        if (total[i] > 1) AppendSuffix(list[i], DuplicateSuffix(list[i], earlier[i] + 1));
}

}  // namespace

unsigned EnumBottomHalf(bool withNames, bool dropAccessories, DeviceList& list) {
    if (NetworkEngine* engine = RunningNetworkEngine()) engine->AppendGigeCameras(list);
    // The exports write into an array with room for VANDRELCAM_MAX records, and this cut keeps
    // them inside it. It takes from the end, where the network cameras stand.
    if (list.size() > VANDRELCAM_MAX) list.resize(VANDRELCAM_MAX);
    for (DeviceRecord& record : list) TerminateTexts(record);
    VLOG_DEBUG("%s: %u", "EnumBottomHalf", static_cast<unsigned>(list.size()));

    if (dropAccessories) {
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [](const DeviceRecord& r) { return (FlagsOf(r) & MF_ACCESSORY) != 0; }),
            list.end());
    }
    if (list.empty()) {
        VLOG_DEBUG("%s: empty", "EnumBottomHalf");
        return 0;
    }
    if (withNames)
        for (DeviceRecord& record : list) ReplaceWithStoredName(record);
    if (list.size() >= 2) NumberDuplicates(list);
    VLOG_DEBUG("%s: %u", "EnumBottomHalf", static_cast<unsigned>(list.size()));
    return static_cast<unsigned>(list.size());
}

DeviceList ListCameras(bool withNames, bool dropAccessories) {
    try {
        DeviceList list;
        EnumUsbCameras(list);
        EnumBottomHalf(withNames, dropAccessories, list);
        return list;
    } catch (const std::exception& e) {
        // Callers get an empty list, just as with no camera connected; only the log tells the two
        // apart.
        VLOG_ERROR("%s: ex = %s", "EnumBottomHalf", e.what());
        return {};
    }
}

unsigned EnumCameras(OrvixcamDeviceV2* array, bool withNames, bool dropAccessories) {
    const DeviceList list = ListCameras(withNames, dropAccessories);
    // A null array asks for the count alone; the next call lists anew and may count differently.
    if (array)
        for (size_t i = 0; i < list.size(); ++i) ToPublicRecord(list[i], array[i]);
    return static_cast<unsigned>(list.size());
}

unsigned EnumLegacy(OrvixcamDeviceLegacy* array) {
    try {
        const DeviceList list = ListCameras(false, false);
        if (!array) return static_cast<unsigned>(list.size());
        const ModelCatalog& catalog = Catalog();
        for (size_t i = 0; i < list.size(); ++i) {
            OrvixcamDeviceLegacy& out = array[i];
            std::memcpy(out.displayname, list[i].displayname, sizeof out.displayname);
            std::memcpy(out.id, list[i].id, sizeof out.id);
            const std::optional<ModelRow> row = catalog.RowOf(list[i].model);
            // A model without a catalog row gives a null model pointer, but the record still
            // counts.
            out.model = row ? row->legacy : nullptr;
        }
        return static_cast<unsigned>(list.size());
    } catch (const std::exception& e) {
        VLOG_ERROR("%s: ex = %s", "Enum", e.what());
        return 0;
    }
}

}  // namespace vandrel
