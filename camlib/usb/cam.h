#pragma once
// Root of the device classes: the state every camera device shares, and the
// device operations through which the camera object and the pipeline talk to
// a camera. The transport below (CUsb) and the network device implement it.
//
// Every camera feature is one operation, so the interface is wide; the root
// gives each a default (mostly "not supported", 0x80004001, or "not present",
// 0) and a device class overrides only what its hardware has. The operations
// without a default are supplied by every concrete device class.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "vandrelcam.h"

namespace vandrel {

class Implcfg;

struct DeviceRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const DeviceRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const DeviceRect& o) const { return !(*this == o); }
};

// Transfer statistics of a device. USB devices fill the re-synchronisation
// and bad-packet counts; the other fields belong to network devices.
struct LinkStats {
    uint64_t netBytes = 0;
    uint64_t netPackets = 0;
    uint32_t resyncs = 0;
    uint32_t badPackets = 0;
    uint64_t netLost = 0;
};

// The caller's "still wanted" byte of a frame or pipe read: written by other
// threads (stop), read by the reading thread without a lock.
using RunFlag = std::atomic<uint8_t>;

// Entries of the register-level-range block (bWriteLevelRange).
constexpr size_t kLevelRangePairs = 17;

// Event code of a device that rewrote the region of interest on the camera.
constexpr uint32_t kEventRoiRewritten = 11;

// Receives device-level events (the camera object posts them to the host).
using DeviceEventSink = std::function<void(uint32_t code)>;

class Cam {
  public:
    Cam(uint8_t* currentResolution, const OrvixcamModelInfo* model, Implcfg* settings);
    virtual ~Cam();
    Cam(const Cam&) = delete;
    Cam& operator=(const Cam&) = delete;

    // ---- Connection and stream ----
    // The device is open and usable.
    virtual bool IsOpen() const = 0;
    virtual void GetLinkStats(LinkStats& out) const = 0;
    // USB cameras open through their transport's own sequence instead.
    virtual HRESULT open() { return E_NOTIMPL; }
    virtual void close() {}
    // Called by the start and stop steps; 1 where the device has nothing to do.
    virtual HRESULT SetStreaming(uint8_t on) { return (void)on, S_FALSE; }
    virtual HRESULT ResetDevice() = 0;
    // The camera's own image processor on or off.
    virtual HRESULT IspEn(uint8_t on) = 0;

    // ---- Sensor programming (model drivers) ----
    virtual HRESULT SetExpoTimeInternal(uint32_t us) { return (void)us, E_NOTIMPL; }
    virtual HRESULT SetExpoAGainInternal(uint16_t percent) { return (void)percent, E_NOTIMPL; }
    virtual HRESULT SetExpoBothInternal(uint32_t us, uint16_t percent) {
        return (void)us, (void)percent, E_NOTIMPL;
    }
    // The device takes time and gain in one command (SetExpoBothInternal).
    virtual bool TakesExpoBoth() const { return false; }
    virtual HRESULT SetSpeedInternal(uint16_t level) { return (void)level, E_NOTIMPL; }

    // The whole defect table into a buffer of kDefectMemorySize bytes; bytes read or 0.
    virtual uint32_t ReadDefect(uint8_t* buffer) = 0;
    // Device-side start after the region was written; 1 where there is none.
    virtual HRESULT StartCapture() { return S_FALSE; }
    // Base count of frame re-synchronisations of one frame read.
    virtual uint32_t GetGrabRetries() const { return 1; }
    virtual void SetBitDepthInternal(uint8_t above8Bits) { (void)above8Bits; }
    virtual void ReservedA() {}
    // Re-applies the video or trigger mode after a restart.
    virtual void ApplyTriggerMode(int32_t ignored) { (void)ignored; }
    virtual HRESULT TriggerInternal(uint16_t n) { return (void)n, E_NOTIMPL; }

    // ---- Region of interest ----
    // The requested region aligned to the sensor's steps.
    virtual DeviceRect AlignRoi(const DeviceRect& rect) const = 0;
    // Writes the region to the camera: 0, or the failure of the write (a
    // camera left unprogrammed must not look like a success).
    virtual HRESULT bWriteRoi(const DeviceRect& rect) { return (void)rect, S_OK; }
    virtual HRESULT bWriteRoi(const DeviceRect* list, uint32_t count, const DeviceRect& rect) {
        return (void)list, (void)count, (void)rect, S_OK;
    }
    // Whether the device reads several regions: its failure (0x80004001
    // where it cannot), else 0 with the rectangle bounding them, which is
    // requested and transferred.
    virtual HRESULT MultiRoiBounds(const DeviceRect* list, uint32_t count, DeviceRect& bounding) {
        return (void)list, (void)count, (void)bounding, E_NOTIMPL;
    }
    virtual HRESULT ReservedB() { return E_NOTIMPL; }

    // ---- Identity and memories ----
    virtual HRESULT SetLedState(uint8_t led, uint8_t state, uint16_t period) = 0;
    // Camera memory: bytes transferred, or a negative HRESULT.
    virtual HRESULT ReadEEPROM(uint16_t address, void* buffer, uint32_t length) = 0;
    virtual HRESULT WriteEEPROM(uint16_t address, const void* buffer, uint32_t length) = 0;
    // The 16-bit device value, or a negative HRESULT.
    virtual HRESULT GetDeviceValue() = 0;
    // Flash and parameter transfer of network cameras.
    virtual HRESULT FlashOp(uint32_t command, uint32_t address, void* buffer, uint32_t length) {
        return (void)command, (void)address, (void)buffer, (void)length, E_NOTIMPL;
    }
    // Firmware revision read at open.
    virtual uint16_t QueryRevision() const = 0;
    virtual HRESULT GetProductionDate(char* text, size_t size) {
        return (void)text, (void)size, E_NOTIMPL;
    }
    // Version texts: 16 bytes, NUL-terminated when shorter.
    virtual HRESULT GetFwVersion(char text[16]) = 0;
    virtual HRESULT GetHwVersion(char text[16]) = 0;
    virtual HRESULT GetFpgaVersionText(char* text, size_t size) {
        return (void)text, (void)size, E_NOTIMPL;
    }
    // Re-programmes the readout after the bin/skip switch changed.
    virtual void SetBinSkipInternal(int32_t mode) { (void)mode; }

    // ---- Cooling, heater, fan, sensor modes ----
    virtual HRESULT bSetHeat(uint16_t level) { return (void)level, E_NOTIMPL; }
    virtual HRESULT bSetTec(uint16_t on) { return (void)on, E_NOTIMPL; }
    // Target in tenths of a degree Celsius.
    virtual HRESULT bSetTecTarget(int32_t target) { return (void)target, E_NOTIMPL; }
    // The target as the camera holds it, where the device reads it back.
    virtual HRESULT bGetTecTarget(int32_t* target) { return (void)target, E_NOTIMPL; }
    // 0 = off.
    virtual HRESULT bSetFan(uint16_t speed) { return (void)speed, E_NOTIMPL; }
    virtual HRESULT SetConversionGain(uint8_t value) { return (void)value, E_NOTIMPL; }
    virtual HRESULT SetBlackLevelInternal(uint16_t value) { return (void)value, E_NOTIMPL; }
    // Sensor temperature in tenths of a degree Celsius.
    virtual HRESULT bGetTemperature(int16_t* tenths) { return (void)tenths, E_NOTIMPL; }
    virtual HRESULT ApplyLowNoise() { return E_NOTIMPL; }
    virtual HRESULT ApplyHighFullwell() { return E_NOTIMPL; }

    // ---- Camera image-processor units ----
    virtual HRESULT IspSetWB(const int32_t gains[3]) = 0;
    virtual void IspSetBB(const uint16_t offsets[3]) = 0;
    virtual HRESULT IspSetMatrix(const double matrix[9]) = 0;
    virtual HRESULT IspSetAWBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) = 0;
    virtual HRESULT IspSetAERect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) = 0;
    virtual void IspSetABBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) = 0;
    virtual HRESULT IspSetGamma(const uint16_t* table, uint32_t bitDepth) = 0;
    virtual bool IsNewIsp() const = 0;

    // ---- Frame memory and stream ----
    virtual HRESULT Pause(uint8_t on) = 0;
    virtual HRESULT DdrFlush() = 0;
    // Frame memory real time (1) or buffered (0).
    virtual HRESULT bSetDdrRealtime(uint8_t on) = 0;
    // Precise frame rate, tenths of a frame per second.
    virtual uint32_t GetPreciseFrameRateMax() { return 0; }
    virtual uint32_t GetPreciseFrameRateMin() { return 1; }
    virtual HRESULT SetPreciseFrameRate(uint32_t value) { return (void)value, E_NOTIMPL; }
    virtual HRESULT SetBandwidth(uint8_t percent, uint8_t reapply) {
        return (void)percent, (void)reapply, E_NOTIMPL;
    }
    virtual uint32_t QueryDeviceA() { return 0; }

    // ---- Camera-side processing and device capabilities ----
    virtual bool HasHwSharpening() { return false; }
    virtual HRESULT SetSharpening(uint16_t strength, uint8_t radius, uint8_t threshold) {
        return (void)strength, (void)radius, (void)threshold, E_NOTIMPL;
    }
    virtual bool HasDenoise() { return false; }
    virtual HRESULT SetDenoiseInternal(uint8_t value) { return (void)value, E_NOTIMPL; }
    virtual bool HasReload() { return false; }
    virtual HRESULT Reload() { return E_NOTIMPL; }
    virtual bool HasSequencer() { return false; }
    virtual uint32_t QueryDeviceFlag() { return 0; }
    virtual uint32_t QueryHwPercent() { return 0; }
    virtual HRESULT SetHwPercent(uint8_t percent) { return (void)percent, E_NOTIMPL; }
    virtual bool HasAntiShutter() { return false; }
    virtual HRESULT SetAntiShutter(uint8_t value) { return (void)value, E_NOTIMPL; }
    virtual bool HasDelays() { return false; }
    virtual HRESULT SetExpoPostDelay(uint32_t us) { return (void)us, E_NOTIMPL; }
    virtual HRESULT SetExpoPreDelay(uint32_t us) { return (void)us, E_NOTIMPL; }
    virtual HRESULT SetLinePostDelay(uint32_t value) { return (void)value, E_NOTIMPL; }
    virtual HRESULT SetLinePreDelay(uint32_t value) { return (void)value, E_NOTIMPL; }
    // Device information words; none by default.
    virtual void GetExtraInfo(std::vector<uint32_t>& words) { words.clear(); }
    virtual HRESULT GetNetParam22(uint32_t* value) { return (void)value, E_NOTIMPL; }
    virtual HRESULT SetGlobalResetInternal(uint8_t on) { return (void)on, E_NOTIMPL; }
    virtual bool HasGlobalReset() { return false; }

    // ---- Exposure sequencer, heartbeat, hardware events, test pattern ----
    virtual HRESULT GetSequencerOn(uint8_t* on) { return (void)on, E_NOTIMPL; }
    virtual HRESULT SetSequencerOn(uint8_t on) { return (void)on, E_NOTIMPL; }
    virtual HRESULT SetSequencerNumber(uint16_t n) = 0;
    virtual HRESULT SetSequencerExpoTime(uint16_t index, uint32_t us) {
        return (void)index, (void)us, E_NOTIMPL;
    }
    virtual HRESULT SetSequencerExpoGain(uint16_t index, uint16_t percent) {
        return (void)index, (void)percent, E_NOTIMPL;
    }
    virtual HRESULT GetHeartbeat(uint16_t* ms) { return (void)ms, E_NOTIMPL; }
    virtual HRESULT SetHeartbeat(uint16_t ms) { return (void)ms, E_NOTIMPL; }
    // 1 when the hardware event is on, 0 when off, or a negative HRESULT.
    virtual HRESULT GetHwEvent(uint16_t id) = 0;
    virtual HRESULT SetHwEvent(uint16_t id, uint8_t on) = 0;
    virtual HRESULT SetTestPattern(uint16_t value) = 0;

    // ---- Camera-side level range ----
    virtual HRESULT bEnableLevelRange(uint8_t on) = 0;
    // Two extra words of the level-range block; models that have them fill `out`.
    virtual void CalcLevelRangeExtra(const DeviceRect& window, uint32_t out[2], uint32_t width) {
        (void)window, (void)out, (void)width;
    }
    virtual uint32_t GetLevelRangeAlign() const { return 4; }
    // Levels are four u16 each; null window: the stored region.
    virtual HRESULT bWriteLevelRange(int16_t mode, const DeviceRect* window, const uint16_t* low,
                                     const uint16_t* high) = 0;
    virtual HRESULT GetNetParam1024(uint32_t* value) { return (void)value, E_NOTIMPL; }
    virtual HRESULT GetNetParam1025(uint32_t* value) { return (void)value, E_NOTIMPL; }

    // ---- Cooler voltage, light source, name ----
    // The cooler voltage, or a negative value.
    virtual int32_t bGetTecVoltage() { return E_NOTIMPL; }
    virtual HRESULT SetTecVoltageMax(uint16_t value) { return (void)value, E_NOTIMPL; }
    virtual HRESULT SetLightSourceInternal(uint16_t level) { return (void)level, E_NOTIMPL; }
    // The name stored in the camera (64-byte field).
    virtual HRESULT WriteName(const char* name) { return (void)name, E_NOTIMPL; }
    virtual HRESULT ReadName(char name[64]) { return (void)name, E_NOTIMPL; }

    // ---- Data pipes, serial line, guide port: bytes moved, or a negative HRESULT ----
    virtual HRESULT FeedPipe(uint16_t value) { return (void)value, E_NOTIMPL; }
    virtual HRESULT ReadPipe(uint8_t pipe, void* buffer, uint32_t length, const RunFlag* running) {
        return (void)pipe, (void)buffer, (void)length, (void)running, E_NOTIMPL;
    }
    virtual HRESULT WritePipe(uint8_t endpoint, const void* buffer, uint32_t length) {
        return (void)endpoint, (void)buffer, (void)length, E_NOTIMPL;
    }
    virtual HRESULT WriteUart(const void* buffer, uint32_t length) {
        return (void)buffer, (void)length, E_NOTIMPL;
    }
    virtual HRESULT ReadUart(void* buffer, uint32_t length) {
        return (void)buffer, (void)length, E_NOTIMPL;
    }
    // Guide pulse on the guide port (direction 0..3); guiding in progress.
    virtual HRESULT ST4PlusGuide(uint8_t direction, uint32_t ms) {
        return (void)direction, (void)ms, E_NOTIMPL;
    }
    virtual int ST4PlusGuideState() { return 0; }

    // ---- Focus, digital gain, HDR ----
    virtual HRESULT SetFocusPos(int32_t position) { return (void)position, E_NOTIMPL; }
    virtual HRESULT GetFocusPos(int32_t* position) { return (void)position, E_NOTIMPL; }
    // The position the event thread polls on focus-motor models.
    virtual uint16_t QueryFocusPos() { return 0; }
    virtual HRESULT GetDigitalGain(uint16_t* value) { return (void)value, E_NOTIMPL; }
    virtual HRESULT SetDigitalGain(uint16_t value) { return (void)value, E_NOTIMPL; }
    virtual bool HasHdr() { return false; }
    virtual HRESULT SetHdrKbInternal(uint16_t k, uint16_t b) { return (void)k, (void)b, E_NOTIMPL; }
    virtual HRESULT SetHdrThresholdInternal(uint16_t value) { return (void)value, E_NOTIMPL; }
    virtual HRESULT ReservedD() { return E_NOTIMPL; }

    // ---- Network camera access ----
    virtual HRESULT GigeWrite(int8_t kind, uint32_t length, const void* data) {
        return (void)kind, (void)length, (void)data, E_NOTIMPL;
    }
    virtual HRESULT GigeRead(int8_t kind, uint32_t length, void* data) {
        return (void)kind, (void)length, (void)data, E_NOTIMPL;
    }

    // ---- Defect table: bytes moved (0 on a failed transfer), or a negative HRESULT ----
    virtual HRESULT WriteDefect(uint32_t length, const uint8_t* buffer) {
        return (void)length, (void)buffer, E_NOTIMPL;
    }
    virtual HRESULT ReadDefect(uint32_t length, uint8_t* buffer) {
        return (void)length, (void)buffer, E_NOTIMPL;
    }

    virtual HRESULT SetGigeTimeoutMode(uint32_t mode) { return (void)mode, E_NOTIMPL; }
    virtual bool IsSequencerLocked() { return false; }
    virtual HRESULT SetOverclockInternal(uint32_t level) { return (void)level, E_NOTIMPL; }
    virtual uint32_t GetOverclockMax() { return 0; }
    // "major.minor.patch.yyyymmdd" into `text` of `size` bytes.
    virtual HRESULT GetVersionDate(char* text, size_t size) {
        return (void)text, (void)size, E_NOTIMPL;
    }
    virtual HRESULT ResetSensor() { return E_NOTIMPL; }
    virtual uint8_t GetDeviceTableByte(uint32_t index) { return (void)index, 0; }
    virtual HRESULT GetMotorNumber(uint32_t* count) { return (void)count, E_NOTIMPL; }
    virtual HRESULT SetMotorPos(uint32_t index, int32_t position) {
        return (void)index, (void)position, E_NOTIMPL;
    }
    virtual HRESULT SetSelfTrigger(const OrvixcamSelfTriggerSettings& settings) {
        return (void)settings, E_NOTIMPL;
    }
    // Stage position.
    virtual HRESULT SetXY(int32_t x, int32_t y) { return (void)x, (void)y, E_NOTIMPL; }
    virtual HRESULT ResetDefect() { return E_NOTIMPL; }
    virtual bool HasLowPower() { return false; }
    virtual HRESULT SetLowPowerInternal(uint8_t on) { return (void)on, E_NOTIMPL; }
    // Direct control-register access for the camera object.
    virtual HRESULT PutCtrlReg(uint16_t reg, uint16_t value) {
        return (void)reg, (void)value, E_NOTIMPL;
    }
    virtual HRESULT GetCtrlReg(uint16_t reg, uint16_t* value) {
        return (void)reg, (void)value, E_NOTIMPL;
    }
    // The defect-offset record of cameras whose defect lists are shifted per
    // resolution (model flag 18): x, y pairs, one for all lists, one per
    // list or one per resolution; empty where the device has none.
    virtual std::vector<uint16_t> DefectOffsets() { return {}; }
    // The camera corrects defective pixels itself (model flag).
    virtual bool HasHwDefect() { return HasFlag(MF_HW_DEFECT); }
    virtual HRESULT SetHwDefect(uint8_t on) { return (void)on, E_NOTIMPL; }
    virtual HRESULT GigeVendor(const OrvixcamVendorCommand& command, int32_t value) {
        return (void)command, (void)value, E_NOTIMPL;
    }
    virtual bool HasReadoutMode() { return false; }
    virtual HRESULT SetReadoutModeInternal(uint8_t mode) { return (void)mode, E_NOTIMPL; }

    // ---- State shared with the camera object and the pipeline ----
    HRESULT OpenResult() const { return openResult_; }
    // Stored by the model's pipeline adapter after the open sequence.
    void SetOpenResult(HRESULT hr) { openResult_ = hr; }
    const OrvixcamModelInfo* Model() const { return model_; }
    uint64_t ModelFlags() const { return model_ ? model_->flag : 0; }
    bool HasFlag(uint64_t flag) const { return (ModelFlags() & flag) != 0; }
    Implcfg* Settings() const { return settings_; }
    uint32_t NoPacketTimeout() const { return noPacketTimeout_; }
    void SetNoPacketTimeout(uint32_t ms) { noPacketTimeout_ = ms; }
    // 0 = video mode, otherwise a trigger mode.
    uint8_t TriggerMode() const { return triggerMode_; }
    void SetTriggerMode(uint8_t mode) { triggerMode_ = mode; }
    uint8_t Binning() const { return binning_; }
    // Mode 2 runs the sequencer on each external trigger (TRIGGER option 3).
    bool SyncMark() const { return sync_ != 0; }
    void SetSyncMark(bool on) { sync_ = on ? 1 : 0; }
    // Frame memory delivers in real time (1) or buffered (0), as last chosen.
    uint8_t RealTimeByte() const { return realTime_; }
    void SetRealTimeByte(uint8_t on) { realTime_ = on; }
    void SetBinning(uint8_t binning) { binning_ = binning; }
    const DeviceRect& RegionRect() const { return regionRect_; }
    void SetRegionRect(const DeviceRect& rect) { regionRect_ = rect; }
    const DeviceRect& TransferRect() const { return transferRect_; }
    void SetTransferRect(const DeviceRect& rect) { transferRect_ = rect; }
    const std::vector<DeviceRect>& RegionList() const { return regionList_; }
    void SetRegionList(std::vector<DeviceRect> list) { regionList_ = std::move(list); }
    // The region must be written at the next start.
    bool PendingRegion() const { return pendingRegion_ != 0; }
    void SetPendingRegion(bool pending) { pendingRegion_ = pending ? 1 : 0; }
    // Device-level events go to `sink` (empty: dropped).
    void SetEventSink(DeviceEventSink sink) { eventSink_ = std::move(sink); }
    // The pipeline's current resolution index (0 without one).
    uint8_t ResolutionIndex() const { return currentResolution_ ? *currentResolution_ : 0; }

  protected:
    // Width and height of the current resolution of the model (zero without a model).
    OrvixcamResolution CurrentResolution() const;
    // Hands `code` to the event sink, if one is installed.
    void PostDeviceEvent(uint32_t code);

    uint8_t binning_ = 1;  // 1 = no binning
    // Read by the frame read on the grab thread, set from the caller's thread.
    std::atomic<uint8_t> triggerMode_{0};  // 0 = video mode
    uint8_t realTime_ = 0;
    uint8_t sync_ = 0;
    std::atomic<uint32_t> noPacketTimeout_{0};  // ms, 0 = off
    HRESULT openResult_ = E_UNEXPECTED;
    // Set by the caller's thread (bin/skip, speed), taken by the grab thread.
    std::atomic<uint8_t> pendingRegion_{0};
    DeviceRect transferRect_;
    DeviceRect regionRect_;
    std::vector<DeviceRect> regionList_;
    DeviceEventSink eventSink_;
    uint8_t* currentResolution_ = nullptr;
    const OrvixcamModelInfo* model_ = nullptr;
    Implcfg* settings_ = nullptr;  // not owned
    std::mutex grabLock_;          // bulk submission and re-synchronisation
    uint32_t delays_[4] = {};      // exposure and line, pre and post
};

}  // namespace vandrel
