/*
 * Turns ModelRowSpec data into filled slots of the model table. RegisterModelRows runs the
 * families in a fixed order, and each family hands its specs to RegisterRow, which calls
 * RegisterOne once, or twice for a USB 3 model. RegisterOne has the table take a slot first and
 * then writes the remaining fields, so a full table appears as null there and as false to the
 * family.
 */
#include "api/models/model_table_rows.h"

#include <algorithm>

namespace vandrel {
namespace {

constexpr uint32_t kAeSettleCount = 3;
constexpr uint32_t kDefaultCoolerTarget = 100;  // tenths of a degree Celsius

ModelEntry* RegisterOne(ModelTable& table, const ModelRowSpec& spec, bool usb2Twin) {
    const modelids::ModelIdentity& id = modelids::Identity(spec.model);
    const bool usb3 = (spec.flags & MF_USB3) != 0;
    const char* name = usb3 && usb2Twin ? id.twinName : id.name;
    ModelEntry* entry = table.RegisterModel(name, usb2Twin, spec.flags, spec.previewCount,
                                            spec.stillCount, spec.resolutions);
    if (!entry) return nullptr;

    // A USB 3 row takes the usb3 ids and its twin the usb2 ids. A USB 2 model is never registered
    // as a twin, but also takes the usb2 ids because its usb3 flag is false.
    const uint16_t* ids = usb3 && !usb2Twin ? id.usb3 : id.usb2;
    std::copy(ids, ids + kProductIdsPerRow, entry->productIds);
    entry->designation = id.designation;
    entry->factory = spec.factory;
    // The legacy record was copied at registration, before the row set this.
    entry->info.maxspeed = entry->legacy.maxspeed = spec.maxSpeed;
    entry->info.maxfanspeed = spec.maxFanSpeed;
    entry->info.ioctrol = spec.ioLines;
    entry->info.xpixsz = entry->info.ypixsz = spec.pixelSize;
    if (spec.resolutions && spec.previewCount) {
        entry->sensorWidth = static_cast<uint32_t>(spec.resolutions[0].width);
        entry->sensorHeight = static_cast<uint32_t>(spec.resolutions[0].height);
    }
    entry->aeSettleCount = kAeSettleCount;
    entry->curveCapable = (spec.flags & MF_ACCESSORY) ? 0 : 1;

    // defres and defpixelformat are left alone here, because registration has already set them.
    ModelDefaults& d = entry->defaults;
    d.defspeed = static_cast<uint8_t>(spec.maxSpeed);
    d.deftec = spec.defaultCoolerOn;
    d.deffanspeed = static_cast<uint16_t>(spec.maxFanSpeed);
    d.deftectarget = kDefaultCoolerTarget;

    if (spec.colorMatrix) std::copy(spec.colorMatrix, spec.colorMatrix + 9, entry->colorMatrix);
    std::fill(std::begin(entry->wbGains), std::end(entry->wbGains), spec.wbGain);
    entry->gainMin = spec.gainMin;
    entry->gainMax = spec.gainMax;
    entry->gainDefault = spec.gainDefault;
    entry->heaterMax = spec.heaterMax;
    entry->lightSourceMax = 0;
    return entry;
}

}  // namespace

// clang-format off
const double kMatrixAptina[9] = {1.62, -0.44, -0.18, -0.27, 1.49, -0.22, 0.03, -0.56, 1.53};
// As each row sums to 1, equal channels stay equal: 100, 100, 100 gives 145 - 30 - 15 = 100 in the
// first row.
const double kMatrixOmni[9] = {1.45, -0.30, -0.15, -0.21, 1.38, -0.17, -0.02, -0.41, 1.43};
const double kMatrixSony[9] = {1.71, -0.52, -0.19, -0.31, 1.56, -0.25, 0.05, -0.62, 1.57};
// clang-format on

bool RegisterRow(ModelTable& table, const ModelRowSpec& spec) {
    // The USB 3 row goes in before its twin. If only the twin finds no slot, the result is false
    // although the first row remains.
    if (!RegisterOne(table, spec, false)) return false;
    if (!(spec.flags & MF_USB3)) return true;
    return RegisterOne(table, spec, true) != nullptr;
}

void RegisterModelRows(ModelTable& table) {
    // This sequence sets the order of All() and which row Match meets first. The rows add up as 1
    // + 17 + 11 + 6 + 3 = 38.
    RegisterAccessoryRows(table);
    RegisterFamilyARows(table);
    RegisterFamilyBRows(table);
    RegisterSonyRows(table);
    RegisterFamilyCRows(table);
}

}  // namespace vandrel
