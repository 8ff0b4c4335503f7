#pragma once
// BaseImpl: the model-independent camera object. Every open camera is one
// BaseImpl joined by its model's factory with the model's device object and
// pipeline object; the handle a host holds is the object's ICam part.
//
// Locks, each guarding its own data and taken one at a time: the front-buffer
// list mutex and the statistics mutex (FrontBufferImpl), the frame-queue mutex
// with the back condition (queues_), the still-request mutex and the
// event-queue mutex; each SignalFlag has its own.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "api/camera/camera_interfaces.h"
#include "api/camera/frame_queues.h"
#include "api/camera/front_buffer_ring.h"
#include "api/camera/host_tables.h"
#include "api/camera/lens_port.h"
#include "api/camera/option_values.h"
#include "api/camera/pipeline_owner.h"
#include "api/camera/stream_callbacks.h"
#include "api/camera/stream_threads.h"
#include "base/aligned_buffer.h"
#include "base/load_settings.h"
#include "base/signal_flag.h"
#include "base/wide_path.h"
#include "settings/settings_dump.h"
#include "settings/settings_memory.h"
#include "usb/cam.h"
#include "vandrelcam.h"

namespace vandrel {

class CUsb;
class Implcfg;
class IoLines;

// Thread states of the grab and pipeline threads.
enum StreamState : int {
    kStateStopped = 0,
    kStateInterrupt = 1,  // asked to park
    kStateParked = 2,
    kStateRunning = 3,
};
// The delivery state (the pipeline thread's word) while pullax holds a frame
// of a camera that runs without a pipeline thread: the pull marker.
constexpr int kStatePulling = 2;

// A queued still request.
struct StillRequest {
    uint32_t resolution = 0;
    uint32_t count = 0;
    void* user = nullptr;  // handed back with each delivered still
    uint8_t raw = 0;       // deliver raw sensor data
};

// What a model's StillFrame hands back: status (1 a still, 0 the read gave up,
// negative an error), pixel format and frame information of the still.
struct StillFrameResult {
    int32_t status = 0;
    uint8_t pixelFormat = 0;
    OrvixcamFrameInfo info{};
};

using FrameHookCallback = void (*)(const void* raw, const int32_t* regionPair, uint8_t pixelFormat,
                                   void* context);

// What get_GrabStats hands back: the grab counters of a USB camera, or the
// engine's record of a network camera.
struct GrabStats {
    uint32_t grabOk = 0;
    uint32_t grabRetry = 0;
    uint32_t grabError = 0;
    uint32_t lastSequenceGap = 0;
    uint32_t directRetry = 0;
    uint32_t badPacket = 0;
    uint64_t netReceived = 0;
    uint64_t netLost = 0;
};

// Counters of the stream (who counts what: the stream threads). Written by
// one thread each, read by any.
struct StreamCounters {
    std::atomic<uint32_t> grabOk{0};
    std::atomic<uint32_t> grabRetry{0};
    std::atomic<uint32_t> grabError{0};
    std::atomic<uint32_t> lastSequenceGap{0};
    std::atomic<uint32_t> lastSequence{0xFFFFFFFFu};
    std::atomic<uint32_t> frontWaits{0};
    std::atomic<uint32_t> backWaits{0};
    std::atomic<uint32_t> processed{0};
    std::atomic<uint32_t> imageEvents{0};
    std::atomic<uint32_t> imagesPulled{0};
    std::atomic<uint32_t> stillEvents{0};
    std::atomic<uint32_t> stillsPulled{0};
};

class BaseImpl : public ImplBase,
                 public IStillImage,
                 public ISerialNumber,
                 public IInternal,
                 public IPreset,
                 public ImplCallback,
                 public IVersion,
                 public IST4,
                 public FrontBufferImpl,
                 public IUpdate,
                 public IAF {
  public:
    static constexpr int16_t kNoTemperature = 1001;
    // Host address 0 of the camera-memory window lies here in a USB camera.
    static constexpr uint32_t kUsbMemoryWindow = 192;
    // The camera's hardware event that reports the lens status.
    static constexpr uint16_t kHwEventLensStatus = 0xF001;

    // Built by a model's factory (or the network open road), which then sets
    // the links and runs FirstOpen.
    BaseImpl(uint32_t rawBufferSize, const OrvixcamModelInfo* model, std::unique_ptr<Implcfg> cfg);
    virtual ~BaseImpl();
    BaseImpl(const BaseImpl&) = delete;
    BaseImpl& operator=(const BaseImpl&) = delete;

    // ---- IUnknown, for every interface of the object ----
    HRESULT QueryInterface(const Iid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- ICam ----
    HRESULT get_FrameRate(uint32_t* frames, uint32_t* ms, uint32_t* total) override;
    // Options by number (api/options).
    HRESULT put_Option(uint32_t id, int32_t value) override;
    HRESULT get_Option(uint32_t id, int32_t* value) override;
    HRESULT put_LEDState(uint16_t led, uint16_t state, uint16_t period) override;
    HRESULT read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) override;
    HRESULT write_EEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) override;
    void Close() override;
    HRESULT get_FrameStats(uint32_t* frames, uint32_t* ms, uint32_t* totalGrabbed,
                           uint32_t* delivered, uint32_t* totalDelivered) override;
    // Pulling frames (pull_ops.cpp).
    HRESULT PullImage(void* buffer, int32_t bits, int32_t rowPitch,
                      OrvixcamFrameInfoV2* info) override;
    HRESULT PullStillImage(void* buffer, int32_t bits, int32_t rowPitch,
                           OrvixcamFrameInfoV2* info) override;
    HRESULT WaitImageV3(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                        OrvixcamFrameInfoV3* info) override;
    HRESULT WaitStillImageV3(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                             OrvixcamFrameInfoV3* info) override;
    // The plug-ins' frame entries (host_pull.cpp, buffer_records.cpp).
    HRESULT pullax(void* buffer, uint32_t length, void* cancelEvent, uint64_t* timestamp) override;
    HRESULT pullaxstill(void* buffer, uint32_t length, void* cancelEvent) override;
    void TakeVideoBuffer(BufferRecord* record) override;
    void TakeStillBuffer(BufferRecord* record) override;
    void ReturnVideoBuffer(BufferRecord* record) override;
    void FreeStillBuffer(BufferRecord* record) override;
    HRESULT PullImageWithTimeout(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                                 OrvixcamFrameInfo* info) override;
    HRESULT PullStillImageWithTimeout(uint32_t timeout, void* buffer, int32_t bits,
                                      int32_t rowPitch, OrvixcamFrameInfo* info) override;
    // One-shot balance (one_shot_hooks.cpp).
    HRESULT AwbOnce(PVANDRELCAM_TEMPTINT_CALLBACK callback, void* context) override;
    HRESULT AwbInit(PVANDRELCAM_WBGAIN_CALLBACK callback, void* context) override;
    HRESULT AbbOnce(PVANDRELCAM_BLACKBALANCE_CALLBACK callback, void* context) override;
    // Field corrections, defect table, analogue offset (camera_corrections.cpp).
    // One-shot captures: 0x8000FFFF while the camera is not streaming.
    HRESULT FfcOnce() override;
    HRESULT DfcOnce() override;
    HRESULT FpncOnce() override;
    // The status reports and switches: the FFC, DFC and FPNC options.
    HRESULT get_Ffc(int32_t* status) override;
    HRESULT put_Ffc(int32_t status) override;
    HRESULT get_Dfc(int32_t* status) override;
    HRESULT put_Dfc(int32_t status) override;
    HRESULT get_Fpnc(int32_t* status) override;
    HRESULT put_Fpnc(int32_t status) override;
    // Correction files (path passed to the file open unchanged). The wide
    // forms are the Windows build's (UTF-16 paths); every build has them.
    // The form of the build's path type is ICam's operation.
    HRESULT FfcImport(const char* path);
    HRESULT FfcExport(const char* path);
    HRESULT DfcImport(const char* path);
    HRESULT DfcExport(const char* path);
    HRESULT FpncImport(const char* path);
    HRESULT FpncExport(const char* path);
    HRESULT FfcImport(const WidePathChar* path);
    HRESULT FfcExport(const WidePathChar* path);
    HRESULT DfcImport(const WidePathChar* path);
    HRESULT DfcExport(const WidePathChar* path);
    HRESULT FpncImport(const WidePathChar* path);
    HRESULT FpncExport(const WidePathChar* path);
    // The FFC, DFC and FPNC options: the status switch and its report.
    HRESULT PutCorrectionStatus(FieldKind kind, int32_t value);
    int32_t GetCorrectionStatus(FieldKind kind);
    // The camera's defect area as bytes (passed on to the device: bytes
    // moved, or a failure).
    HRESULT ReadDefect(uint32_t length, void* buffer);
    HRESULT WriteDefect(uint32_t length, const void* buffer);
    // Reads the camera's defect table again, the stream stopped around it
    // (the device's own reset where it corrects defects itself).
    HRESULT ResetDefect();
    // The analogue-offset record of `length` data bytes (at most 14).
    HRESULT WrAdOffset(const void* data, uint8_t length);
    HRESULT RdAdOffset(void* data, uint8_t length);
    // "20" and the production date digits, NUL-terminated (10 bytes).
    HRESULT GetProductionDate(char* out);

    // ---- ISerialNumber and IVersion (camera_identity.cpp, update_interface.cpp) ----
    HRESULT get_ModelName(char* name) override;
    HRESULT get_FwVersion(char* text) override;
    HRESULT get_HwVersion(char* text) override;
    HRESULT get_FpgaVersion(char* text) override;

    // ---- IUpdate (update_interface.cpp): vendor requests of a USB camera,
    // the flash access of a network camera's device ----
    HRESULT WriteFlashBlock(const void* data, uint32_t length, uint32_t address) override;
    HRESULT QueryFlashStatus() override;
    HRESULT SetProgramMode(uint8_t mode) override;
    HRESULT SendUpdateRequest30() override;
    HRESULT SendUpdateRequestFE() override;
    HRESULT ReadFlashBlock(void* buffer, uint32_t length, uint32_t address) override;
    HRESULT PollFlashStatus(uint8_t index) override;
    HRESULT bFWWrite(uint32_t length, const void* data) override;
    HRESULT bFWRead(uint32_t length, void* buffer) override;
    HRESULT get_DeviceBuildVersion(char* text, uint32_t size) override;
    HRESULT ProgramFpga(uint8_t action, const uint8_t* image, uint32_t length,
                        PVANDRELCAM_PROGRESS_CALLBACK callback, void* context) override;

    // ---- Device operations (api/device_ops) ----
    // Camera memory, flash, serial line, pipes, guide port (memory_ops.cpp,
    // line_ops.cpp).
    HRESULT RdEEPROM(uint32_t address, uint8_t* buffer, uint32_t length) override;
    HRESULT WrEEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) override;
    HRESULT rwc_Flash(uint32_t action, uint32_t address, uint32_t length, void* data) override;
    HRESULT read_UART(uint8_t* buffer, uint32_t length) override;
    HRESULT write_UART(const uint8_t* buffer, uint32_t length) override;
    HRESULT read_Pipe(uint32_t pipe, void* buffer, uint32_t length) override;
    HRESULT write_Pipe(uint32_t pipe, const void* buffer, uint32_t length) override;
    HRESULT feed_Pipe(uint32_t pipe) override;
    HRESULT ST4PlusGuide(uint32_t direction, uint32_t duration) override;
    HRESULT ST4PlusGuideState() override;
    HRESULT ST4Guide(uint32_t direction, uint32_t duration) override;
    HRESULT ST4GuideState() override;
    HRESULT get_DeviceValue() override;
    // Input/output lines (io_control.cpp).
    HRESULT IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) override;
    // Identity (identity_ops.cpp).
    HRESULT get_SerialNumber(char serial[32]) override;
    HRESULT get_ProductionDate(char* text) override;
    HRESULT get_Revision(uint16_t* revision) override;
    const OrvixcamModelInfo* query_Model() override;
    HRESULT set_Name(const char* name) override;
    HRESULT query_Name(char name[64]) override;
    HRESULT get_UsbIds(uint16_t* vendorId, uint16_t* productId) override;
    // Cooling (cooling_ops.cpp).
    HRESULT get_Temperature(int16_t* temperature) override;
    HRESULT put_Temperature(int16_t temperature) override;
    HRESULT get_TECTarget(int32_t* target) override;
    HRESULT put_TECTarget(int32_t target) override;
    HRESULT get_TEC(int32_t* on) override;
    HRESULT put_TEC(int32_t on) override;
    HRESULT get_Fan(uint16_t* speed) override;
    HRESULT put_Fan(uint16_t speed) override;
    HRESULT get_FanMaxSpeed() override;
    // Answers of the model row (model_queries.cpp).
    HRESULT get_ModelFlags(uint64_t* flags) override;
    const char* get_ModelExtra() override;
    bool get_ModelLimit() override;
    HRESULT get_DefaultWBGain(uint32_t gains[3]) override;
    HRESULT get_DefaultColorMatrix(double matrix[9]) override;
    HRESULT get_MaxFrameRate(uint32_t index) override;
    HRESULT get_MaxFrameRate() override;
    HRESULT get_PixelSize(uint32_t index, float* width, float* height) override;
    HRESULT get_DeviceTableByte(int32_t index, int32_t* out) override;
    HRESULT get_FocusMotor(OrvixcamFocusMotor* motor) override;
    // Requests passed through to the device (device_requests.cpp).
    HRESULT VenReq(uint8_t masked, uint8_t request, uint8_t requestType, uint16_t index,
                   uint16_t value, void* data, uint32_t length, uint32_t* transferred) override;
    HRESULT GigeWrite(int8_t kind, uint32_t length, const void* data) override;
    HRESULT GigeRead(int8_t kind, uint32_t length, void* data) override;
    HRESULT GigeVendor(const OrvixcamVendorCommand& command, int32_t value) override;
    HRESULT SetHwEvent(uint16_t code, int32_t on, void* data, uint32_t value1,
                       uint32_t value2) override;
    HRESULT put_XY(int32_t x, int32_t y) override;
    HRESULT query_DeviceA() override;
    HRESULT query_DeviceB() override;
    HRESULT query_DeviceState() override;
    HRESULT query_DeviceFlag() override;
    HRESULT query_DeviceInfo() override;
    HRESULT put_DeviceParam(uint16_t value) override;
    HRESULT get_PipelineParam(uint32_t* first, uint32_t* second, uint32_t* third) override;
    HRESULT AfWrite(uint16_t reg, uint16_t value) override;
    HRESULT AfRead(uint16_t reg, uint16_t* value) override;
    // Lens and autofocus (lens_ops.cpp).
    HRESULT get_LensInfo(OrvixcamLensInfo* info) override;
    HRESULT get_AFState(OrvixcamAFState* state) override;
    HRESULT put_AFMode(uint32_t mode) override;
    HRESULT put_AFRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
    HRESULT put_AFAperture(uint8_t aperture) override;
    HRESULT put_AFFMPos(int32_t position) override;
    HRESULT AAF(int32_t action, int32_t outValue, void* inValue) override;
    // The lens controller, or null (models without autofocus, "disableaf").
    LensPort* Lens() const { return lens_.get(); }
    // Presets (preset_ops.cpp).
    HRESULT get_PresetCount() override;
    HRESULT get_PresetName(char name[128]) override;
    HRESULT get_Preset(uint32_t index, uint8_t record[376]) override;
    HRESULT SavePreset(const char* name) override;
    HRESULT LoadPreset(int32_t index) override;
    HRESULT UpdatePreset(uint32_t index) override;
    HRESULT put_PresetTable(const uint8_t* records, uint32_t count) override;

    // ---- ImplCallback (one_shot_hooks.cpp) ----
    int OnExposure() override;
    int OnTempTint(int32_t temperature, int32_t tint) override;
    int OnWBGain(const int32_t gains[3]) override;
    int OnChrome() override;
    int OnBlackBalance(const uint16_t offsets[3]) override;
    void OnFfcDone() override;
    void OnDfcDone() override;
    void OnFpncDone() override;

    // ---- What every model class supplies ----
    // Brings the sensor to streaming at `resolution` (start step).
    virtual HRESULT StartCamera(int32_t resolution) = 0;
    // Puts the sensor into standby (stop).
    virtual void StopCamera() = 0;
    // Switches the sensor for a still at `resolution` (on 1) and back (on 0).
    virtual void StillCapture(int32_t resolution, uint8_t on, uint8_t raw) = 0;
    // Grabs and processes one still frame.
    virtual void StillFrame(StillFrameResult& result, void* processed, void* raw, uint8_t bits,
                            const RunFlag* stillRead, uint32_t resolution) = 0;

    // ---- Links, set by the factory after construction ----
    void SetDevice(Cam* device, CUsb* usb);
    void SetPipeline(PipelineOwner* pipeline);
    void SetIo(IoLines* io);

    // Completes the device open, learns the pixel formats, loads the settings
    // and seeds the pipeline and the I/O lines. The device's open result when
    // negative, else 0; the factory ignores it (start reports it again).
    HRESULT FirstOpen();
    // Completes the device open once; the device's open result.
    HRESULT EnsureOpen();

    // ---- Settings store ----
    // What stop (and close, which stops first) does once a streaming camera
    // stopped: the current settings go into the tree, then, with the dump
    // switch on, the tree to its store (an unchanged image is not rewritten).
    void SaveSettingsOnStop();
    // Writes the camera-level keys, then the pipeline's keys, into the tree.
    void SaveCameraSettings();
    // DUMP_CFG: 1 on, 0 off (0 changed, 1 already so), -1 write now;
    // 0x80004001 without a tree, 0x80070057 for other values.
    HRESULT PutDumpCfg(int32_t value);
    // Slot 185: the settings to "*" (the image at the store's address), "0x…"
    // (an image there) or a file path (".json" JSON, else INI).
    HRESULT export_Cfg(const char* text) override;
    // The model and device answers the camera-level keys depend on.
    CameraModel SettingsModel(uint32_t supportedFormats) const;

    // ---- Resolution and region of interest (camera_region.cpp) ----
    HRESULT put_Size(uint32_t width, uint32_t height) override;
    HRESULT put_eSize(uint32_t index) override { return SelectResolution(index); }
    HRESULT get_eSize(uint32_t* index) override;
    // The region checks, then 0x8001010E on a stream thread while started,
    // then SetRegion's storage; a changed region restarts a streaming camera
    // with the field corrections off.
    HRESULT put_Roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
    HRESULT get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) override;
    HRESULT put_RoiN(const uint32_t* x, const uint32_t* y, const uint32_t* width,
                     const uint32_t* height, uint32_t count) override;
    HRESULT put_RoiMode(int32_t, uint32_t, uint32_t) override { return E_NOTIMPL; }
    HRESULT get_RoiMode(int32_t*, uint32_t*, uint32_t*) override { return E_NOTIMPL; }
    // The first preview resolution of that width and height (either 0: of
    // the other alone); -1 when none or both are 0.
    int32_t FindResolution(uint32_t width, uint32_t height) const;
    // put_eSize's selection: 0x80070057 beyond the preview count, 0x8000FFFF
    // while streaming or a camera thread exists, 0 when already selected;
    // else clears the region, re-initialises the pipeline for the index and
    // loads the region stored for it.
    HRESULT SelectResolution(uint32_t index);
    // put_Roi's checks and storage without the stream restart: all four 0
    // (or the full frame at 0, 0) clears the region; 0x80070057 for odd or
    // out-of-frame values; 1 when the region is already the requested one.
    HRESULT SetRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    // Requested and aligned rectangles zero, region list empty, nothing pending.
    void ClearRegion();
    // put_Roi's argument checks against the current preview resolution.
    HRESULT CheckRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height) const;
    // The caller's rectangle in device coordinates (mirrored when upside-down).
    DeviceRect DeviceRegionOf(uint32_t x, uint32_t y, uint32_t width, uint32_t height) const;
    // The device rectangle of a checked request (zero for the whole frame),
    // whose keys go into the settings tree.
    DeviceRect RequestRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    // Requested rectangle, its alignment and the pending mark.
    void InstallRegion(const DeviceRect& rect);
    // Camera-level part of restoring the factory settings.
    void ResetCameraState();

    // ---- Readout: sizes, still size, bit depth, speed, mode (api/settings_ops) ----
    HRESULT get_Size(uint32_t* width, uint32_t* height) override;
    HRESULT get_ResolutionNumber() override;
    HRESULT get_Resolution(uint32_t index, uint32_t* width, uint32_t* height) override;
    HRESULT get_ResolutionRatio(uint32_t index, int32_t* numerator, int32_t* denominator) override;
    HRESULT get_FinalSize(uint32_t* width, uint32_t* height) override;
    HRESULT put_StillSize(uint32_t width, uint32_t height) override;
    HRESULT get_StillSize(uint32_t* width, uint32_t* height) override;
    HRESULT put_eStillSize(uint32_t index) override;
    HRESULT get_eStillSize(uint32_t* index) override;
    HRESULT get_StillResolutionNumber() override;
    HRESULT get_StillResolution(uint32_t index, uint32_t* width, uint32_t* height) override;
    HRESULT get_MaxBitDepth() override;
    HRESULT get_BitDepth(int32_t* high) override;
    HRESULT put_BitDepth(int32_t high) override;
    HRESULT get_PixelFormat(int32_t* format) override;
    HRESULT put_PixelFormat(int32_t format) override;
    HRESULT get_RawFormat(uint32_t* fourCc, uint32_t* bitsPerPixel) override;
    HRESULT get_PixelFormatSupport(int8_t index, int32_t* format) override;
    HRESULT put_Speed(uint16_t speed) override;
    HRESULT get_Speed(uint16_t* speed) override;
    HRESULT get_MaxSpeed() override;
    HRESULT put_Mode(int32_t skip) override;
    HRESULT get_Mode(int32_t* skip) override;
    HRESULT put_RealTime(int32_t mode) override;
    HRESULT get_Field(uint32_t* field) override;
    HRESULT put_SelfTrigger(const OrvixcamSelfTriggerSettings* settings) override;
    HRESULT get_SelfTrigger(OrvixcamSelfTriggerSettings* settings) override;

    // ---- Exposure, gain and their automatic limits (api/settings_ops) ----
    HRESULT get_ExpoTime(uint32_t* time) override;
    HRESULT put_ExpoTime(uint32_t time) override;
    HRESULT get_RealExpoTime(uint32_t* time) override;
    HRESULT get_ExpTimeRange(uint32_t* min, uint32_t* max, uint32_t* def) override;
    HRESULT get_ExpoAGain(uint16_t* gain) override;
    HRESULT put_ExpoAGain(uint16_t gain) override;
    HRESULT get_ExpoAGainRange(uint16_t* min, uint16_t* max, uint16_t* def) override;
    HRESULT put_AutoExpoRange(uint32_t maxTime, uint32_t minTime, uint16_t maxGain,
                              uint16_t minGain) override;
    HRESULT get_AutoExpoRange(uint32_t* maxTime, uint32_t* minTime, uint16_t* maxGain,
                              uint16_t* minGain) override;
    HRESULT put_MaxAutoExpoTimeAGain(uint32_t maxTime, uint16_t maxGain) override;
    HRESULT get_MaxAutoExpoTimeAGain(uint32_t* maxTime, uint16_t* maxGain) override;
    HRESULT put_MinAutoExpoTimeAGain(uint32_t minTime, uint16_t minGain) override;
    HRESULT get_MinAutoExpoTimeAGain(uint32_t* minTime, uint16_t* minGain) override;
    HRESULT put_HZ(int32_t mode) override;
    HRESULT get_HZ(int32_t* mode) override;
    HRESULT put_ExpoCallback(PVANDRELCAM_EXPOSURE_CALLBACK callback, void* context) override;
    HRESULT put_ModeTime(int32_t trigger, uint32_t time) override;
    HRESULT get_ModeTime(int32_t trigger, uint32_t* time) override;
    HRESULT get_AutoExpoEnable(int32_t* mode) override;
    HRESULT put_AutoExpoEnable(int32_t mode) override;
    HRESULT get_AutoExpoTarget(uint16_t* target) override;
    HRESULT put_AutoExpoTarget(uint16_t target) override;

    // ---- Colour (api/settings_ops) ----
    HRESULT put_Hue(int32_t hue) override;
    HRESULT get_Hue(int32_t* hue) override;
    HRESULT put_Saturation(int32_t saturation) override;
    HRESULT get_Saturation(int32_t* saturation) override;
    HRESULT put_Brightness(int32_t brightness) override;
    HRESULT get_Brightness(int32_t* brightness) override;
    HRESULT put_Contrast(int32_t contrast) override;
    HRESULT get_Contrast(int32_t* contrast) override;
    HRESULT put_Gamma(int32_t gamma) override;
    HRESULT get_Gamma(int32_t* gamma) override;
    HRESULT put_Chrome(int32_t mono) override;
    HRESULT get_Chrome(int32_t* mono) override;
    HRESULT get_MonoMode() override;
    HRESULT put_ChromeCallback(PVANDRELCAM_CHROME_CALLBACK callback, void* context) override;
    HRESULT put_ColorMatrix(const double matrix[9]) override;
    HRESULT put_InitWBGain(const uint16_t gains[3]) override;
    HRESULT put_TempTint(int32_t temperature, int32_t tint) override;
    HRESULT get_TempTint(int32_t* temperature, int32_t* tint) override;
    HRESULT put_WhiteBalanceGain(const int32_t gains[3]) override;
    HRESULT get_WhiteBalanceGain(int32_t gains[3]) override;
    HRESULT put_BlackBalance(const uint16_t offsets[3]) override;
    HRESULT get_BlackBalance(uint16_t offsets[3]) override;

    // ---- Tone, orientation and vignetting (api/settings_ops) ----
    HRESULT put_Negative(int32_t on) override;
    HRESULT get_Negative(int32_t* on) override;
    HRESULT put_HFlip(int32_t on) override;
    HRESULT get_HFlip(int32_t* on) override;
    HRESULT put_VFlip(int32_t on) override;
    HRESULT get_VFlip(int32_t* on) override;
    HRESULT put_LevelRange(const uint16_t low[4], const uint16_t high[4]) override;
    HRESULT get_LevelRange(uint16_t low[4], uint16_t high[4]) override;
    HRESULT put_LevelRangeV2(uint16_t mode, const OrvixcamRect* window, const uint16_t low[4],
                             const uint16_t high[4]) override;
    HRESULT get_LevelRangeV2(uint16_t* mode, OrvixcamRect* window, uint16_t low[4],
                             uint16_t high[4]) override;
    HRESULT LevelRangeAuto() override;
    HRESULT put_Curve(const uint8_t* table8, const uint16_t* table16) override;
    HRESULT put_Linear(const uint8_t* table8, const uint16_t* table16) override;
    HRESULT put_ProcessFlags(uint8_t flags) override;
    HRESULT get_ProcessFlags(uint8_t* flags) override;
    HRESULT put_VignetEnable(int32_t on) override;
    HRESULT get_VignetEnable(int32_t* on) override;
    HRESULT put_VignetAmount(double amount) override;
    HRESULT get_VignetAmount(double* amount) override;
    HRESULT put_VignetMidPoint(double midPoint) override;
    HRESULT get_VignetMidPoint(double* midPoint) override;
    HRESULT put_VignetAmountInt(int32_t amount) override;
    HRESULT get_VignetAmountInt(int32_t* amount) override;
    HRESULT put_VignetMidPointInt(int32_t midPoint) override;
    HRESULT get_VignetMidPointInt(int32_t* midPoint) override;

    // ---- Windows and pipeline hooks (api/settings_ops) ----
    HRESULT put_AWBAuxRect(const OrvixcamRect* rect) override;
    HRESULT get_AWBAuxRect(OrvixcamRect* rect) override;
    HRESULT put_AEAuxRect(const OrvixcamRect* rect) override;
    HRESULT get_AEAuxRect(OrvixcamRect* rect) override;
    HRESULT put_ABBAuxRect(const OrvixcamRect* rect) override;
    HRESULT get_ABBAuxRect(OrvixcamRect* rect) override;
    HRESULT put_WBRect(const OrvixcamRect* rect) override;
    HRESULT get_WBRect(OrvixcamRect* rect) override;
    HRESULT put_AEAuxRectBlink(int32_t on) override;
    HRESULT get_AEAuxRectBlink(int32_t* on) override;
    HRESULT GetHistogram(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context) override;
    HRESULT GetHistogramV2(PVANDRELCAM_HISTOGRAM_CALLBACK_V2 callback, void* context) override;
    HRESULT put_PipelineHook(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context,
                             uint32_t mode) override;
    void put_Demosaic(PVANDRELCAM_DEMOSAIC_CALLBACK callback, void* context) override;
    void put_FrameHook(FrameHookCallback callback, void* context);

    // ---- Stream (stream_start.cpp, stream_stop.cpp, stream_control.cpp) ----
    // Installs the callbacks and starts streaming: 0, 1 for accessories,
    // 0x8000FFFF when already started, or the failure (the object is then
    // stopped again).
    HRESULT start(const StreamCallbacks& callbacks) override;
    // Ends streaming and brings the camera to idle; 0x8001010E (nothing
    // done) on a stream thread of this camera, else 0.
    HRESULT stop() override;
    // Builds the ring and starts the stream threads (and with `startCamera`
    // the camera). On failure nothing of the stream runs.
    HRESULT startStep(bool startCamera);
    // Stops and joins every stream thread and frees the ring. Never on a
    // stream thread of this camera.
    void stopStep();
    // Tells every stream thread to end; any thread, returns at once.
    void stopThread();
    // Parks (on) or resumes (off) the grab thread; false when it did not run.
    bool interrupt_grab(bool on);
    void interrupt_pipeline(bool on);
    // 0x8001010E while started and called on a stream thread of this camera.
    HRESULT CheckWrongThread() const;
    // The calling thread is one of this camera's stream threads.
    bool OnStreamThread() const;
    // Restarts the stream threads around `change` when started (the camera
    // keeps running). The change's failure, or the restart's (then event 0x80
    // is posted and stop still works).
    template <class Change>
    HRESULT RestartInPlace(Change&& change);
    HRESULT Pause(uint8_t on) override;
    // Bit 1 drops queued frames, bit 0 also the camera's frame memory; the
    // number dropped or a negative frame-memory result.
    HRESULT flush(uint32_t mode);
    HRESULT Flush() override { return flush(3); }
    HRESULT SetDdrRealtime();
    HRESULT get_RealTime(int32_t* value) override;

    // ---- Grab thread (grab_thread.cpp) ----
    void thread_grab();
    // Stores the code as grab status and ends the stream threads.
    void GrabError(int32_t code);
    GrabStats get_GrabStats() const;
    // The no-frame limit in ms for NOFRAME_TIMEOUT `option` (1: derived from
    // the longest exposure); 0 = never.
    static uint32_t NoFrameLimit(uint32_t option, uint64_t longestExposureUs);

    // ---- Still capture (still_capture.cpp) ----
    HRESULT Snap(uint32_t resolution, uint32_t count, void* user, uint8_t raw) override;
    // The pipeline thread's still step: the oldest pending request (count 0
    // ones dropped); false when none.
    bool TakeStillRequest(StillRequest& request);
    // A request (still from the stream, count left) back at the head.
    void ReturnStillRequest(const StillRequest& request);
    bool NeedsFullStill(const StillRequest& request) const;
    // Served from the video stream (same resolution, no full capture).
    bool StillFromStream(const StillRequest& request) const;
    // The full still capture at another resolution (grab thread parked).
    void still_grab(const StillRequest& request);
    void end_to_still_grab(bool flushMemory);
    // A raw still taken from the stream in pull mode: copied into a spare
    // buffer, queued as spare and announced with event 5. False when no
    // buffer could be had.
    bool QueueRawStill(const void* raw, size_t bytes, const OrvixcamFrameInfo& info,
                       uint8_t pixelFormat);

    // ---- Trigger (trigger.cpp) ----
    HRESULT Trigger(uint16_t count) override;
    HRESULT TriggerSync(uint32_t timeoutMs, void* buffer, int32_t bits, int32_t rowPitch,
                        OrvixcamFrameInfoV3* info) override;
    // The wait of TriggerSync with time-out 0 for an exposure of `exposureUs`.
    static uint32_t TriggerSyncWaitMs(uint64_t exposureUs, uint32_t percent, uint32_t addMs);

    // The RAW option: stills and frames as raw sensor data.
    bool RawOption() const;

    // ---- Delivery side (its threads and event posting; stream_delivery.cpp) ----
    void thread_pipeline();
    void thread_callback();
    void thread_event();
    // Posts an event code to the host (or the callback thread's queue).
    void EvtCallback(uint32_t code);
    // The window-message route (window_route.cpp): the event callback a
    // start installs for a window, with the camera as its context, and what
    // it does with each code (codes from 0x1000000 on are private and never
    // posted; 0x8007001F marks the camera lost).
    static void HWND_CALLBACK(unsigned code, void* context);
    void PostToWindow(uint32_t code);
    void* TargetWindow() const { return window_; }
    // One pull of a video (still 0) frame without waiting: 0, or 0x8000000A
    // when none waits.
    HRESULT PullImageV3(void* buffer, int32_t still, int32_t bits, int32_t rowPitch,
                        OrvixcamFrameInfoV3* info);

    // Tests replace how stream threads are created.
    void SetThreadSpawner(ThreadSpawner spawner) { spawner_ = spawner; }

    // ---- Options of the stream buffers and the frame-rate limit ----
    // 2..1024 (else 0x80070057); the present value 1; 0x8000FFFF while
    // started; 0 when stored.
    HRESULT PutFrontendDequeLength(int32_t length);
    HRESULT PutBackendDequeLength(int32_t length);
    int32_t BackendDequeLength() const { return backendLength_; }
    // 0..63 frames per second (else 0x80070057), 0 = no limit; 0.
    HRESULT PutFrameRateLimit(int32_t limit) { return SetFrameRateLimit(limit); }

    // ---- State read by the rest of the library ----
    bool Started() const { return started_.load() != 0; }
    // Named apart from the device's accessors: model classes join both.
    const OrvixcamModelInfo* ModelInfo() const { return ModelRecord(); }
    uint64_t CameraFlags() const;
    bool HasModelFlag(uint64_t flags) const { return (CameraFlags() & flags) != 0; }
    Implcfg* Settings() const { return cfg_.get(); }
    Cam* Device() const { return device_; }
    CUsb* UsbDevice() const { return usb_; }
    PipelineOwner* Pipeline() const { return pipeline_; }
    // The output format of the pipeline's processed frames (RGB option).
    uint32_t OutputRgbOption() const;
    bool CameraLost() const { return cameraLost_.load() != 0; }
    IoLines* Io() const { return io_; }
    uint32_t ResolutionIndex() const { return resIndex_; }
    uint32_t StillResolutionIndex() const { return stillIndex_; }
    // The model row's default preview resolution (0 when out of range).
    uint32_t DefaultResolution() const;
    bool CallbackThreadOption() const { return callbackThreadOption_ != 0; }
    bool EventHardwareOption() const { return eventHardware_ != 0; }
    bool DumpCfgOption() const { return dumpCfg_ != 0; }
    int32_t ThreadPriority() const { return threadPriority_; }
    uint32_t NoFrameTimeout() const { return noFrameTimeout_.load(); }
    int32_t RealTimeMode() const { return realTime_.load(); }
    int32_t GrabStatus() const { return grabStatus_.load(); }
    int16_t CachedTemperature() const { return cachedTemperature_; }
    bool HasTriggerFlag() const { return triggerFlag_ != nullptr; }
    bool Paused() const { return paused_.load() != 0; }
    int32_t GrabState() const { return grabState_.load(); }
    int32_t PipelineState() const { return pipelineState_.load(); }
    int32_t TriggerCredits() const { return triggerCredits_.load(); }
    bool PullMode() const { return callbacks_.PullMode(); }
    bool StreamThreadRuns(StreamThread kind) const { return threads_.Runs(kind); }
    bool AnyStreamThreadRuns() const { return threads_.AnyRuns(); }
    void PutNoFrameTimeout(uint32_t ms) { noFrameTimeout_ = ms; }
    void PutCallbackThreadOption(bool on) { callbackThreadOption_ = on ? 1 : 0; }
    void PutEventHardwareOption(bool on) { eventHardware_ = on ? 1 : 0; }
    void PutThreadPriority(int32_t value) { threadPriority_ = value; }
    void PutDdrDepth(int32_t value) { ddrDepth_ = value; }
    const StreamCounters& Counters() const { return counters_; }
    FrameQueues& Queues() { return queues_; }

  protected:
    // The option rows read and write the camera's own option state.
    friend struct OptionCall;

    // ---- Pull core (pull_ops.cpp) ----
    HRESULT pullimageExt(void* destination, int32_t bits, int32_t rowPitch,
                         OrvixcamFrameInfo* info);
    HRESULT pullstillimageExt(void* destination, int32_t bits, int32_t rowPitch,
                              OrvixcamFrameInfo* info);
    HRESULT peekbuffer(FrameQueues::Queue queue, OrvixcamFrameInfo* info);
    HRESULT pullbuffer(FrameQueues::Queue queue, FrameQueueEntry& entry, void* destination,
                       int32_t bits, int32_t rowPitch, OrvixcamFrameInfo* info);
    using PullCore = HRESULT (BaseImpl::*)(void*, int32_t, int32_t, OrvixcamFrameInfo*);
    HRESULT PullWithTimeout(PullCore core, const char* tag, uint32_t timeout, void* buffer,
                            int32_t bits, int32_t rowPitch, OrvixcamFrameInfo* info);

    // One pipe-2 record of the event thread; false ends the thread.
    bool HandleEventRecord(const uint8_t* record, HRESULT length);

    // ---- Frame delivery (delivery_thread.cpp, delivery_frame.cpp) ----
    // The loop of the pipeline thread.
    void DeliveryLoop();
    // One video frame in a push mode or in pull mode; false ends the pass
    // without returning the slot (it went back to the filled list).
    bool DeliverPush(FrontSlot& slot, bool still);
    bool DeliverPull(FrontSlot& slot, bool still);
    // A still taken from the video stream; false when it could not be had.
    void DeliverStreamStill(FrontSlot& slot, const StillRequest& request);
    // After the loop: a grab error ends the stream with one null-data
    // callback and event 0x81 (camera gone) or 0x80.
    void ReportStreamEnd();
    // Prepares, processes and hands out one frame; false when the pipeline
    // object could not process it.
    bool DeliverFrame(FrontSlot& slot, uint8_t* output, size_t capacity, void* second,
                      void* rawCopy, bool still, FrameQueueEntry* entry);
    // Bytes of an output buffer of the library (back buffers, push buffer).
    size_t OutputBufferBytes() const;
    void HandOut(uint8_t* output, const OrvixcamImageHeader& header, const OrvixcamFrameInfo& info,
                 void* second, void* rawCopy, bool still, uint8_t pixelFormat, uint32_t fourcc,
                 FrameQueueEntry* entry);
    void QueueForPull(FrameQueueEntry entry, const OrvixcamFrameInfo& info, uint8_t pixelFormat,
                      bool still);
    // The raw frame prepared in place for a hook or a raw still: header,
    // region pair (flipped as the output is), final size in the record;
    // false when the region lies outside the frame.
    bool FillRawHeader(FrontSlot& slot, OrvixcamImageHeader& header, int32_t pair[4]);
    void CallFrameHook(FrontSlot& slot);
    // FourCC of the pipeline's pixel format for an image starting at (x, y).
    uint32_t GetFourCC(uint8_t pixelFormat, uint32_t x, uint32_t y) const;
    FrameLayout LayoutOf(FrameRecord& record) const;
    void UnpackFrame(FrontSlot& slot, const FrameLayout& layout);
    bool CropAndBin(FrontSlot& slot, FrameLayout& layout);
    void BinInPlace(const FrameRecord& record, uint8_t* data, FrameLayout& layout) const;
    void RegionPairOf(const FrameRecord& record, const FrameLayout& layout, int32_t pair[4]) const;
    void CopyRawOut(const FrontSlot& slot, const FrameLayout& layout, uint8_t* output) const;
    size_t SlotCapacity(const FrontSlot& slot) const;

    // The network engine's frame hooks (EnsureOpen hands them to the device).
    FrameRecord* NetworkFrameSource();
    void NetworkFrameSink(FrameRecord* record, bool good);

    // First open steps.
    uint32_t InitSupportPixelFormat(CameraSettings& settings);
    void LogDeviceIdentity();

    // ---- Links ----
    std::unique_ptr<Implcfg> cfg_;
    Cam* device_ = nullptr;
    CUsb* usb_ = nullptr;  // null for network cameras
    PipelineOwner* pipeline_ = nullptr;
    IoLines* io_ = nullptr;  // the CIo view; null when the model has none

    // ---- Stream flags and settings ----
    std::atomic<uint8_t> started_{0};
    std::atomic<uint8_t> callbackLoopRun_{0};
    std::atomic<uint8_t> eventThreadRun_{0};
    std::atomic<uint8_t> paused_{0};
    std::atomic<int32_t> triggerCredits_{0};
    std::atomic<uint8_t> cameraLost_{0};
    std::atomic<uint8_t> waitMode_{0};
    uint8_t callbackThreadOption_ = 0;
    uint8_t eventHardware_ = 0;
    uint8_t dumpCfg_ = 1;
    int32_t ddrDepth_ = 0;
    std::atomic<uint32_t> noFrameTimeout_{0};  // set by the option while streaming
    std::atomic<int32_t> realTime_{g_loadSettings.realTimeMode};  // -2..2
    std::atomic<int32_t> grabStatus_{1};
    uint32_t resIndex_ = 0;
    uint32_t stillIndex_ = 0;
    RunFlag* stillReadPtr_ = nullptr;
    std::atomic<int32_t> grabState_{kStateStopped};
    RunFlag* videoReadPtr_ = nullptr;
    RunFlag videoRead_{1};
    std::atomic<int32_t> pipelineState_{kStateStopped};

    // ---- Threads and output side ----
    FrameQueues queues_;     // frame-queue mutex, back condition, back/pull/still/spare
    StreamThreads threads_;  // grab, pipeline, callback and event threads
    ThreadSpawner spawner_ = &SpawnStdThread;
    RunFlag stillRead_{1};
    int32_t threadPriority_ = -1;
    int32_t backendLength_ = g_loadSettings.backendDequeLength;
    std::unique_ptr<SignalFlag> triggerFlag_;  // only where the library emulates the trigger
    std::unique_ptr<SignalFlag> waitFlag_;     // made by the wait calls
    uint8_t histogram_ = 0;
    AlignedBuffer pushBuffer_;
    size_t pushBufferBytes_ = 0;
    AlignedBuffer mosaicScratch_;
    std::mutex stillMutex_;
    std::deque<StillRequest> stillRequests_;
    std::atomic<uint8_t> stillPending_{0};
    uint16_t lastFocusPosition_ = 0;
    bool lensArmed_ = false;         // the autofocus part of EnsureOpen ran
    bool latencyRequested_ = false;  // this stream holds a wake-latency request
    int16_t cachedTemperature_ = kNoTemperature;
    uint32_t cachedTemperatureMs_ = 0;  // monotonic time of the cached temperature
    // The lens and autofocus controller of an autofocus camera.
    std::unique_ptr<LensPort> lens_;
    // What the host's pipe reads watch: cleared by Close.
    RunFlag pipeRead_{1};

    StreamCounters counters_;
    // Option values that no other part of the camera holds.
    OptionValues optionValues_;

    // ---- Data and event callbacks (installed by start) ----
    StreamCallbacks callbacks_;
    // The window-message route of the running stream (chosen by start).
    void* window_ = nullptr;
    uint32_t windowMessage_ = 0;
    // 1 while pullax holds a front buffer: stop waits before the ring goes.
    std::atomic<uint8_t> pullInFlight_{0};
    FrameHookCallback frameHook_ = nullptr;
    void* frameHookContext_ = nullptr;

    // ---- Result callbacks ----
    PVANDRELCAM_EXPOSURE_CALLBACK exposureCallback_ = nullptr;
    void* exposureContext_ = nullptr;
    PVANDRELCAM_TEMPTINT_CALLBACK tempTintCallback_ = nullptr;
    void* tempTintContext_ = nullptr;
    PVANDRELCAM_CHROME_CALLBACK chromeCallback_ = nullptr;
    void* chromeContext_ = nullptr;
    PVANDRELCAM_WBGAIN_CALLBACK wbGainCallback_ = nullptr;
    void* wbGainContext_ = nullptr;
    PVANDRELCAM_BLACKBALANCE_CALLBACK blackBalanceCallback_ = nullptr;
    void* blackBalanceContext_ = nullptr;

    // ---- Grab timing (monotonic ms) ----
    std::atomic<uint32_t> lastGrabTime_{0};
    std::atomic<uint32_t> noFrameBase_{0};

    // The host's result callbacks change under this while the pipeline's
    // threads may read them.
    std::mutex resultCallbackMutex_;

    // ---- Copies of the host's tables and records (api/settings_ops) ----
    // The pipelines point into these: a host may free or change its own
    // tables at once. Replaced under the pipeline object's frame lock.
    HostTables hostTables_;
    OrvixcamSelfTriggerSettings selfTrigger_{};
    HostDemosaic hostDemosaic_;

    // ---- Event queue of the callback thread ----
    std::mutex eventMutex_;
    std::deque<uint32_t> eventQueue_;
    std::unique_ptr<SignalFlag> callbackFlag_;

  private:
    // start's choice of the event route: the callbacks as given, or with the
    // window-message route in place of a missing event callback.
    StreamCallbacks ChooseEventRoute(const StreamCallbacks& callbacks);
    // pullax's parts: the wait for a filled front buffer, ended by a frame,
    // the stream's end or the host's event; the output bytes `slot` needs.
    void WaitFrontBuffer(void* cancelEvent);
    uint64_t HostFrameBytes(FrontSlot& slot, bool raw) const;
    // pullaxstill's bytes of the still resolution.
    uint64_t HostStillBytes(bool raw) const;
    // A record filled from a lent frame.
    static void FillRecord(BufferRecord& record, const FrameQueues::LentFrame& frame);
    // startStep's parts.
    void ResetStreamState();
    HRESULT StartTheCamera();
    // The region write of the start step: 0, or the write's failure.
    HRESULT WritePendingRegion();
    HRESULT WriteRegion();
    HRESULT StartStreamThreads();
    void JoinStreamThreads();
    void LogStreamStats();
    // The grab loop's frame result handling.
    enum class GrabStep { kContinue, kLeave };
    GrabStep GrabOneFrame();
    void CheckNoFrameTimeout(uint32_t now);
    void CountGoodFrame(const FrameRecord& record);
    // Still capture parts.
    void DeliverStill(const StillRequest& request, uint8_t* first, uint8_t* second, uint8_t* third,
                      OrvixcamImageHeader& header, const StillFrameResult& result,
                      AlignedBuffer spare);
    // Trigger parts.
    HRESULT TriggerEmulated(uint16_t count);
    // stop's parts after the threads are gone.
    void StopTheCamera();
    void FreeOutputBuffers();

    // The camera-memory window as the settings store reaches it.
    class CameraMemory : public SettingsMemory {
      public:
        explicit CameraMemory(BaseImpl& camera) : camera_(camera) {}
        int32_t ReadMemory(uint32_t address, void* buffer, uint32_t length) override;
        int32_t WriteMemory(uint32_t address, const void* data, uint32_t length) override;
        uint32_t MemorySize() const override;
        std::vector<MemoryRange> ReservedRanges() const override;

      private:
        BaseImpl& camera_;
    };
    // Device address of a host address of the camera-memory window; false
    // when it lies beyond the device's 16-bit address range.
    bool MemoryAddress(uint32_t address, uint32_t length, uint16_t& device) const;

    CameraMemory memory_{*this};

    // The camera as the settings store's writers see it.
    class SettingsLink : public SettingsHost {
      public:
        explicit SettingsLink(BaseImpl& camera) : camera_(camera) {}
        void SaveCurrentSettings() override { camera_.SaveCameraSettings(); }
        SettingsMemory* Memory() override { return &camera_.memory_; }

      private:
        BaseImpl& camera_;
    };
    SettingsLink settingsLink_{*this};
};

template <class Change>
HRESULT BaseImpl::RestartInPlace(Change&& change) {
    const HRESULT wrong = CheckWrongThread();
    if (wrong < 0) return wrong;
    const bool streaming = Started();
    if (streaming) stopStep();
    const HRESULT hr = change();
    if (!streaming) return hr;
    const HRESULT restart = startStep(false);
    if (restart < 0) {
        EvtCallback(VANDRELCAM_EVENT_ERROR);
        return restart;
    }
    return hr;
}

}  // namespace vandrel
