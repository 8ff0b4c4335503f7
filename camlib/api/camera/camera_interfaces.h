#pragma once
// The interfaces of a camera object. ICam carries the camera operations that
// the C exports reach, declared in their slot order (api/icam_slots.h); the
// secondary interfaces are found through QueryInterface by identifier.
// Reference counting is not used: AddRef and Release answer 2 and the object
// lives until Close.
#include <cstdint>

#include "api/camera/buffer_record.h"
#include "api/camera/interface_ids.h"
#include "api/camera/stream_callbacks.h"
#include "settings/firmware/update_port.h"
#include "vandrelcam.h"

namespace vandrel {

class IUnknown {
  public:
    // Null `out`: 0x80004003. Otherwise `*out` is the asked interface of the
    // object, or null with 0x80004002.
    virtual HRESULT QueryInterface(const Iid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

  protected:
    ~IUnknown() = default;
};

class ICam : public IUnknown {
  public:
    // Operations that change a setting return 1 when the value is already
    // the stored one, 0x80070057 for a value out of range and 0x80004001 when
    // the model lacks the capability; those that need the live pipeline
    // (8-bit first, else 16-bit) return 0x8000FFFF without one. Null outputs
    // return 0x80004003 unless an operation says they are optional.

    // Slot 3: the first preview resolution of that width and/or height
    // (put_eSize rules); none: 0x80070057.
    virtual HRESULT put_Size(uint32_t width, uint32_t height) = 0;
    // Slot 4: the current preview resolution's size (outputs optional).
    virtual HRESULT get_Size(uint32_t* width, uint32_t* height) = 0;
    // Slots 5, 6: the preview resolution by index; the current index.
    virtual HRESULT put_eSize(uint32_t index) = 0;
    virtual HRESULT get_eSize(uint32_t* index) = 0;
    // Slot 7: one automatic level range from the next frames (streaming only).
    virtual HRESULT LevelRangeAuto() = 0;
    // Slot 8: the histogram of the next frame (continuously with the
    // HISTOGRAM option); streaming only.
    virtual HRESULT GetHistogram(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context) = 0;
    // Slot 9: called after event 1 whenever the automatic exposure changes
    // the exposure.
    virtual HRESULT put_ExpoCallback(PVANDRELCAM_EXPOSURE_CALLBACK callback, void* context) = 0;
    // Slots 10 to 13: automatic exposure (0 off, 1 continuous, 2 once) and
    // its brightness target (16 to 220).
    virtual HRESULT get_AutoExpoEnable(int32_t* mode) = 0;
    virtual HRESULT put_AutoExpoEnable(int32_t mode) = 0;
    virtual HRESULT get_AutoExpoTarget(uint16_t* target) = 0;
    virtual HRESULT put_AutoExpoTarget(uint16_t target) = 0;
    // Slot 14: one-shot white balance as RGB gains (gain result callback).
    virtual HRESULT AwbInit(PVANDRELCAM_WBGAIN_CALLBACK callback, void* context) = 0;
    // Slots 15, 16: the white-balance window, stored like put_AWBAuxRect.
    virtual HRESULT put_WBRect(const OrvixcamRect* rect) = 0;
    virtual HRESULT get_WBRect(OrvixcamRect* rect) = 0;
    // Slots 17, 18: the blinking highlight of the exposure window.
    virtual HRESULT put_AEAuxRectBlink(int32_t on) = 0;
    virtual HRESULT get_AEAuxRectBlink(int32_t* on) = 0;
    // Slots 19 to 24: vignetting switch, amount and mid-point.
    virtual HRESULT put_VignetEnable(int32_t on) = 0;
    virtual HRESULT get_VignetEnable(int32_t* on) = 0;
    virtual HRESULT put_VignetAmount(double amount) = 0;
    virtual HRESULT get_VignetAmount(double* amount) = 0;
    virtual HRESULT put_VignetMidPoint(double midPoint) = 0;
    virtual HRESULT get_VignetMidPoint(double* midPoint) = 0;
    // Slots 25, 26: white-balance gains (RGB-gain mode), -127 to 127 each.
    virtual HRESULT put_WhiteBalanceGain(const int32_t gains[3]) = 0;
    virtual HRESULT get_WhiteBalanceGain(int32_t gains[3]) = 0;
    // Slots 27 to 32: hue (-180..180), saturation (0..255), brightness
    // (-128..128); colour models only.
    virtual HRESULT put_Hue(int32_t hue) = 0;
    virtual HRESULT get_Hue(int32_t* hue) = 0;
    virtual HRESULT put_Saturation(int32_t saturation) = 0;
    virtual HRESULT get_Saturation(int32_t* saturation) = 0;
    virtual HRESULT put_Brightness(int32_t brightness) = 0;
    virtual HRESULT get_Brightness(int32_t* brightness) = 0;
    // Slots 33 to 36: exposure time (µs) and analogue gain (percent).
    virtual HRESULT get_ExpoTime(uint32_t* time) = 0;
    virtual HRESULT put_ExpoTime(uint32_t time) = 0;
    virtual HRESULT get_ExpoAGain(uint16_t* gain) = 0;
    virtual HRESULT put_ExpoAGain(uint16_t gain) = 0;
    // Slots 37, 38: the software level range, low and high of four channels.
    virtual HRESULT put_LevelRange(const uint16_t low[4], const uint16_t high[4]) = 0;
    virtual HRESULT get_LevelRange(uint16_t low[4], uint16_t high[4]) = 0;
    // Slots 39 to 44: contrast (-150..150), gamma (20..180), monochrome view.
    virtual HRESULT get_Contrast(int32_t* contrast) = 0;
    virtual HRESULT put_Contrast(int32_t contrast) = 0;
    virtual HRESULT get_Gamma(int32_t* gamma) = 0;
    virtual HRESULT put_Gamma(int32_t gamma) = 0;
    virtual HRESULT get_Chrome(int32_t* mono) = 0;
    virtual HRESULT put_Chrome(int32_t mono) = 0;
    // Slots 45 to 48: mirroring.
    virtual HRESULT get_VFlip(int32_t* on) = 0;
    virtual HRESULT put_VFlip(int32_t on) = 0;
    virtual HRESULT get_HFlip(int32_t* on) = 0;
    virtual HRESULT put_HFlip(int32_t on) = 0;
    // Slots 49 to 51: sensor speed level (0 to the model's maximum); the
    // maximum as the result.
    virtual HRESULT put_Speed(uint16_t speed) = 0;
    virtual HRESULT get_Speed(uint16_t* speed) = 0;
    virtual HRESULT get_MaxSpeed() = 0;
    // Slots 52, 53: light frequency (0 60 Hz, 1 50 Hz, 2 direct current).
    virtual HRESULT put_HZ(int32_t mode) = 0;
    virtual HRESULT get_HZ(int32_t* mode) = 0;
    // Slots 54, 55: bin (0) or skip (1) readout.
    virtual HRESULT put_Mode(int32_t skip) = 0;
    virtual HRESULT get_Mode(int32_t* skip) = 0;
    // Slot 56: called after event 3 when the monochrome view changes.
    virtual HRESULT put_ChromeCallback(PVANDRELCAM_CHROME_CALLBACK callback, void* context) = 0;
    // Slots 57, 58: the sensor's exposure-time range and the model's gain
    // range (outputs optional).
    virtual HRESULT get_ExpTimeRange(uint32_t* min, uint32_t* max, uint32_t* def) = 0;
    virtual HRESULT get_ExpoAGainRange(uint16_t* min, uint16_t* max, uint16_t* def) = 0;
    // Slots 59, 60: the number of preview resolutions (as the result); the
    // size of one (outputs optional).
    virtual HRESULT get_ResolutionNumber() = 0;
    virtual HRESULT get_Resolution(uint32_t index, uint32_t* width, uint32_t* height) = 0;
    // Slots 61, 62: colour temperature (1000..25000) and tint (100..2500),
    // temperature/tint mode only.
    virtual HRESULT put_TempTint(int32_t temperature, int32_t tint) = 0;
    virtual HRESULT get_TempTint(int32_t* temperature, int32_t* tint) = 0;
    // Slots 63 to 66: vignetting amount and mid-point as integers.
    virtual HRESULT put_VignetAmountInt(int32_t amount) = 0;
    virtual HRESULT get_VignetAmountInt(int32_t* amount) = 0;
    virtual HRESULT put_VignetMidPointInt(int32_t midPoint) = 0;
    virtual HRESULT get_VignetMidPointInt(int32_t* midPoint) = 0;
    // Slot 67: one-shot white balance as temperature/tint.
    virtual HRESULT AwbOnce(PVANDRELCAM_TEMPTINT_CALLBACK callback, void* context) = 0;
    // Slots 68 to 71: the white-balance and automatic-exposure windows
    // {left, top, right, bottom} in pixels of the delivered image.
    virtual HRESULT put_AWBAuxRect(const OrvixcamRect* rect) = 0;
    virtual HRESULT get_AWBAuxRect(OrvixcamRect* rect) = 0;
    virtual HRESULT put_AEAuxRect(const OrvixcamRect* rect) = 0;
    virtual HRESULT get_AEAuxRect(OrvixcamRect* rect) = 0;
    // Slot 72: 0 on a monochrome model, 1 on a colour model.
    virtual HRESULT get_MonoMode() = 0;
    // Slot 73: the automatic exposure's largest time and gain.
    virtual HRESULT put_MaxAutoExpoTimeAGain(uint32_t maxTime, uint16_t maxGain) = 0;
    // Slot 74: the exposure time rounded to the light frequency.
    virtual HRESULT get_RealExpoTime(uint32_t* time) = 0;
    // Slots 75 to 77: the model's deepest bit depth (as the result); more
    // than 8 bits (1) or not (0) in the current pixel format.
    virtual HRESULT get_MaxBitDepth() = 0;
    virtual HRESULT get_BitDepth(int32_t* high) = 0;
    virtual HRESULT put_BitDepth(int32_t high) = 0;
    // Slots 78, 79: the sensor temperature and the cooler target, in tenths
    // of a degree Celsius (put_Temperature is put_TECTarget).
    virtual HRESULT get_Temperature(int16_t* temperature) = 0;
    virtual HRESULT put_Temperature(int16_t temperature) = 0;
    // Slots 80, 81: the region of interest in the current preview resolution
    // (all four 0 clears it; restarts a streaming camera); the region, or the
    // whole frame without one. Outputs are optional.
    virtual HRESULT put_Roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    virtual HRESULT get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) = 0;
    // Slots 82 to 85: fan speed and cooler switch (models with MF_FAN and
    // MF_TEC); a value equal to the stored one while streaming: 1.
    virtual HRESULT get_Fan(uint16_t* speed) = 0;
    virtual HRESULT put_Fan(uint16_t speed) = 0;
    virtual HRESULT get_TEC(int32_t* on) = 0;
    virtual HRESULT put_TEC(int32_t on) = 0;
    // Slot 86: binning factor and pixel-size divisor of a preview resolution.
    virtual HRESULT get_ResolutionRatio(uint32_t index, int32_t* numerator,
                                        int32_t* denominator) = 0;
    // Slots 87, 88: the cooler target, tenths of a degree Celsius; -2730 or
    // less means the model's default.
    virtual HRESULT get_TECTarget(int32_t* target) = 0;
    virtual HRESULT put_TECTarget(int32_t target) = 0;
    // Slot 89: the device's field value.
    virtual HRESULT get_Field(uint32_t* field) = 0;
    // Slot 90: pixel width and height (µm) at a preview resolution, binning
    // included; either output may be null, not both.
    virtual HRESULT get_PixelSize(uint32_t index, float* width, float* height) = 0;
    // Slot 91: the model's largest fan speed as the result.
    virtual HRESULT get_FanMaxSpeed() = 0;
    // Slot 92: frames and milliseconds of the statistics window and the total
    // of grabbed frames; null outputs are skipped, all three null 0x80004003.
    virtual HRESULT get_FrameRate(uint32_t* frames, uint32_t* ms, uint32_t* total) = 0;
    // Slots 93, 94: an option by number (VANDRELCAM_OPTION_*); the option
    // table holds each option's rules.
    virtual HRESULT put_Option(uint32_t id, int32_t value) = 0;
    virtual HRESULT get_Option(uint32_t id, int32_t* value) = 0;
    // Slots 95, 96: the host's linear and curve tables (256 bytes, 65536
    // 16-bit values), copied; a null table falls back to the built-in one.
    virtual HRESULT put_Linear(const uint8_t* table8, const uint16_t* table16) = 0;
    virtual HRESULT put_Curve(const uint8_t* table8, const uint16_t* table16) = 0;
    // Slots 97, 98: the colour matrix (null: the model's) and the initial
    // white-balance gains.
    virtual HRESULT put_ColorMatrix(const double matrix[9]) = 0;
    virtual HRESULT put_InitWBGain(const uint16_t gains[3]) = 0;
    // Slots 99, 100: black-balance offsets, below 2^bits of the data.
    virtual HRESULT put_BlackBalance(const uint16_t offsets[3]) = 0;
    virtual HRESULT get_BlackBalance(uint16_t offsets[3]) = 0;
    // Slot 101: one-shot black balance.
    virtual HRESULT AbbOnce(PVANDRELCAM_BLACKBALANCE_CALLBACK callback, void* context) = 0;
    // Slots 102, 103: the black-balance window.
    virtual HRESULT put_ABBAuxRect(const OrvixcamRect* rect) = 0;
    virtual HRESULT get_ABBAuxRect(OrvixcamRect* rect) = 0;
    // Slots 104, 105: the PIXEL_FORMAT option.
    virtual HRESULT get_PixelFormat(int32_t* format) = 0;
    virtual HRESULT put_PixelFormat(int32_t format) = 0;
    // Slots 106 to 108: the one-shot flat-field capture (streaming only;
    // event 9 when done); the FFC option's status report and switch (0 off,
    // 1 on, -1 clear, 0xFF000000 or n frames for the next capture).
    virtual HRESULT FfcOnce() = 0;
    virtual HRESULT get_Ffc(int32_t* status) = 0;
    virtual HRESULT put_Ffc(int32_t status) = 0;
    // Slot 109: input/output line `line`: even types write `value`, odd types
    // read into `out` through the I/O controller.
    virtual HRESULT IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) = 0;
    // Slots 110 to 112: as slots 106 to 108 for the dark field (event 10).
    virtual HRESULT DfcOnce() = 0;
    virtual HRESULT get_Dfc(int32_t* status) = 0;
    virtual HRESULT put_Dfc(int32_t status) = 0;
    // Slots 113, 114: real-time delivery, -2 to 2.
    virtual HRESULT put_RealTime(int32_t mode) = 0;
    virtual HRESULT get_RealTime(int32_t* mode) = 0;
    // Slot 115: drops the queued frames and the camera's frame memory.
    virtual HRESULT Flush() = 0;
    // Slots 116, 117: the negative image.
    virtual HRESULT put_Negative(int32_t on) = 0;
    virtual HRESULT get_Negative(int32_t* on) = 0;
    // Slot 118: the LED `led`: state 0 off, 2 blinking with `period` ms.
    virtual HRESULT put_LEDState(uint16_t led, uint16_t state, uint16_t period) = 0;
    // Slots 119, 120: the camera memory window of the host (bytes moved or a
    // negative HRESULT).
    virtual HRESULT read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) = 0;
    virtual HRESULT write_EEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) = 0;
    // Slots 121, 122: the camera's serial line (bytes moved or a negative
    // HRESULT; 16-bit lengths).
    virtual HRESULT read_UART(uint8_t* buffer, uint32_t length) = 0;
    virtual HRESULT write_UART(const uint8_t* buffer, uint32_t length) = 0;
    // Slots 123 to 126: the dark-field and flat-field correction files; an
    // import that does not fit the camera answers 0x80070057.
    virtual HRESULT DfcExport(const VandrelcamPathChar* path) = 0;
    virtual HRESULT DfcImport(const VandrelcamPathChar* path) = 0;
    virtual HRESULT FfcExport(const VandrelcamPathChar* path) = 0;
    virtual HRESULT FfcImport(const VandrelcamPathChar* path) = 0;
    // Slots 127 to 129: the camera's data pipes; a read blocks until data
    // comes.
    virtual HRESULT read_Pipe(uint32_t pipe, void* buffer, uint32_t length) = 0;
    virtual HRESULT write_Pipe(uint32_t pipe, const void* buffer, uint32_t length) = 0;
    virtual HRESULT feed_Pipe(uint32_t pipe) = 0;
    // Slots 130 to 132: the automatic exposure's limits (outputs optional).
    virtual HRESULT get_MaxAutoExpoTimeAGain(uint32_t* maxTime, uint16_t* maxGain) = 0;
    virtual HRESULT put_MinAutoExpoTimeAGain(uint32_t minTime, uint16_t minGain) = 0;
    virtual HRESULT get_MinAutoExpoTimeAGain(uint32_t* minTime, uint16_t* minGain) = 0;
    // Slot 133: the focus motor (models with MF_FOCUSMOTOR).
    virtual HRESULT get_FocusMotor(OrvixcamFocusMotor* motor) = 0;
    // Slot 134: the size of the delivered image (region, binning, rotation).
    virtual HRESULT get_FinalSize(uint32_t* width, uint32_t* height) = 0;
    // Slots 135, 136: the level range with its mode and measuring window.
    virtual HRESULT put_LevelRangeV2(uint16_t mode, const OrvixcamRect* window,
                                     const uint16_t low[4], const uint16_t high[4]) = 0;
    virtual HRESULT get_LevelRangeV2(uint16_t* mode, OrvixcamRect* window, uint16_t low[4],
                                     uint16_t high[4]) = 0;
    // Slot 137: FourCC of the raw data and its bits per pixel (optional each).
    virtual HRESULT get_RawFormat(uint32_t* fourCc, uint32_t* bitsPerPixel) = 0;
    // Slot 138: software trigger of `count` frames (0xFFFF without end, 0
    // cancels).
    virtual HRESULT Trigger(uint16_t count) = 0;
    // Slot 139: the model's 64-bit capability word.
    virtual HRESULT get_ModelFlags(uint64_t* flags) = 0;
    // Slot 140: several regions, on devices that can read them.
    virtual HRESULT put_RoiN(const uint32_t* x, const uint32_t* y, const uint32_t* width,
                             const uint32_t* height, uint32_t count) = 0;
    // Slots 141, 142: all four automatic-exposure limits at once.
    virtual HRESULT put_AutoExpoRange(uint32_t maxTime, uint32_t minTime, uint16_t maxGain,
                                      uint16_t minGain) = 0;
    virtual HRESULT get_AutoExpoRange(uint32_t* maxTime, uint32_t* minTime, uint16_t* maxGain,
                                      uint16_t* minGain) = 0;
    // Slot 143: the device's value less 192 (USB cameras), or as it is.
    virtual HRESULT get_DeviceValue() = 0;
    // Slots 144, 145: the camera's self trigger (models with MF_SELF_TRIGGER).
    virtual HRESULT put_SelfTrigger(const OrvixcamSelfTriggerSettings* settings) = 0;
    virtual HRESULT get_SelfTrigger(OrvixcamSelfTriggerSettings* settings) = 0;
    // Slot 146: index -1 the number of supported pixel formats, else the
    // index-th supported format.
    virtual HRESULT get_PixelFormatSupport(int8_t index, int32_t* format) = 0;
    // Slot 147: an x/y pair for the device (a stage position).
    virtual HRESULT put_XY(int32_t x, int32_t y) = 0;
    // Slots 148 to 152: as the flat field for the fixed-pattern noise (event
    // 15), with its correction file.
    virtual HRESULT FpncOnce() = 0;
    virtual HRESULT get_Fpnc(int32_t* status) = 0;
    virtual HRESULT put_Fpnc(int32_t status) = 0;
    virtual HRESULT FpncExport(const VandrelcamPathChar* path) = 0;
    virtual HRESULT FpncImport(const VandrelcamPathChar* path) = 0;
    // Slots 153, 154: installs the callbacks and starts streaming; stops.
    virtual HRESULT start(const StreamCallbacks& callbacks) = 0;
    virtual HRESULT stop() = 0;
    // Slot 155: stops, closes the device and deletes the object.
    virtual void Close() = 0;
    // Slots 156, 157: still capture of `count` stills at `resolution`;
    // pause (1) or resume (0) the stream.
    virtual HRESULT Snap(uint32_t resolution, uint32_t count, void* user, uint8_t raw) = 0;
    virtual HRESULT Pause(uint8_t on) = 0;
    // Slots 158, 159: the oldest video (still) frame into `buffer` at `bits`
    // with rows of `rowPitch` bytes; a null buffer only peeks. 0x8000000A
    // while none waits.
    virtual HRESULT PullImage(void* buffer, int32_t bits, int32_t rowPitch,
                              OrvixcamFrameInfoV2* info) = 0;
    virtual HRESULT PullStillImage(void* buffer, int32_t bits, int32_t rowPitch,
                                   OrvixcamFrameInfoV2* info) = 0;
    // Slots 160 to 165, for the plug-ins. pullax: the next raw frame of a
    // camera started without callbacks, processed (or copied raw) straight
    // into `buffer` of `length` bytes, with its time stamp (µs) when
    // `timestamp` is not null: 0 a frame, 1 none now (after waiting until a
    // frame is ready, the stream stops or `cancelEvent`, a host event, is
    // set), 0x80004005 on a grab error or a short buffer. pullaxstill: one
    // still at the still resolution on the caller's thread, the grab paused
    // meanwhile: 0 a still, 1 none, 0x80004005 on failure.
    virtual HRESULT pullax(void* buffer, uint32_t length, void* cancelEvent,
                           uint64_t* timestamp) = 0;
    virtual HRESULT pullaxstill(void* buffer, uint32_t length, void* cancelEvent) = 0;
    // The oldest queued video frame or still lent into `record` (a null
    // pointer when none waits), and its return: a video buffer goes back to
    // the library, a still's is released. Each clears the whole record.
    virtual void TakeVideoBuffer(BufferRecord* record) = 0;
    virtual void TakeStillBuffer(BufferRecord* record) = 0;
    virtual void ReturnVideoBuffer(BufferRecord* record) = 0;
    virtual void FreeStillBuffer(BufferRecord* record) = 0;
    // Slots 166, 167: no model has a region mode (0x80004001).
    virtual HRESULT put_RoiMode(int32_t mode, uint32_t x, uint32_t y) = 0;
    virtual HRESULT get_RoiMode(int32_t* mode, uint32_t* x, uint32_t* y) = 0;
    // Slots 168, 169: the model's colour matrix and white-balance gains.
    virtual HRESULT get_DefaultColorMatrix(double matrix[9]) = 0;
    virtual HRESULT get_DefaultWBGain(uint32_t gains[3]) = 0;
    // Slots 171, 172: the full-depth histogram of every frame; the host's
    // demosaic in place of the library's.
    virtual HRESULT GetHistogramV2(PVANDRELCAM_HISTOGRAM_CALLBACK_V2 callback, void* context) = 0;
    virtual void put_Demosaic(PVANDRELCAM_DEMOSAIC_CALLBACK callback, void* context) = 0;
    // Slots 173, 174: a guide pulse on the guide port (direction 0 to 3 with
    // a duration in ms, 4 without); 1 while a pulse runs, else 0.
    virtual HRESULT ST4PlusGuide(uint32_t direction, uint32_t duration) = 0;
    virtual HRESULT ST4PlusGuideState() = 0;
    // Slot 176: the pipeline object's three trigger-wait limits (each optional).
    virtual HRESULT get_PipelineParam(uint32_t* first, uint32_t* second, uint32_t* third) = 0;
    // Slot 177: a raw vendor request; `masked` masks index and value with
    // the pairing word as register requests are.
    virtual HRESULT VenReq(uint8_t masked, uint8_t request, uint8_t requestType, uint16_t index,
                           uint16_t value, void* data, uint32_t length, uint32_t* transferred) = 0;
    // Slot 178: 1 when the image is sharpened in software, 0 by the device.
    virtual HRESULT query_DeviceState() = 0;
    // Slot 179: grabbed and delivered frames of the statistics window.
    virtual HRESULT get_FrameStats(uint32_t* frames, uint32_t* ms, uint32_t* totalGrabbed,
                                   uint32_t* delivered, uint32_t* totalDelivered) = 0;
    // Slot 180: the device's flag query, inverted.
    virtual HRESULT query_DeviceFlag() = 0;
    // Slot 182: the USB ids of the opened device (network cameras: 0x80004001).
    virtual HRESULT get_UsbIds(uint16_t* vendorId, uint16_t* productId) = 0;
    // Slots 183, 184: the camera name kept in the device (64 bytes).
    virtual HRESULT set_Name(const char* name) = 0;
    virtual HRESULT query_Name(char name[64]) = 0;
    // Slot 185: writes the settings tree to a file or the camera memory.
    virtual HRESULT export_Cfg(const char* text) = 0;

    // Slots 186, 187: as the time-out pulls, with the 40-byte information.
    virtual HRESULT WaitImageV3(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                                OrvixcamFrameInfoV3* info) = 0;
    virtual HRESULT WaitStillImageV3(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                                     OrvixcamFrameInfoV3* info) = 0;
    // Slot 188: the model's public record.
    virtual const OrvixcamModelInfo* query_Model() = 0;
    // Slot 189: 1 when the device's status record has a count, else 0.
    virtual HRESULT query_DeviceInfo() = 0;
    // Slot 190: the camera's flash: the action's low 24 bits select the
    // operation (0 to 6), the whole word goes to the device.
    virtual HRESULT rwc_Flash(uint32_t action, uint32_t address, uint32_t length, void* data) = 0;
    // Slot 191: triggers one frame in pull mode and waits for it.
    virtual HRESULT TriggerSync(uint32_t timeoutMs, void* buffer, int32_t bits, int32_t rowPitch,
                                OrvixcamFrameInfoV3* info) = 0;
    // Slot 192: a 16-bit device parameter (also written as the AD-offset block).
    virtual HRESULT put_DeviceParam(uint16_t value) = 0;
    // Slots 195, 196: network-camera register or block access.
    virtual HRESULT GigeWrite(int8_t kind, uint32_t length, const void* data) = 0;
    virtual HRESULT GigeRead(int8_t kind, uint32_t length, void* data) = 0;
    // Slot 200: an autofocus-adapter command (models with MF_AAF).
    virtual HRESULT AAF(int32_t action, int32_t outValue, void* inValue) = 0;
    // Slot 201: the model row's driver designation.
    virtual const char* get_ModelExtra() = 0;
    // Slot 202: index -1 the length of the device's pixel-format code list,
    // else that code.
    virtual HRESULT get_DeviceTableByte(int32_t index, int32_t* out) = 0;
    // Slots 203, 204: the raw EEPROM window of 120 bytes after the camera's
    // own records (bytes moved or a negative HRESULT).
    virtual HRESULT RdEEPROM(uint32_t address, uint8_t* buffer, uint32_t length) = 0;
    virtual HRESULT WrEEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) = 0;
    // Slots 205 to 210: the lens and the autofocus (models with a lens
    // controller, else 0x80004001).
    virtual HRESULT get_LensInfo(OrvixcamLensInfo* info) = 0;
    virtual HRESULT get_AFState(OrvixcamAFState* state) = 0;
    virtual HRESULT put_AFMode(uint32_t mode) = 0;
    virtual HRESULT put_AFRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    virtual HRESULT put_AFAperture(uint8_t aperture) = 0;
    virtual HRESULT put_AFFMPos(int32_t position) = 0;
    // Slots 211, 212: pulls, polling every millisecond for up to `timeout` ms
    // (0: once); 0x8001011F when nothing came; the 64-byte information.
    virtual HRESULT PullImageWithTimeout(uint32_t timeout, void* buffer, int32_t bits,
                                         int32_t rowPitch, OrvixcamFrameInfo* info) = 0;
    virtual HRESULT PullStillImageWithTimeout(uint32_t timeout, void* buffer, int32_t bits,
                                              int32_t rowPitch, OrvixcamFrameInfo* info) = 0;
    // Slot 213: a network-camera vendor command.
    virtual HRESULT GigeVendor(const OrvixcamVendorCommand& command, int32_t value) = 0;
    // Slot 214: the model's gain minimum lies below its maximum.
    virtual bool get_ModelLimit() = 0;
    // Slot 216: arms (on) or disarms a hardware event of the device.
    virtual HRESULT SetHwEvent(uint16_t code, int32_t on, void* data, uint32_t value1,
                               uint32_t value2) = 0;
    // Slots 217, 218: the device's hardware-denoise and software-table queries.
    virtual HRESULT query_DeviceB() = 0;
    virtual HRESULT query_DeviceA() = 0;

  protected:
    ~ICam() = default;
};

// ICam adds nothing here; model drivers and the network camera build on it.
class ImplBase : public ICam {
  protected:
    ~ImplBase() = default;
};

class IStillImage : public IUnknown {
  public:
    // The still resolution by size or by index (not beyond the still count:
    // 0x80070057), the current one, and the rows of the still table.
    virtual HRESULT put_StillSize(uint32_t width, uint32_t height) = 0;
    virtual HRESULT get_StillSize(uint32_t* width, uint32_t* height) = 0;
    virtual HRESULT put_eStillSize(uint32_t index) = 0;
    virtual HRESULT get_eStillSize(uint32_t* index) = 0;
    // The still count as the result.
    virtual HRESULT get_StillResolutionNumber() = 0;
    virtual HRESULT get_StillResolution(uint32_t index, uint32_t* width, uint32_t* height) = 0;

  protected:
    ~IStillImage() = default;
};
class ISerialNumber : public IUnknown {
  public:
    // The camera's 32-byte identity block (0x80004001 when it has none).
    virtual HRESULT get_SerialNumber(char serial[32]) = 0;
    // The model's display name with its terminating zero; `name` holds 64 bytes.
    virtual HRESULT get_ModelName(char* name) = 0;

  protected:
    ~ISerialNumber() = default;
};
class IInternal : public IUnknown {
  public:
    // The nominal frame rate of a preview resolution (beyond the count: the
    // first) or of the current one, as the result; 25 where the row has none.
    virtual HRESULT get_MaxFrameRate(uint32_t index) = 0;
    virtual HRESULT get_MaxFrameRate() = 0;
    // The exposure time of the trigger mode (flag non-zero) or the video
    // mode, applied at once when the device is in that mode; models with a
    // trigger only.
    virtual HRESULT put_ModeTime(int32_t trigger, uint32_t time) = 0;
    virtual HRESULT get_ModeTime(int32_t trigger, uint32_t* time) = 0;
    // The live pipeline's process switches.
    virtual HRESULT put_ProcessFlags(uint8_t flags) = 0;
    virtual HRESULT get_ProcessFlags(uint8_t* flags) = 0;
    // The histogram callback with the caller's mode (streaming only).
    virtual HRESULT put_PipelineHook(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context,
                                     uint32_t mode) = 0;

  protected:
    ~IInternal() = default;
};
class IPreset : public IUnknown {
  public:
    // The number of presets, as the result.
    virtual HRESULT get_PresetCount() = 0;
    // The current preset's name (128 bytes with its terminator).
    virtual HRESULT get_PresetName(char name[128]) = 0;
    // The record of preset `index`; beyond the list, zeros.
    virtual HRESULT get_Preset(uint32_t index, uint8_t record[376]) = 0;
    virtual HRESULT SavePreset(const char* name) = 0;
    // Applies preset `index`, -1 the factory settings; the stream restarts
    // when the frame's geometry or format changes.
    virtual HRESULT LoadPreset(int32_t index) = 0;
    // Overwrites preset `index` with the present settings, keeping its name.
    virtual HRESULT UpdatePreset(uint32_t index) = 0;
    // Replaces the list with `count` records of 376 bytes and stores it.
    virtual HRESULT put_PresetTable(const uint8_t* records, uint32_t count) = 0;

  protected:
    ~IPreset() = default;
};
class IVersion : public IUnknown {
  public:
    // Version texts of 16 bytes, terminated when shorter.
    virtual HRESULT get_FwVersion(char* text) = 0;
    virtual HRESULT get_HwVersion(char* text) = 0;
    // "20" and the six date digits, terminated (10 bytes).
    virtual HRESULT get_ProductionDate(char* text) = 0;
    // "major.minor" of the FPGA's version word (USB), or the network camera's text.
    virtual HRESULT get_FpgaVersion(char* text) = 0;
    // The device's firmware revision (USB cameras only).
    virtual HRESULT get_Revision(uint16_t* revision) = 0;

  protected:
    ~IVersion() = default;
};
// The guide port as other parts of the library drive it: the pulse without
// the camera's argument tests, the state as 1 while no pulse runs. ICam has
// the checked forms under the names ST4PlusGuide and ST4PlusGuideState.
class IST4 : public IUnknown {
  public:
    virtual HRESULT ST4Guide(uint32_t direction, uint32_t duration) = 0;
    virtual HRESULT ST4GuideState() = 0;

  protected:
    ~IST4() = default;
};
// The operations are those the update engine and the flash routines use.
class IUpdate : public IUnknown, public UpdatePort {
  protected:
    ~IUpdate() = default;
};

// How the model, device and pipeline code report results to the camera
// object; not an interface QueryInterface hands out.
class ImplCallback {
  public:
    // Each posts its event first, then calls the host's callback, whose result
    // it returns (0 without one).
    virtual int OnExposure() = 0;
    virtual int OnTempTint(int32_t temperature, int32_t tint) = 0;
    virtual int OnWBGain(const int32_t gains[3]) = 0;
    virtual int OnChrome() = 0;
    virtual int OnBlackBalance(const uint16_t offsets[3]) = 0;
    virtual void OnFfcDone() = 0;
    virtual void OnDfcDone() = 0;
    virtual void OnFpncDone() = 0;

  protected:
    ~ImplCallback() = default;
};

// The lens controller's view of the camera: the lens registers of the
// device. Not handed out by QueryInterface.
class IAF {
  public:
    virtual HRESULT AfWrite(uint16_t reg, uint16_t value) = 0;
    virtual HRESULT AfRead(uint16_t reg, uint16_t* value) = 0;

  protected:
    ~IAF() = default;
};

// The command set of an autofocus-adapter accessory, which the model class
// of such an accessory implements.
class IAAF {
  public:
    virtual HRESULT AafCommand(int32_t action, int32_t outValue, void* inValue) = 0;

  protected:
    ~IAAF() = default;
};

// A camera handle is the address of the object's ICam part.
inline ICam* CameraOf(HVandrelcam handle) {
    return reinterpret_cast<ICam*>(handle);
}
inline HVandrelcam HandleOf(ICam* camera) {
    return reinterpret_cast<HVandrelcam>(camera);
}

}  // namespace vandrel
