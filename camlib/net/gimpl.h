#pragma once
// GImpl: the device of a network camera. It plays the part a USB model driver
// plays for a USB camera: the device interface (Cam), the pipeline object
// (PlBase) and the input/output lines (IoLines), each operation answered by a
// request over the camera's command channel, by a value of its
// self-description, or by "not supported".
//
// The camera object (the open road's network branch) builds it with a shared
// reference to the discovered camera; the open draws a session id and hands
// over the two frame hooks; the stream engine's receive thread then calls
// the frame hand-off for every complete frame.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/description.h"
#include "net/frame_bytes.h"
#include "net/gcam.h"
#include "pipeline/front_buffer.h"
#include "pipeline/pl_base.h"
#include "settings/io_settings.h"
#include "usb/cam.h"

namespace vandrel {

// A front buffer the camera object lends for one frame: the record, and how
// many bytes its data may hold.
struct FrameLoan {
    FrontBuffer* frame = nullptr;
    size_t capacity = 0;
};
// Hands out a free front buffer (none: the frame is dropped).
using FrameSource = std::function<FrameLoan()>;
// Takes a front buffer back: filled (queued for the pipeline) or not used.
using FrameSink = std::function<void(FrontBuffer* frame, bool filled)>;

// What the hand-off reads of the description, copied once.
struct HandOffLayout {
    uint32_t extrabytes = 0;
    std::vector<FrameInfoEntry> frameinfo;
    double tsclock = 0;
};

// Decodes the trailer (the last `extrabytes` bytes of `data`, `length`
// bytes in all) into the frame information. Each entry reads its value
// `offset` bytes before the end; an entry whose value would not lie whole
// inside the trailer is skipped, and so is a timestamp without a positive
// clock. Answers the presence flags set.
uint32_t DecodeFrameTrailer(const HandOffLayout& layout, const uint8_t* data, size_t length,
                            OrvixcamFrameInfo& info);

// The value "TracerPid" of a process status text: true when a debugger
// traces the process. A text without the line counts as not traced.
bool TracedInStatus(const std::string& statusText);
// The same for this process ("/proc/self/status"; a missing file: not traced).
bool ProcessIsTraced();
// The camera's time-out mode sent for the stored mode (0 follows the debugger).
uint32_t TimeoutModeSent(uint32_t storedMode, bool traced);

class GImpl : public Cam, public PlBase, public IoLines {
  public:
    // The reference to the discovered camera is held from here to close.
    // `model` is the pipeline's model record (its resolutions must outlive
    // the object); `frameBytes` one front buffer.
    GImpl(std::shared_ptr<GCam> camera, const PlBaseModel& model, Implcfg* cfg,
          uint32_t resolutionCount, uint32_t frameBytes);
    ~GImpl() override;

    // ---- Connection (gimpl_session.cpp) ----
    // Opens the device on the first call with these hooks; later calls do
    // nothing unless the stored result is 0x8000FFFF. The stored result.
    HRESULT OpenOnce(FrameSource source, FrameSink sink);
    // PlBase's open-once with the hooks given last.
    HRESULT OpenDevice() override;
    HRESULT open() override;
    void close() override;
    // This object holds a session of the camera.
    bool IsOpen() const override;
    HRESULT SetStreaming(uint8_t on) override;
    // The camera object's start and stop of the camera.
    HRESULT StartStream(int32_t resolution);
    void StopStream();
    HRESULT SetGigeTimeoutMode(uint32_t mode) override;
    // The session id this object holds (0: none).
    uint8_t SessionId() const { return sid_.load(); }
    // The discovered camera, while the object holds it.
    std::shared_ptr<GCam> Camera() const { return std::atomic_load(&camera_); }

    // ---- Frame hand-off (gimpl_handoff.cpp), on the receive thread ----
    void OnFrame(const PacketSlot* const* slots, uint32_t count);
    // The engine's events: to the device's event function (the camera
    // object's event delivery, installed once by the camera object).
    void OnEvent(uint32_t code, uint32_t value);
    void SetEventFunction(std::function<void(uint32_t)> function);

    // ---- Device operations answered by requests (gimpl.cpp) ----
    void GetLinkStats(LinkStats& out) const override;
    HRESULT ResetDevice() override;
    HRESULT IspEn(uint8_t on) override;
    HRESULT SetExpoTimeInternal(uint32_t us) override;
    HRESULT SetExpoAGainInternal(uint16_t percent) override;
    HRESULT SetExpoBothInternal(uint32_t us, uint16_t percent) override;
    bool TakesExpoBoth() const override { return true; }
    HRESULT SetSpeedInternal(uint16_t level) override;
    HRESULT StartCapture() override;
    void ApplyTriggerMode(int32_t ignored) override;
    HRESULT TriggerInternal(uint16_t n) override;
    DeviceRect AlignRoi(const DeviceRect& rect) const override;
    HRESULT bWriteRoi(const DeviceRect& rect) override;
    HRESULT bWriteRoi(const DeviceRect* list, uint32_t count, const DeviceRect& rect) override;
    HRESULT SetLedState(uint8_t led, uint8_t state, uint16_t period) override;
    HRESULT GetDeviceValue() override { return E_NOTIMPL; }
    uint16_t QueryRevision() const override;
    HRESULT GetProductionDate(char* text, size_t size) override;
    HRESULT GetFwVersion(char text[16]) override;
    HRESULT GetHwVersion(char text[16]) override;
    HRESULT GetFpgaVersionText(char* text, size_t size) override;
    void SetBinSkipInternal(int32_t mode) override;
    HRESULT bSetHeat(uint16_t level) override;
    HRESULT bSetTec(uint16_t on) override;
    HRESULT bSetTecTarget(int32_t target) override;
    HRESULT bSetFan(uint16_t speed) override;
    HRESULT SetConversionGain(uint8_t value) override;
    HRESULT SetBlackLevelInternal(uint16_t value) override;
    HRESULT bGetTemperature(int16_t* tenths) override;
    HRESULT ApplyLowNoise() override;
    HRESULT IspSetWB(const int32_t gains[3]) override;
    void IspSetBB(const uint16_t offsets[3]) override;
    HRESULT IspSetMatrix(const double matrix[9]) override;
    HRESULT IspSetAWBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) override;
    HRESULT IspSetAERect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) override;
    void IspSetABBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) override;
    HRESULT IspSetGamma(const uint16_t* table, uint32_t bitDepth) override;
    bool IsNewIsp() const override;
    HRESULT Pause(uint8_t on) override;
    HRESULT DdrFlush() override;
    HRESULT bSetDdrRealtime(uint8_t on) override;
    uint32_t QueryDeviceA() override;
    bool HasHwSharpening() override;
    HRESULT SetSharpening(uint16_t strength, uint8_t radius, uint8_t threshold) override;
    bool HasDenoise() override;
    HRESULT SetDenoiseInternal(uint8_t value) override;
    bool HasSequencer() override;
    uint32_t QueryDeviceFlag() override;
    uint32_t QueryHwPercent() override;
    HRESULT SetHwPercent(uint8_t percent) override;
    bool HasAntiShutter() override;
    HRESULT SetAntiShutter(uint8_t value) override;
    bool HasDelays() override;
    HRESULT SetExpoPostDelay(uint32_t us) override;
    HRESULT SetExpoPreDelay(uint32_t us) override;
    HRESULT SetLinePostDelay(uint32_t value) override;
    HRESULT SetLinePreDelay(uint32_t value) override;
    HRESULT GetNetParam22(uint32_t* value) override;
    HRESULT SetGlobalResetInternal(uint8_t on) override;
    bool HasGlobalReset() override;
    HRESULT GetSequencerOn(uint8_t* on) override;
    HRESULT SetSequencerOn(uint8_t on) override;
    HRESULT SetSequencerNumber(uint16_t n) override;
    HRESULT SetSequencerExpoTime(uint16_t index, uint32_t us) override;
    HRESULT SetSequencerExpoGain(uint16_t index, uint16_t percent) override;
    HRESULT GetHwEvent(uint16_t id) override;
    HRESULT SetHwEvent(uint16_t id, uint8_t on) override;
    HRESULT SetTestPattern(uint16_t value) override;
    HRESULT bEnableLevelRange(uint8_t on) override;
    HRESULT bWriteLevelRange(int16_t mode, const DeviceRect* window, const uint16_t* low,
                             const uint16_t* high) override;
    HRESULT GetNetParam1024(uint32_t* value) override;
    HRESULT GetNetParam1025(uint32_t* value) override;
    int32_t bGetTecVoltage() override;
    HRESULT SetTecVoltageMax(uint16_t value) override;
    HRESULT SetLightSourceInternal(uint16_t level) override;
    HRESULT WriteName(const char* name) override;
    HRESULT ReadName(char name[64]) override;
    HRESULT WriteUart(const void* buffer, uint32_t length) override;
    HRESULT ReadUart(void* buffer, uint32_t length) override;
    bool HasHdr() override;
    HRESULT SetHdrKbInternal(uint16_t k, uint16_t b) override;
    HRESULT SetHdrThresholdInternal(uint16_t value) override;
    HRESULT SetOverclockInternal(uint32_t level) override;
    uint32_t GetOverclockMax() override;
    HRESULT ResetSensor() override;
    HRESULT SetXY(int32_t x, int32_t y) override;
    HRESULT ResetDefect() override;
    bool HasLowPower() override;
    HRESULT SetLowPowerInternal(uint8_t on) override;
    HRESULT PutCtrlReg(uint16_t reg, uint16_t value) override;
    HRESULT GetCtrlReg(uint16_t reg, uint16_t* value) override;
    std::vector<uint16_t> DefectOffsets() override;
    bool HasHwDefect() override;
    HRESULT SetHwDefect(uint8_t on) override;
    HRESULT GigeVendor(const OrvixcamVendorCommand& command, int32_t value) override;
    bool HasReadoutMode() override;
    HRESULT SetReadoutModeInternal(uint8_t mode) override;

    // ---- Precise frame rate and bandwidth (gimpl_timing.cpp) ----
    uint32_t GetPreciseFrameRateMax() override;
    uint32_t GetPreciseFrameRateMin() override;
    HRESULT SetPreciseFrameRate(uint32_t value) override;
    HRESULT SetBandwidth(uint8_t percent, uint8_t reapply) override;

    // ---- Camera memory, flash, defect table (gimpl_memory.cpp) ----
    HRESULT ReadEEPROM(uint16_t address, void* buffer, uint32_t length) override;
    HRESULT WriteEEPROM(uint16_t address, const void* buffer, uint32_t length) override;
    HRESULT FlashOp(uint32_t command, uint32_t address, void* buffer, uint32_t length) override;
    uint32_t ReadDefect(uint8_t* buffer) override;
    using Cam::ReadDefect;

    // ---- Raw network access (gimpl_access.cpp) ----
    HRESULT GigeWrite(int8_t kind, uint32_t length, const void* data) override;
    HRESULT GigeRead(int8_t kind, uint32_t length, void* data) override;

    // ---- Input/output lines (gimpl_access.cpp) ----
    void SetTriggerSource(uint8_t source) override;
    HRESULT IoControl(uint32_t line, uint32_t command, uint32_t value) override;
    HRESULT IoDispatch(uint32_t line, uint32_t command, int32_t value, int32_t* out) override;
    HRESULT IoUartWrite(const uint8_t* bytes, uint32_t count) override;
    HRESULT IoUartRead(uint16_t* out) override;
    bool IoCapability() override;

    // ---- PlBase (gimpl.cpp) ----
    int ReadFrame(FrontBuffer& frame, uint32_t width, uint32_t height, const PlRect* sensorRect,
                  const std::atomic<uint8_t>* running) override;
    HRESULT SetupIsp() override { return S_OK; }
    HRESULT SetLightFrequency(uint8_t mode) override { return (void)mode, S_OK; }
    void WriteDeviceData(const uint8_t* data, uint32_t length) override;
    void GetTriggerLimits(uint32_t* percent, uint32_t* addMs, uint32_t* third) const override;
    uint32_t CoolerVoltageRange() const override;

    // Both bases answer the model flags alike; the device's answer is used.
    using Cam::HasFlag;

    // The longest camera name: the camera keeps and reports 127 bytes.
    static constexpr size_t kNameMax = 127;
    static constexpr uint32_t kNameTimeoutMs = 190;

    // The request time-out of a block read or write of `length` bytes:
    // 190 ms and 3 ms per 15 bytes in `per` (128 for reads, 64 for writes).
    static uint32_t BlockTimeoutMs(uint32_t length, uint32_t per);

  protected:
    // A session to send on: the camera when this object holds its session,
    // else null with `hr` the reason (the failed open, or 0x8000FFFF).
    std::shared_ptr<GCam> Session(HRESULT& hr) const;
    // The description, while the camera is held (null after close).
    const GDesc* Desc() const;
    // The camera describes parameter `para`.
    bool Has(int32_t para) const;
    // Queued puts: 0 once queued.
    HRESULT Put(uint32_t para, uint32_t value);
    HRESULT PutRecord(uint32_t para, const ValueWords& value);
    HRESULT PutIfHas(int32_t para, uint32_t value);
    // A get: the value, cached or asked.
    HRESULT Get(uint32_t para, uint32_t& value);

  private:
    void SeedPipelineDefaults(const GDesc& desc);
    HRESULT OpenSession();
    void ApplyTimeoutMode();
    void FrameHandOff(const PacketSlot* const* slots, uint32_t count, const FrameLoan& loan);
    uint64_t FramePixels(const FrontBuffer& frame) const;
    // The checks both EEPROM directions share: S_OK to go on, S_FALSE for
    // nothing to move (length 0), else the error to answer.
    HRESULT EepromAccess(uint16_t address, const void* buffer, uint32_t length) const;
    HRESULT ReadEepromChunk(uint32_t address, uint8_t* to, uint32_t length);
    HRESULT ReadAreaPage(uint32_t index, uint32_t offset, uint8_t* buffer, uint32_t length);

    std::shared_ptr<GCam> camera_;  // atomic loads and stores: close clears it
    HandOffLayout layout_;
    FrameSource frameSource_;
    FrameSink frameSink_;
    std::atomic<uint8_t> sid_{0};
    std::function<void(uint32_t)> eventFunction_;
    uint32_t timeoutMode_ = 0;  // as GIGETIMEOUT stored it (0 to 2)
};

}  // namespace vandrel
