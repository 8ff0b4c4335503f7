// PlBase: the camera's named presets. A preset is made from the pipeline in
// use and the camera-level values, kept in the list of the Preset base and
// stored as one blob after every change; loading one makes every value safe
// first and then applies it in a fixed order. Preset -1 is the factory
// preset, made from the model's defaults.
#include <algorithm>
#include <cstring>
#include <new>

#include "base/log.h"
#include "pipeline/ae_limits.h"
#include "pipeline/pl_base.h"
#include "pipeline/pl_preset_record.h"
#include "pipeline/pl_settings_io.h"
#include "settings/camera_settings.h"
#include "settings/hex_blob.h"
#include "settings/implcfg.h"
#include "settings/pipeline_keys.h"
#include "settings/settings_keys.h"
#include "usb/cam.h"

namespace vandrel {
namespace {

constexpr int32_t kPresetFailed = -1;
constexpr int32_t kPresetBadName = -2;
constexpr int32_t kPresetNameTaken = -3;
// The same value as kPresetFailed, but this one is an index given to PlbLoadPreset and that one is
// a result.
constexpr int32_t kFactoryIndex = -1;
constexpr char kFactoryName[] = "default";

constexpr uint32_t kFactoryAeMaxTime = kDefaultAeMaxTime;
constexpr uint32_t kFactoryAeMaxGain = kDefaultAeMaxGain;
constexpr uint32_t kFactoryTriggerTime = 5000000;
constexpr uint32_t kFactoryAeThreshold = 5;
constexpr uint8_t kFactoryUsmRadius = 2;
constexpr uint16_t kDampingMax = 1000;
// The binning byte joins this bit with the factor: 0x82 is factor 2 in the averaging form, 0x02
// the same factor without it.
constexpr uint8_t kBinningAverage = 0x80;
constexpr uint8_t kBinningMax = 8;
constexpr uint32_t kFormatIndexShift = 16;
constexpr uint32_t kFormatIndexMask = 0xF;
constexpr uint8_t kLastFormatIndex = 18;
constexpr uint32_t kPseudoColourBits = 0x7F000000;
constexpr uint8_t kBlackLevelFactoryValue = 1;
// The largest level of an 8-bit raw format; deeper formats scale it.
constexpr uint16_t kBlackLevel8Bit = 31;

// Records are byte blocks of the list; their fields are worked on in a copy.
PresetFields FieldsOf(const PresetRecord& r) {
    PresetFields f;
    // Copying avoids reading the byte block through a pointer of another type. Both sides have the
    // same size, which pl_preset_record.h asserts.
    std::memcpy(&f, r.bytes, sizeof f);
    return f;
}

PresetRecord RecordOf(const PresetFields& f) {
    PresetRecord r;
    std::memcpy(r.bytes, &f, sizeof r.bytes);
    return r;
}

char* NameOf(PresetRecord& r) {
    return reinterpret_cast<char*>(r.bytes);
}

// Names are compared within their field: a stored name may lack its end.
bool SameName(const PresetRecord& r, const char* name) {
    return std::strncmp(reinterpret_cast<const char*>(r.bytes), name, kPresetNameBytes) == 0;
}

}  // namespace

// ---- Storing the list ----

int32_t PlBase::StorePresetList() {
    // With no settings tree there is nowhere to store, and that counts as success: the list then
    // lives in memory alone, and the callers keep their change.
    if (!presetCfg || !presetCfg->hasTree()) return 0;
    try {
        const std::vector<uint8_t> blob = PackPresets(presets, modelKey);
        // The two white-balance modes use different keys, so a list saved in one mode does not
        // overwrite the list of the other.
        PutHexBlob(*presetCfg, presetCfg->temptint ? kPresetKey : kPresetKeyRgb, blob.data(),
                   blob.size());
    } catch (const std::bad_alloc&) {
        VLOG_ERROR("%s: no memory for the blob", "PackPresets");
        return kPresetFailed;
    }
    return 0;
}

// ---- Making a record ----

void PlBase::MakePresetRecord(PresetFields& f, uint8_t highFullwell) {
    // Zeroing first gives the reserved bytes and the fields guarded by a model flag below a
    // defined value of 0. It also clears the name, so callers must write the name after this call,
    // not before.
    std::memset(&f, 0, sizeof f);
    {
        // The slot lock keeps the pipeline from being replaced while its state is copied. Without
        // a live pipeline the state stays zero.
        PlLock slots(slotMutex);
        if (const PlPipeline* p = Live()) GetPipelineState(p, &f.state);
    }
    f.state.recordOnly = 0;
    // The index goes into its own byte with the marker beside it, so that SafePresetFormat reads
    // it from there and not from the four bits in pipeFlags.
    StatePixelFormat(f.state) = pixelFormat;
    StateFormatMarker(f.state) = kPresetFormatMarker;

    f.speed = static_cast<uint8_t>(speed);
    f.skip = binSkipMode ? 1 : 0;
    f.lightFrequency = f.state.lightFrequency;
    f.fanSpeed = static_cast<uint8_t>(std::min(fanSpeed, entry_.maxFanSpeed));
    f.tecOn = tecOn ? 1 : 0;
    f.tecTarget = std::clamp(tecTarget, -500, 400);
    f.triggerExpoTime = triggerExpoTime;
    f.videoExpoTime = videoExpoTime;
    if (HasFlag(pbflag::kBlackLevel)) f.blackLevel = blackLevel;
    // Without a device the factor is 1, the neutral value, and not the 0 left by the memset.
    f.binning = device_ ? device_->Binning() : 1;
    f.aeMaxTime = aeMaxTime;
    f.aeMaxGain = aeMaxGain;
    f.precise = precise;
    f.bandwidth = bandwidth;
    f.denoise = denoise;
    f.usmStrength = usmStrength;
    f.usmRadius = usmRadius;
    f.usmThreshold = usmThreshold;
    f.hdrK = static_cast<uint16_t>(hdrK);
    f.hdrB = static_cast<uint16_t>(hdrB);
    f.hdrThreshold = static_cast<uint16_t>(hdrThreshold);
    f.overclock = overclock;
    if (HasFlag(pbflag::kHeater)) f.heat = static_cast<uint8_t>(heat);
    if (HasFlag(pbflag::kLightSource)) f.lightSource = static_cast<uint8_t>(lightSource);
    if (HasFlag(pbflag::kHardwareLevelRange))
        f.levelRangeMode = static_cast<uint8_t>(levelRangeMode);
    // The bit needs both the device's ability and the mode switched on. The other bits of the mode
    // byte stay 0.
    if (device_ && device_->HasGlobalReset() && globalReset) f.modeBits |= kPresetGlobalReset;
    f.highFullwell = highFullwell ? 1 : 0;
    f.lowPower = lowPower ? 1 : 0;
    f.readoutMode = readoutMode;
}

// The factory preset: the pipeline's default state and the model's defaults.
void PlBase::MakeFactoryRecord(PresetFields& f) {
    std::memset(&f, 0, sizeof f);
    // The size includes the terminating zero. The name must not be empty, because PlbLoadPreset
    // refuses a record whose name is.
    std::memcpy(f.name, kFactoryName, sizeof kFactoryName);
    {
        PlLock slots(slotMutex);
        if (const PlPipeline* p = Live()) DefaultPipelineState(*p, &f.state);
    }
    // These three replace what DefaultPipelineState has just written, so they must come after it.
    f.state.aeThreshold = kFactoryAeThreshold;
    f.state.expoTimeDamp = 0;
    f.state.expoGainDamp = 0;
    f.speed = static_cast<uint8_t>(entry_.defaultSpeed);
    f.skip = HasFlag(pbflag::kBinSkip) ? entry_.defaultSkip : 0;
    f.lightFrequency = f.state.lightFrequency;
    f.fanSpeed = static_cast<uint8_t>(entry_.defaultFanSpeed);
    f.tecOn = HasFlag(pbflag::kCoolerSwitch) ? entry_.defaultTec : 0;
    f.tecTarget = entry_.defaultTecTarget;
    f.denoise = entry_.defaultDenoise;
    f.usmStrength = entry_.defaultUsm;
    f.usmRadius = kFactoryUsmRadius;
    f.usmThreshold = 0;
    f.highFullwell = entry_.defaultHighFullwell;
    f.lowPower = entry_.defaultLowPower;
    f.readoutMode = entry_.defaultReadoutMode;
    f.hdrK = static_cast<uint16_t>(entry_.defaultHdrK);
    f.hdrB = static_cast<uint16_t>(entry_.defaultHdrB);
    f.hdrThreshold = static_cast<uint16_t>(entry_.defaultHdrThreshold);
    f.binning = 1;
    f.aeMaxTime = kFactoryAeMaxTime;
    f.aeMaxGain = kFactoryAeMaxGain;
    f.bandwidth = bandwidth;
    // On this path the two exposure times and the black level keep the zeros of the memset, and
    // the format bytes stay as the default state left them.
    if (HasFlag(MF_NETWORK)) return;  // the network camera fills the rest its own way
    f.triggerExpoTime = kFactoryTriggerTime;
    f.videoExpoTime = ExposureLimits().defaultTime;
    StatePixelFormat(f.state) = GetDefaultPixelFormat();
    StateFormatMarker(f.state) = kPresetFormatMarker;
    // The division gives the scale of the deepest level range against 8 bits. If the largest level
    // is 496, then 496 / 31 = 16 and the factory level is 1 * 16 = 16.
    if (HasFlag(pbflag::kBlackLevel))
        f.blackLevel = static_cast<uint16_t>(kBlackLevelFactoryValue *
                                             (LargestBlackLevel(entry_.flags) / kBlackLevel8Bit));
}

// ---- Making a record safe to apply ----

uint8_t PlBase::SafePresetFormat(const PlState& state) const {
    // Without the marker the index comes from bits 16 to 19 of pipeFlags: 0x00050000 gives 5. Four
    // bits reach no further than 15, whereas the marked byte can name the higher formats too.
    uint8_t format =
        state.stateReserved[1] == kPresetFormatMarker
            ? state.stateReserved[0]
            : static_cast<uint8_t>((state.pipeFlags >> kFormatIndexShift) & kFormatIndexMask);
    // The range tests stand before the array read, so an index outside formatSupported is never
    // used to read it. An unknown or unsupported format falls back to the default one.
    if (format > kLastFormatIndex || format >= kPixelFormatCount || !formatSupported[format])
        format = GetDefaultPixelFormat();
    return format;
}

// Limits the record in place, before any of it reaches the pipeline or the camera. Most numbers
// move to the nearest end of their range, but some, such as the AE threshold and the damping
// values, return to a default when they are out of range. A few limits are left to
// ApplyPresetCamera, among them the sharpening strength and the HDR threshold.
void PlBase::MakePresetSafe(PresetFields& f) const {
    PlState& s = f.state;
    StatePixelFormat(s) = SafePresetFormat(s);
    StateFormatMarker(s) = kPresetFormatMarker;
    s.aeTarget = std::clamp<uint8_t>(s.aeTarget, 16, 220);
    // Temperature and tint are limited in that white-balance mode, which is also assumed when
    // there is no configuration. In the other mode both pass through unchanged.
    if (!cfg || cfg->temptint) {
        s.wbTemp = std::clamp(s.wbTemp, 1000, 25000);
        s.wbTint = std::clamp(s.wbTint, 100, 2500);
    }
    s.gamma = std::clamp(s.gamma, 20, 180);
    s.hue = std::clamp(s.hue, -180, 180);
    s.saturation = std::clamp(s.saturation, 0, 255);
    s.brightness = std::clamp(s.brightness, -128, 128);
    s.contrast = std::clamp(s.contrast, -150, 150);
    s.lightFrequency = std::min<uint8_t>(s.lightFrequency, 2);
    f.lightFrequency = std::min<uint8_t>(f.lightFrequency, 2);
    f.tecTarget = std::clamp(f.tecTarget, -500, 400);
    // A model without a gain range gets policy 0 whatever was stored. Otherwise 0 to 3 are kept
    // and anything larger becomes 1.
    if (!entry_.HasGainRange())
        s.aePolicy = 0;
    else if (s.aePolicy > 3)
        s.aePolicy = 1;
    // An outlier goes back to the factory value, not to the nearest limit: 20 becomes 5, not 15.
    if (s.aeThreshold < 2 || s.aeThreshold > 15) s.aeThreshold = kFactoryAeThreshold;
    if (s.expoTimeDamp > kDampingMax) s.expoTimeDamp = 0;
    if (s.expoGainDamp > kDampingMax) s.expoGainDamp = 0;
    if (f.aeMaxTime == 0) f.aeMaxTime = kFactoryAeMaxTime;
    if (f.aeMaxGain == 0) f.aeMaxGain = kFactoryAeMaxGain;
    const uint16_t maxFan = entry_.maxFanSpeed;
    f.fanSpeed = static_cast<uint8_t>(std::min<uint16_t>(f.fanSpeed, maxFan));
    // A cooler that is on must not run with the fan stopped, so the fan goes to its top speed. The
    // field is one byte, so a maximum of 300 would be stored as 255.
    if (f.fanSpeed == 0 && f.tecOn)
        f.fanSpeed = static_cast<uint8_t>(std::min<uint16_t>(maxFan, 0xFF));
    f.blackLevel =
        HasFlag(pbflag::kBlackLevel) ? std::min(f.blackLevel, LargestBlackLevel(entry_.flags)) : 0;
    // The averaging bit is set aside while the factor is limited to 1 to 8, then put back. For
    // example 0x8C has factor 12, which becomes 8 and gives 0x88, while 0x80 has factor 0 and
    // gives 0x81.
    const uint8_t factor = f.binning & ~kBinningAverage;
    const uint8_t safeFactor = factor == 0 ? 1 : std::min(factor, kBinningMax);
    f.binning = static_cast<uint8_t>((f.binning & kBinningAverage) | safeFactor);
    // Zero, as a factory record may hold, also ends at the full 100 and not at the lower limit.
    if (f.bandwidth < 1 || f.bandwidth > 100) f.bandwidth = 100;
    if (f.usmRadius == 0) f.usmRadius = 1;
    f.usmRadius = std::min<uint8_t>(f.usmRadius, 10);
    s.dynDefectT1 = std::clamp<uint8_t>(s.dynDefectT1, 10, 100);
    s.dynDefectT2 = std::min<uint8_t>(s.dynDefectT2, 100);
    if (f.hdrK == 0) f.hdrK = 1;
    f.hdrK = std::min<uint16_t>(f.hdrK, 25500);
    f.heat = HasFlag(pbflag::kHeater)
                 ? static_cast<uint8_t>(std::min<uint16_t>(f.heat, entry_.maxHeat))
                 : 0;
    f.levelRangeMode =
        HasFlag(pbflag::kHardwareLevelRange) ? std::min<uint8_t>(f.levelRangeMode, 2) : 0;
    // A colour with any of bits 24 to 30 set is dropped to 0 as a whole, not masked. Bit 31 is not
    // tested, so 0x80123456 stays while 0x01123456 becomes 0.
    if (static_cast<uint32_t>(s.pseudoStart) & kPseudoColourBits) s.pseudoStart = 0;
    if (static_cast<uint32_t>(s.pseudoEnd) & kPseudoColourBits) s.pseudoEnd = 0;
}

// ---- Applying a safe record ----

void PlBase::ApplyPresetCamera(const PresetFields& f, uint8_t format) {
    const PlState& s = f.state;
    // The record's gain has 32 bits and the setter takes 16. Limiting before the cast turns 70000
    // into 65535, where the cast alone would wrap it to 4464.
    SetMaxAutoExpoTimeGain(f.aeMaxTime,
                           static_cast<uint16_t>(std::min<uint32_t>(f.aeMaxGain, 0xFFFF)));
    // The new format is passed in because the pixelFormat member still holds the old one until the
    // end of this method.
    if (HasTreeData())
        SaveBlackBalanceKeys(*cfg, entry_.IsMono(),
                             {s.blackOffset[0], s.blackOffset[1], s.blackOffset[2]}, format);
    if (device_ && device_->IsOpen() && device_->HasHwDefect())
        device_->SetHwDefect((s.pipeFlags & kPlStaticDefect) ? 1 : 0);
    if (device_ && device_->GetOverclockMax()) SetOverclock(f.overclock);
    PL_SetLightFrquency(s.lightFrequency);
    CallExpoProcBoth();
    SetSpeed(f.speed, false);
    SetBinSkipMode(f.skip);
    SetFan(f.fanSpeed);
    SetTec(f.tecOn);
    SetTecTarget(f.tecTarget);
    SetHeat(f.heat);
    SetLightSource(f.lightSource);
    if (device_ && device_->HasDenoise()) SetDenoise(std::min<uint8_t>(f.denoise, 100));
    SetAePercent(s.aePercent);
    if (device_ && device_->HasAntiShutter()) SetAntiShutterEffect(s.antiShutterEffect);
    if (device_ && device_->HasHwSharpening()) {
        // The strength gets its limit of 500 here. The members are set first and passed on from
        // there, so a preset saved later records the limited values.
        usmStrength = std::min<uint16_t>(f.usmStrength, 500);
        usmRadius = f.usmRadius;
        usmThreshold = f.usmThreshold;
        PlbSetUsm(usmStrength, usmRadius, usmThreshold);
    }
    if (device_ && device_->HasHdr()) {
        PlbSetHdrKb(f.hdrK, f.hdrB);
        PlbSetHdrThreshold(std::min<uint16_t>(f.hdrThreshold, 4094));
    }
    triggerExpoTime = f.triggerExpoTime;
    videoExpoTime = f.videoExpoTime;
    SetBlackLevel(f.blackLevel);
    // The two state flags are joined into one value of 0 to 3: kPlCg1 gives 1, kPlCg2 gives 2 and
    // both together give 3.
    uint8_t cg = 0;
    if (s.pipeFlags & kPlCg1) cg |= 1;
    if (s.pipeFlags & kPlCg2) cg |= 2;
    PL_SetCG(cg);
    PL_SetLowNoise((s.pipeFlags & kPlLowNoise) ? 1 : 0);
    SetLowPower(f.lowPower);
    SetReadoutMode(f.readoutMode);
    if (device_) device_->SetBinning(f.binning);
    if (HasFlag(pbflag::kPreciseMode)) {
        PlbSetBandwidth(f.bandwidth, preciseMode != 0);
        // The member is saved and not the record's field, so the key holds what PlbSetBandwidth
        // left in it.
        if (HasTreeData()) cfg->putInt<uint8_t>(keys::kBandwidth, bandwidth);
        // FixPrecise adjusts the stored rate first, so the member, the setter and the saved key
        // all start from the adjusted value.
        precise = FixPrecise(f.precise);
        SetPrecise(precise);
        if (HasTreeData()) PutPrecise(*cfg, precise, resIndex, IsUshortPipeline());
    }
    if (HasFlag(pbflag::kHardwareLevelRange)) {
        // The state keeps both ends in one array, the four low levels at 0 to 3 and the four high
        // ones at 4 to 7. The setter wants them apart.
        uint16_t low[4], high[4];
        for (int i = 0; i < 4; ++i) {
            low[i] = s.LevelRange[i];
            high[i] = s.LevelRange[4 + i];
        }
        levelRangeMode = f.levelRangeMode;
        SetLevelRangeV2(levelRangeMode, nullptr, low, high);
    }
    if (device_ && device_->HasGlobalReset())
        SetGlobalReset((f.modeBits & kPresetGlobalReset) ? 1 : 0);
    // The camera object switches the pipeline (with the stream threads down
    // when it streams; an idle pipeline follows at the next start).
    pixelFormat = format;
}

// ---- The operations ----

int32_t PlBase::PlbSavePreset(const char* name, uint8_t highFullwell) {
    // A preset records the state of a live pipeline, so without one there is nothing worth saving.
    if (!Live()) return kPresetFailed;
    // strnlen returns the field size when it finds no end within it, so the longest name accepted
    // has 127 characters and its terminator still fits.
    if (!name || name[0] == '\0' || strnlen(name, kPresetNameBytes) == kPresetNameBytes)
        return kPresetBadName;
    // Names must be unique among saved presets. To replace the values under an existing name, use
    // PlbUpdatePreset.
    for (const PresetRecord& r : presets)
        if (SameName(r, name)) return kPresetNameTaken;
    PresetFields f;
    MakePresetRecord(f, highFullwell);
    std::memcpy(f.name, name, std::strlen(name) + 1);
    // StorePresetList packs the member list, so the record has to be in it before the call. If
    // storing fails it is taken out again, which keeps memory and storage in step.
    presets.push_back(RecordOf(f));
    if (StorePresetList() < 0) {
        presets.pop_back();
        return kPresetFailed;
    }
    return 0;
}

int32_t PlBase::PlbUpdatePreset(uint32_t index, uint8_t highFullwell) {
    if (index >= presets.size()) return kPresetFailed;
    PresetFields f;
    MakePresetRecord(f, highFullwell);
    // The preset keeps its name: the whole field is copied back, since MakePresetRecord has just
    // zeroed it.
    std::memcpy(f.name, presets[index].bytes, kPresetNameBytes);
    const PresetRecord record = RecordOf(f);
    // The old record is kept so that a failed store can put it back.
    const PresetRecord before = presets[index];
    presets[index] = record;
    if (StorePresetList() < 0) {
        presets[index] = before;
        return kPresetFailed;
    }
    return 0;
}

int32_t PlBase::PlbPutPresetTable(const uint8_t* records, uint32_t count) {
    try {
        // The table is built aside and moved in once complete, so running out of memory here
        // leaves the present list untouched. The caller must supply count * 376 readable bytes.
        std::vector<PresetRecord> table(count);
        for (uint32_t i = 0; i < count; ++i) {
            // Widening the index first makes the offset a size_t product, which does not wrap at
            // 32 bits where size_t is wider.
            std::memcpy(table[i].bytes, records + size_t{i} * kPresetRecordBytes,
                        kPresetRecordBytes);
            // A host's name may fill its field: it ends within it here.
            NameOf(table[i])[kPresetNameBytes - 1] = '\0';
        }
        presets = std::move(table);
    } catch (const std::bad_alloc&) {
        VLOG_ERROR("%s: no memory for %u records", "put_PresetTable", count);
        return kPresetFailed;
    }
    return StorePresetList();
}

// Runs in a fixed order: choose the record, make it safe, set the pipeline's state, then apply the
// camera-level values. A bad index, an empty name or no live pipeline ends it with kPresetFailed
// before anything is changed.
int32_t PlBase::PlbLoadPreset(int32_t index) {
    VLOG_DEBUG("%s: %d", "PlbLoadPreset", index);
    if (!Live()) return kPresetFailed;
    PresetFields f;
    if (index == kFactoryIndex) {
        MakeFactoryRecord(f);
    } else {
        if (index < 0 || static_cast<size_t>(index) >= presets.size()) return kPresetFailed;
        // This is a copy, so the limits applied below do not alter the stored preset.
        f = FieldsOf(presets[static_cast<size_t>(index)]);
    }
    if (f.name[0] == '\0') return kPresetFailed;
    MakePresetSafe(f);
    const uint8_t format = StatePixelFormat(f.state);
    if (HasTreeData()) cfg->putInt<uint8_t>(keys::kPixelFormat, format);
    {
        PlLock slots(slotMutex);
        // The pipeline is looked up again because the check at the top was made without the lock
        // and the slot may have changed since.
        PlPipeline* p = Live();
        if (!p || SetPipelineState(p, &f.state) < 0) return kPresetFailed;
        PlSaveSettings(*p);
    }
    // Called after the slot lock is released. It takes the safe format as an argument and puts it
    // into pixelFormat as its last step.
    ApplyPresetCamera(f, format);
    return 0;
}

}  // namespace vandrel
