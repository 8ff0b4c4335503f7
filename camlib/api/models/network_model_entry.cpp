// The model-table row of a discovered network camera, built from its
// self-description: one row per model name, reused by every later camera of
// that name and kept for the life of the library. The engine asks for it when
// it creates a camera (net/net_model_record.h).
#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <string>

#include "api/models/model_table.h"
#include "base/log.h"
#include "net/description.h"
#include "net/net_model_record.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

// The strings and the resolution rows a network row points at.
struct NetworkRowData {
    std::string matchingName;
    std::string displayName;
    std::array<ResolutionRow, kResolutionSlots> resolutions{};
    const ModelEntry* entry = nullptr;
};

std::mutex g_rowsMutex;
std::deque<NetworkRowData>& Rows() {
    static std::deque<NetworkRowData> rows;  // addresses stay put as it grows
    return rows;
}

const ParaEntry* Para(const GDesc& desc, int32_t id) {
    const int i = FindDescEntry(desc, id);
    return i < 0 ? nullptr : &desc.paras[static_cast<size_t>(i)];
}

uint32_t MaxOf(const GDesc& desc, int32_t id) {
    const ParaEntry* p = Para(desc, id);
    return p ? static_cast<uint32_t>(p->max) : 0;
}

uint32_t DefaultOf(const GDesc& desc, int32_t id, uint32_t absent = 0) {
    const ParaEntry* p = Para(desc, id);
    return p ? static_cast<uint32_t>(p->def) : absent;
}

uint8_t DefaultSet(const GDesc& desc, int32_t id, uint8_t absent = 0) {
    const ParaEntry* p = Para(desc, id);
    return p ? (p->def != 0 ? 1 : 0) : absent;
}

// Parameter ids the row's defaults come from.
constexpr int32_t kConversionGain = 19;
constexpr int32_t kLowNoise = 22;
constexpr int32_t kBinSkip = 25;
constexpr int32_t kLightSource = 33;
constexpr int32_t kHighFullwell = 53;
constexpr int32_t kLowPower = 67;
constexpr int32_t kReadoutMode = 71;
constexpr int32_t kCoolerOn = 0x101D;
constexpr int32_t kCoolerTarget = 0x101E;
// A camera with the precise frame rate has this speed range.
constexpr uint32_t kPreciseSpeed = 9;
constexpr uint16_t kUnityGain = 100;
constexpr uint32_t kDefaultCoolerTarget = 100;
// Bit 0 of flags2: the camera's curve.
constexpr uint32_t kFlags2Curve = 0x1;

bool ForcesSixteenBit(const GDesc& desc) {
    return std::any_of(desc.fmtList.begin(), desc.fmtList.end(),
                       [](uint8_t f) { return f >= kFormatHdr8hl && f <= kFormatHdr14hl; });
}

void FillResolutionRows(const GDesc& desc, NetworkRowData& data) {
    const size_t count = std::min<size_t>(desc.res.size(), kResolutionSlots);
    for (size_t i = 0; i < count; ++i) {
        const ResEntry& r = desc.res[i];
        // Words 2 and 3 travel as one 64-bit value in the row's two middle fields.
        data.resolutions[i] = {static_cast<int32_t>(r.width), static_cast<int32_t>(r.height),
                               static_cast<int32_t>(r.word2), static_cast<int32_t>(r.factorA),
                               static_cast<int32_t>(r.factorB)};
    }
}

void FillPublicRecord(const GDesc& desc, OrvixcamModelInfo& info) {
    const bool precise = (desc.flags & MF_PRECISE_FRAMERATE) != 0;
    info.maxspeed = precise ? kPreciseSpeed : MaxOf(desc, descpara::kSpeed);
    info.maxfanspeed = MaxOf(desc, descpara::kFan);
    info.ioctrol = desc.ioctrol;
    info.xpixsz = desc.xpixsz;
    info.ypixsz = desc.ypixsz;
}

void FillDefaults(const GDesc& desc, ModelEntry& e) {
    ModelDefaults& d = e.defaults;
    const bool precise = (desc.flags & MF_PRECISE_FRAMERATE) != 0;
    d.defspeed = static_cast<uint8_t>(precise ? kPreciseSpeed : DefaultOf(desc, descpara::kSpeed));
    d.deffanspeed = static_cast<uint16_t>(DefaultOf(desc, descpara::kFan));
    const ParaEntry* gain = Para(desc, descpara::kExpoGain);
    e.gainMin = gain ? static_cast<uint16_t>(gain->min) : kUnityGain;
    e.gainMax = gain ? static_cast<uint16_t>(gain->max) : kUnityGain;
    e.gainDefault = gain ? static_cast<uint16_t>(gain->def) : kUnityGain;
    e.heaterMax = MaxOf(desc, descpara::kHeat);
    e.lightSourceMax = static_cast<uint16_t>(MaxOf(desc, kLightSource));
    if (desc.flags & MF_TEC) {
        d.deftectarget = DefaultOf(desc, kCoolerTarget, kDefaultCoolerTarget);
        d.deftec = DefaultSet(desc, kCoolerOn, 1);
    }
    if (desc.flags & MF_BINSKIP) d.defskip = DefaultSet(desc, kBinSkip, 1);
    d.defcg = static_cast<uint8_t>(DefaultOf(desc, kConversionGain));
    d.deflownoise = DefaultSet(desc, kLowNoise);
    d.defhighfullwell = DefaultSet(desc, kHighFullwell);
    d.deflowpower = DefaultSet(desc, kLowPower);
    d.defReadoutMode = static_cast<uint8_t>(DefaultOf(desc, kReadoutMode));
    const bool hdr = Para(desc, descpara::kHdrK) && Para(desc, descpara::kHdrB) &&
                     Para(desc, descpara::kHdrThreshold);
    d.defHdrK = hdr ? DefaultSet(desc, descpara::kHdrK) : 1;
    d.defHdrB = hdr ? DefaultSet(desc, descpara::kHdrB) : 0;
    d.defHdrThreshold = hdr ? DefaultSet(desc, descpara::kHdrThreshold) : 0;
}

void FillDescribedFields(const GDesc& desc, ModelEntry& e) {
    if (!desc.res.empty()) {
        e.sensorWidth = desc.res[0].width;
        e.sensorHeight = desc.res[0].height;
    }
    e.defaults.defres = desc.defres;
    e.defaults.defpixelformat = desc.deffmt;
    for (int i = 0; i < 3; ++i) e.wbGains[i] = desc.defGains[static_cast<size_t>(i)];
    std::copy(desc.defMatrix.begin(), desc.defMatrix.end(), e.colorMatrix);
    e.aeSettleCount = desc.word268;
    if (!(desc.flags & MF_MONO)) e.curveCapable = (desc.flags2 & kFlags2Curve) ? 1 : 0;
}

}  // namespace

const OrvixcamModelInfo* NetModelRecord(const GDesc& desc) {
    std::lock_guard<std::mutex> lock(g_rowsMutex);
    for (const NetworkRowData& data : Rows())
        if (data.matchingName == desc.model) return &data.entry->info;

    NetworkRowData& data = Rows().emplace_back();
    data.matchingName = desc.model;
    data.displayName = desc.oem.empty() ? desc.model : desc.oem;
    FillResolutionRows(desc, data);
    const auto count = static_cast<uint32_t>(std::min<size_t>(desc.res.size(), kResolutionSlots));
    ModelEntry* e = Models().RegisterModel(data.displayName.c_str(), false, desc.flags, count, 0,
                                           data.resolutions.data());
    if (!e) {
        VLOG_ERROR("%s: the model table is full, model = %s", "GCam", desc.model.c_str());
        Rows().pop_back();
        return nullptr;
    }
    // Registration took the described flags and picked a default format;
    // the description's own values replace it.
    FillPublicRecord(desc, e->info);
    FillDefaults(desc, *e);
    FillDescribedFields(desc, *e);
    // The bit depth and the legacy record follow the final values. A forced
    // depth adds no conversion-gain bit: the registration's unforced pass
    // may have added one.
    const bool force16 = ForcesSixteenBit(desc);
    SetModelBitDepth(*e, force16, data.resolutions.data());
    if (force16 && !(desc.flags & MF_CG)) {
        e->info.flag &= ~uint64_t{MF_CG};
        e->legacy.flag = static_cast<uint32_t>(e->info.flag & 0xFFFFFFFFu);
    }
    data.entry = e;
    return &e->info;
}

}  // namespace vandrel
