#pragma once
// PlBase: the pipeline owner every camera object carries. It keeps the
// camera's image-side state that is not a pipeline setting (pixel formats,
// the model's defaults, the stored presets, the camera options on their way
// to the device), runs the two start-up steps of a stream and switches the
// pipeline when the pixel format changes. The options live in
// pl_base_options.cpp, the pixel-format road in pl_base_format.cpp, the
// pipeline callbacks in pl_base_callbacks.cpp; the exposure time and gain on
// their way to the device in control/exposure_procs.cpp and
// control/exposure_setters.cpp.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "pipeline/pl_defects.h"
#include "pipeline/pl_owner.h"
#include "settings/implcfg.h"
#include "settings/stored_presets.h"
#include "vandrelcam.h"

namespace vandrel {

class Cam;

// The model entry as PlBase reads it: the pipeline's part and the defaults
// and limits of the camera options.
struct PlBaseModel : PlModelInfo {
    uint8_t defaultResolution = 0;
    uint8_t defaultPixelFormat = 0;
    uint16_t maxSpeed = 0;
    uint16_t defaultSpeed = 0;
    uint16_t maxFanSpeed = 0;
    uint16_t defaultFanSpeed = 0;
    uint16_t maxHeat = 0;
    uint16_t maxLightSource = 0;
    uint8_t defaultDenoise = 0;
    uint8_t defaultLowPower = 0;
    uint16_t defaultUsm = 0;
    int32_t defaultTecTarget = 0;
    uint32_t defaultHdrK = 0;
    uint32_t defaultHdrB = 0;
    uint32_t defaultHdrThreshold = 0;
    // Defaults only the factory preset reads.
    uint8_t defaultSkip = 0;
    uint8_t defaultTec = 0;
    uint8_t defaultHighFullwell = 0;
    uint8_t defaultReadoutMode = 0;
};

struct PresetFields;

// Model flags PlBase tests, by the meaning its options give them; the bit
// values are the public header's. Bits 7 and 17 are named there from the
// camera object's side (MF_TEC_ONOFF, MF_TEC): PlBase reads bit 7 as "has a
// cooler" and bit 17 as "the cooler can be switched"; its options need both.
namespace pbflag {
constexpr uint64_t kMono = MF_MONO;
constexpr uint64_t kBinSkip = MF_BINSKIP;
constexpr uint64_t kUsb3 = MF_USB3;
constexpr uint64_t kCooler = MF_TEC_ONOFF;
constexpr uint64_t kFan = MF_FAN;
constexpr uint64_t kCoolerSwitch = MF_TEC;
constexpr uint64_t kHardwareIsp = MF_ISP;
constexpr uint64_t kTriggerSoft = MF_TRIGGER_SOFT;
constexpr uint64_t kTriggerExt = MF_TRIGGER_EXT;
constexpr uint64_t kBlackLevel = MF_BLACKLEVEL;
constexpr uint64_t kConversionGain = MF_CG;
// Bit 38: precise frame-rate mode, and the speed given as a bandwidth share.
constexpr uint64_t kPreciseMode = MF_PRECISE_FRAMERATE;
constexpr uint64_t kBandwidthSpeed = MF_PRECISE_FRAMERATE;
constexpr uint64_t kHeater = MF_HEAT;
constexpr uint64_t kLowNoise = MF_LOWNOISE;
constexpr uint64_t kHardwareLevelRange = MF_HW_LEVELRANGE;
constexpr uint64_t kLightSource = MF_LIGHTSOURCE;
constexpr uint64_t kAeRectToCamera = MF_AE_HW_RECT;
}  // namespace pbflag

// The drivers' colour-filter order of a sensor without a colour filter.
constexpr uint8_t kOrderMono = 4;

// One resolution's exposure-time record of the driver's table, µs.
struct PlExpoLimit {
    uint32_t minTime;
    uint32_t maxTime;
    uint32_t videoTime;
};

// The model flag that marks pixel format i supported (0: none).
uint64_t PixelFormatFlag(uint8_t format);

// The camera's named presets (the Preset base of PlBase).
struct Preset {
    Implcfg* presetCfg = nullptr;
    char modelKey[kModelKeyBytes] = {};
    std::vector<PresetRecord> presets;
};

// A one-shot result target: taken (cleared) before it is called.
template <typename... Args>
struct OneShot {
    void (*fn)(Args..., void* context) = nullptr;
    void* context = nullptr;
};

class PlBase : public PlOwner, public Preset {
  public:
    PlBase(const PlBaseModel& model, Implcfg* cfg, uint8_t bayerOrder, uint32_t resolutionCount,
           uint32_t maxFrameBytes);
    ~PlBase() override;

    // The camera device; set by the driver right after construction.
    void SetDevice(Cam* device);
    Cam* Device() const { return device_; }
    const PlBaseModel& Entry() const { return entry_; }

    // ---- Virtual operations (the driver's adapter overrides them) ----
    virtual HRESULT SetSpeed(uint16_t speed, bool force);
    // Completes the device open once.
    virtual HRESULT OpenDevice() { return S_OK; }
    virtual HRESULT SetupIsp() { return S_OK; }
    // Non-zero: the second start-up step reads the camera's defect table once.
    virtual uint32_t DeviceFlag() { return 0; }
    virtual HRESULT SetLightFrequency(uint8_t mode);
    // The device's pixel-format operation; E_NOTIMPL where it has none.
    virtual HRESULT SendPixelFormat(uint8_t format) { return (void)format, E_NOTIMPL; }
    // A value for the device, sent by the second start-up step when not 0.
    virtual HRESULT SendDeviceWord(uint32_t word) { return (void)word, E_NOTIMPL; }
    // The device's bit-depth switch of two-format models (1: above 8 bits).
    virtual void SendBitDepth(uint8_t high);
    // The synchronous trigger's wait limits (0 each where the device has none).
    virtual void GetTriggerLimits(uint32_t* percent, uint32_t* addMs, uint32_t* third) const {
        if (percent) *percent = 0;
        if (addMs) *addMs = 0;
        if (third) *third = 0;
    }
    // The cooler-voltage range the device's adapter reports (maximum << 16
    // | minimum); 0 where it reports none.
    virtual uint32_t CoolerVoltageRange() const { return 0; }
    // The camera's raw defect area, handed on after each read of it
    // (network devices keep it for their camera's later opens).
    virtual void WriteDeviceData(const uint8_t* data, uint32_t length) { (void)data, (void)length; }
    HRESULT CopyExtraBlock(uint8_t out[32]) const;
    const uint8_t* ExtraBlock() const { return extraBlockValid ? extraBlock : nullptr; }

    // ---- Exposure time and gain (defined in control/exposure_*.cpp) ----
    // The live pipeline's time rounded to the flicker step; E_UNEXPECTED
    // (and `time` untouched) without a pipeline.
    HRESULT GetRealExpoTime(uint32_t* time);
    // Send the time or gain when it differs from the last one sent, or when forced.
    HRESULT ExpoProcTime(bool force);
    HRESULT ExpoProcGain(uint16_t gain, bool force);
    // The pipeline's exposure procedure: its rounded time and `gain`.
    void ExpoProcBoth(uint16_t gain);
    // The device writes (only while streaming).
    HRESULT PlbSetExpoTime(uint32_t time);
    HRESULT PlbSetExpoGain(uint16_t gain);
    // Forced re-application of the current time, gain, or both (time first).
    virtual HRESULT CallExpoProcBoth();
    virtual HRESULT CallExpoProcTime();
    virtual HRESULT CallExpoProcGain();
    // The host's setters.
    virtual HRESULT SetExpoTime(uint32_t time);
    HRESULT SetExpoGain(uint16_t gain);
    // 0 off, 2 once, any other value continuous.
    virtual HRESULT SetAutoExpoEnable(uint32_t mode);
    // Light-frequency mode: 0 mains 60 Hz, 1 mains 50 Hz, 2 DC.
    HRESULT PL_SetLightFrquency(uint8_t mode);
    // The automatic exposure's limits a host sets (defaults, bounds and order
    // checked by CheckAeLimits): the whole range, its maxima (kept in the
    // settings) or its minima; each stored, then applied to the live pipeline
    // within the camera's ranges (E_UNEXPECTED without one).
    HRESULT SetAutoExpoRange(uint32_t maxTime, uint32_t minTime, uint16_t maxGain,
                             uint16_t minGain);
    virtual HRESULT SetMaxAutoExpoTimeGain(uint32_t time, uint16_t gain);
    HRESULT SetMinAutoExpoTimeGain(uint32_t time, uint16_t gain);
    HRESULT SetAutoExpoTarget(uint16_t target);
    // ---- Defect-pixel table (defined in control/defect_owner.cpp) ----
    // Reads, decodes and sorts the camera's table: 0, or 0x80004005 when no
    // lists resulted (the camera then goes without repair).
    HRESULT PlbInitDefect();
    // 1 when the table is read already or the device corrects defects
    // itself, else PlbInitDefect.
    virtual HRESULT ReadDefectsOnce();
    // Frees every list; the number of lists there were.
    uint32_t FreeDefects();
    // Prepares the list of the current resolution.
    virtual void ReloadDefects();
    // The list of a resolution shifted by the device's offsets, built on
    // first use; null when the device shifts no list. The caller holds
    // defects.mutex.
    const DefectList* LoadDefects(uint32_t resolution);
    // Repairs the listed defect pixels of a raw frame just read.
    virtual void CorrectFrameDefects(FrontBuffer& frame);
    // Drops the table and reads it again; the read's result.
    HRESULT ReloadDefectTable();
    // "20" and the date digits of the production record; 0x80004001
    // without a valid record (network models ask the device).
    HRESULT GetProductionDate(char out[10]);
    uint32_t DefectListCount() const;
    uint32_t DefectListIndex(uint32_t resolution) override;
    void CorrectStillDefects(PlPipeline& p, const PlStillDefects& request) override;
    // One automatic level range from the live pipeline's last histograms.
    virtual HRESULT CalcLevelRangeAuto();

    // ---- Start-up steps ----
    // Marks the pipeline running at `res` and prepares it for the stream.
    HRESULT InitPipeLineStep1(uint8_t res);
    // Sends the stored state once the device runs; also run after a
    // re-creation while streaming.
    HRESULT InitPipeLineStep2() override;
    // Clears the started state (the camera object's stop).
    void StopPipeline();
    // Creates the pipeline for the current pixel format and resolution (the
    // camera object's first open), its keys read from the settings tree.
    void CreatePipeline();
    // Re-creates it when it no longer matches the current values.
    void ReinitPipeline();

    // ---- Pixel format ----
    void SetPixelFormat(uint8_t format, bool streaming);
    uint8_t GetDefaultPixelFormat() const;
    bool IsUshortPipeline() const;
    uint8_t GetHdrFormat() const;
    // Raw format text of the live order: "YYYY" for a sensor without a colour filter.
    const char* RawFormatName() const;
    bool IsMonochromeOrder() const { return bayerOrder == kOrderMono || entry_.IsMono(); }

    // ---- Frame rate and mode exposure ----
    uint32_t GetFrameRateLimit();
    uint32_t FixPrecise(uint32_t value);
    bool GetModeExpoTime(bool trigger, uint32_t& time) const;
    HRESULT ApplyModeExpoTime();

    // ---- Presets (pipeline/pl_presets.cpp) ----
    // 0, or -1 (no pipeline, list not stored), -2 (empty name or one of 128
    // bytes or more), -3 (a preset of that name exists).
    int32_t PlbSavePreset(const char* name, uint8_t highFullwell);
    // Record `index` made again from the present values, its name kept.
    int32_t PlbUpdatePreset(uint32_t index, uint8_t highFullwell);
    // The list replaced by `count` records of the host's (names ended within
    // their field) and stored.
    int32_t PlbPutPresetTable(const uint8_t* records, uint32_t count);
    // Preset `index`, or the factory preset for -1, made safe and applied;
    // the pixel format it brings is left in `pixelFormat` for the caller to
    // switch to. -1 without a pipeline, beyond the list or without a name.
    int32_t PlbLoadPreset(int32_t index);

    // ---- PlOwner ----
    PlExposureLimits ExposureLimits() const override;
    PlCallbacks Callbacks() override;

    // ---- Camera options ----
    HRESULT SetBandwidthLoose(uint32_t percent);
    HRESULT PlbSetBandwidth(uint8_t percent, bool precise);
    // The precise frame rate, within the device's limits (control/exposure_setters.cpp).
    HRESULT SetPrecise(uint32_t value);
    HRESULT SetOverclock(uint8_t value);
    HRESULT SetGlobalReset(uint8_t value);
    HRESULT SetDenoise(uint8_t value);
    HRESULT PlbSetDenoise(uint8_t value);
    HRESULT PlbSetUsm(uint16_t strength, uint8_t radius, uint8_t threshold);
    HRESULT SetUSM(uint32_t packed);
    HRESULT SetReadoutMode(uint8_t mode);
    HRESULT SetLowPower(uint8_t on);
    HRESULT PL_SetLowNoise(uint8_t on);
    HRESULT PL_SetCG(uint8_t mode);
    HRESULT PlbCG(uint8_t mode);
    HRESULT SetAntiShutterEffect(uint8_t value);
    HRESULT PlbSetAntiShutterEffect(uint8_t value);
    HRESULT SetAePercent(uint8_t percent);
    HRESULT SetBinSkipMode(int32_t mode);
    HRESULT SetBlackLevel(uint16_t level);
    HRESULT SetTecTarget(int32_t tenths);
    HRESULT SetFan(uint16_t speed);
    HRESULT SetTec(uint32_t on);
    HRESULT SetHeat(uint16_t level);
    HRESULT SetLightSource(uint16_t level);
    HRESULT SetHdrThreshold(uint32_t value);
    HRESULT PlbSetHdrThreshold(uint16_t value);
    HRESULT SetHdrKb(uint32_t packed);
    HRESULT PlbSetHdrKb(uint16_t k, uint16_t b);
    HRESULT SetLevelRangeV2(int16_t mode, const int32_t* rect, const uint16_t* low,
                            const uint16_t* high);
    HRESULT SetLevelRange(const uint8_t low[4], const uint8_t high[4]);
    HRESULT SetLinearLut(const uint8_t* table8, const uint16_t* table16);
    void ReloadDefectsForRes();
    HRESULT SendAeRect();
    HRESULT SendAwbRect();
    HRESULT SendIspRects();

    uint32_t GetTec() const;
    // The sensor temperature (tenths of a degree), read while no cooler
    // switch is on its way to the camera; 1 (nothing read) before the
    // device is open.
    HRESULT ReadTemperature(int16_t* tenths);
    HRESULT GetBlackLevel(uint32_t* out) const;
    uint8_t GetCG() const;
    uint8_t GetLowNoise() const;

    // ---- Callbacks the camera object installs ----
    std::function<void(uint32_t)> onEvent;
    std::function<void(uint16_t)> onExposure;
    std::function<void()> onChrome;
    std::function<void(int, int, int, int, int)> ffcHook, dfcHook, fpncHook;
    OneShot<int32_t, int32_t> tempTintResult;
    OneShot<const int32_t*> gainResult;
    OneShot<const uint16_t*> blackResult;

    // ---- Fields (defaults are the constructor's) ----
    uint32_t resolutionCount = 0;
    const PlExpoLimit* expoLimitTable = nullptr;
    uint8_t formatCount = 0;
    uint8_t preciseMode = 0;
    uint8_t globalReset = 0;
    uint8_t lowPower = 0;
    uint8_t readoutMode = 0;
    uint8_t extraBlockValid = 0;
    uint8_t extraBlock[32] = {};
    PlDefects defects;
    uint32_t modeTimeMin = 0, modeTimeMax = 0, videoModeTime = 0;
    uint8_t started = 0;
    uint8_t ispActive = 0;
    uint16_t blackLevel = 0;
    uint16_t fanSpeed = 0;
    // Read by the host's thread (get_Speed) while a still capture's end on
    // the delivery thread puts the video speed back.
    std::atomic<uint16_t> speed{0};
    uint8_t denoise = 0;
    uint8_t bandwidth = 100;
    uint8_t overclock = 0;
    uint32_t pendingDeviceWord = 0;
    uint8_t usmRadius = 2;
    uint8_t usmThreshold = 0;
    uint16_t usmStrength = 0;
    uint32_t tecOn = 0;
    uint32_t binSkipMode = 0;
    int32_t tecTarget = 0;
    uint16_t heat = 0, lightSource = 0;
    uint32_t triggerExpoTime = 0, videoExpoTime = 0;
    int16_t levelRangeMode = 0;
    uint16_t levelRangeAux = 0;
    int32_t levelRangeRect[4] = {};
    uint32_t hdrK = 0, hdrB = 0, hdrThreshold = 0;
    // Exposure range and current values written by the driver's factory.
    uint32_t expoMin = 0, expoMax = 0, expoDefault = 0;
    uint32_t curExpoTime = 0, expoCeiling = 0;
    uint16_t curGain = 100;
    // The software sharpening values, kept across pipeline re-creation.
    uint8_t softUsmRadius = 2;
    uint8_t softUsmThreshold = 0;
    // The exposure time and gain last sent to the device (under expoMutex_).
    uint32_t appliedTime = 0;
    uint16_t appliedGain = 0;
    // Exposure times of the sequencer's entries 1 to n (entry k at index k - 1).
    std::vector<uint32_t> sequencerTimes;
    // The AUTOEXPO_TRIGGER option: automatic exposure also in trigger mode.
    uint8_t autoExpoTrigger = 0;

  protected:
    bool HasFlag(uint64_t flag) const { return (entry_.flags & flag) != 0; }
    bool HasTreeData() const { return cfg && cfg->hasTree(); }
    bool DeviceOpen() const;
    uint8_t DepthShift() const;
    // Re-applies what a new pipeline does not carry (software sharpening).
    void ReapplyOwnerValues();

  private:
    void ConstructFormats();
    void SendHardwarePercent();
    void SendPendingAndHdr();
    void LoadNeutralIsp();
    void ResendDeviceState();
    void ApplyStoredLevelRange();
    HRESULT ApplyStoredAeMaximum();
    int32_t StorePresetList();
    void MakePresetRecord(PresetFields& fields, uint8_t highFullwell);
    void MakeFactoryRecord(PresetFields& fields);
    uint8_t SafePresetFormat(const PlState& state) const;
    void MakePresetSafe(PresetFields& fields) const;
    void ApplyPresetCamera(const PresetFields& fields, uint8_t format);
    // The exposure procedures' work under expoMutex_; `notice` is set to the
    // gain to announce once the lock is released.
    // The time the device is to get: the real time within the present mode's range.
    HRESULT DeviceExpoTime(uint32_t& time);
    HRESULT SendExpoTimeLocked(bool force, std::optional<uint16_t>& notice);
    HRESULT SendExpoGainLocked(uint16_t gain, bool force, std::optional<uint16_t>& notice);
    void SendExpoBothLocked(uint16_t gain, std::optional<uint16_t>& notice);

    // The camera device as the pipeline sees it.
    class DeviceView : public PlDevice {
      public:
        explicit DeviceView(PlBase& owner) : owner_(owner) {}
        bool TriggerMode() const override;
        PlRect RegionRect() const override;
        PlRect SensorRect() const override;
        bool TakeSensorRectPending() override;
        HRESULT bWriteRoi(const PlRect& rect) override;
        uint8_t QuerySoftwareTone() override;
        uint8_t QueryDeviceAe() override;
        uint8_t QueryAntiShutter() override;

      private:
        PlBase& owner_;
    };

    PlBaseModel entry_;  // own copy: order code 4 marks it monochrome
    Cam* device_ = nullptr;
    DeviceView view_{*this};
    std::mutex tecLock_;  // one cooler switch at a time
    // One exposure procedure at a time: the host's setters and start-up and
    // the grab thread's automatic exposure both send the time and gain and
    // keep the last-sent values. Taken before the slot lock and the device's
    // own locks; recursive, so a device write may re-apply the exposure.
    PlMutex expoMutex_{true};
    HRESULT lastSend_ = S_OK;
};

}  // namespace vandrel
