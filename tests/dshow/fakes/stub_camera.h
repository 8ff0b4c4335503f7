/*
 * Gives the fakes a base in which each camera operation already has a body, so a derived class
 * writes only the answers its test needs. Calls end where they arrive: no state is kept, no
 * callback is run, and no argument is read or written apart from the out pointer of
 * QueryInterface. A setter therefore has no effect on the getter beside it, and no order of calls
 * matters. FakeCamera builds on this class and replaces the sizes, rates, depth, options and
 * presets it scripts; what it does not override still answers from here.
 */
#pragma once
// A camera object that has every operation of the camera interfaces and
// implements none (E_NOTIMPL, null, nothing): the ground of the filter's
// fake camera, which overrides what the filter's rules ask.
#include "api/camera/camera_interfaces.h"

// The bodies name their parameters as the interfaces do and use none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace vandrel::dshow::test {

// The bodies are marked override, so a changed signature in an interface stops the build here
// instead of quietly adding an unrelated method. A new pure operation in an interface needs a body
// here too, or the fakes derived from this class become abstract and can't be created.
class StubCamera : public ICam,
                   public IStillImage,
                   public ISerialNumber,
                   public IInternal,
                   public IPreset,
                   public IVersion,
                   public IST4 {
  public:
    // Virtual so that deleting through a StubCamera pointer also runs the derived destructor,
    // which for FakeCamera frees its vectors and strings.
    virtual ~StubCamera() = default;

    // The output is cleared before the refusal, so a caller that looks only at the pointer sees
    // null and not a stale value. A derived fake must override this to be reachable through any
    // interface query, as FakeCamera does.
    HRESULT QueryInterface(const Iid&, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // No count is kept. The fixed 2 tells a caller that other references remain, and Release never
    // deletes the object, so its lifetime belongs to whoever created it and it may live on the
    // stack or as a member.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 2; }

    // ICam
    HRESULT put_Size(uint32_t width, uint32_t height) override { return E_NOTIMPL; }
    // A refused getter leaves its outputs as they were. A caller has to check the result before it
    // uses width or height, or start them at a known value.
    HRESULT get_Size(uint32_t* width, uint32_t* height) override { return E_NOTIMPL; }
    HRESULT put_eSize(uint32_t index) override { return E_NOTIMPL; }
    HRESULT get_eSize(uint32_t* index) override { return E_NOTIMPL; }
    HRESULT LevelRangeAuto() override { return E_NOTIMPL; }
    // The callback is neither called nor stored, so a test that waits for a histogram after this
    // call would wait in vain.
    HRESULT GetHistogram(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context) override {
        return E_NOTIMPL;
    }
    // Since nothing is registered, the context is not held either and the caller may free it at
    // once.
    HRESULT put_ExpoCallback(PVANDRELCAM_EXPOSURE_CALLBACK callback, void* context) override {
        return E_NOTIMPL;
    }
    HRESULT get_AutoExpoEnable(int32_t* mode) override { return E_NOTIMPL; }
    // Nothing is remembered: a value put here can't be read back, and get_AutoExpoEnable refuses
    // just as it did before.
    HRESULT put_AutoExpoEnable(int32_t mode) override { return E_NOTIMPL; }
    HRESULT get_AutoExpoTarget(uint16_t* target) override { return E_NOTIMPL; }
    HRESULT put_AutoExpoTarget(uint16_t target) override { return E_NOTIMPL; }
    HRESULT AwbInit(PVANDRELCAM_WBGAIN_CALLBACK callback, void* context) override {
        return E_NOTIMPL;
    }
    // The rectangle is not looked at, so a null pointer gets the same answer as a valid one.
    HRESULT put_WBRect(const OrvixcamRect* rect) override { return E_NOTIMPL; }
    HRESULT get_WBRect(OrvixcamRect* rect) override { return E_NOTIMPL; }
    HRESULT put_AEAuxRectBlink(int32_t on) override { return E_NOTIMPL; }
    HRESULT get_AEAuxRectBlink(int32_t* on) override { return E_NOTIMPL; }
    HRESULT put_VignetEnable(int32_t on) override { return E_NOTIMPL; }
    HRESULT get_VignetEnable(int32_t* on) override { return E_NOTIMPL; }
    // FakeCamera stores the amount and the midpoint given as doubles, but not the enable switch
    // above or the integer forms further down, which keep refusing there.
    HRESULT put_VignetAmount(double amount) override { return E_NOTIMPL; }
    HRESULT get_VignetAmount(double* amount) override { return E_NOTIMPL; }
    HRESULT put_VignetMidPoint(double midPoint) override { return E_NOTIMPL; }
    HRESULT get_VignetMidPoint(double* midPoint) override { return E_NOTIMPL; }
    // An array parameter is really a pointer in C++, so the 3 states what the caller should supply
    // and is not checked by the compiler.
    HRESULT put_WhiteBalanceGain(const int32_t gains[3]) override { return E_NOTIMPL; }
    HRESULT get_WhiteBalanceGain(int32_t gains[3]) override { return E_NOTIMPL; }
    HRESULT put_Hue(int32_t hue) override { return E_NOTIMPL; }
    HRESULT get_Hue(int32_t* hue) override { return E_NOTIMPL; }
    HRESULT put_Saturation(int32_t saturation) override { return E_NOTIMPL; }
    HRESULT get_Saturation(int32_t* saturation) override { return E_NOTIMPL; }
    HRESULT put_Brightness(int32_t brightness) override { return E_NOTIMPL; }
    HRESULT get_Brightness(int32_t* brightness) override { return E_NOTIMPL; }
    HRESULT get_ExpoTime(uint32_t* time) override { return E_NOTIMPL; }
    HRESULT put_ExpoTime(uint32_t time) override { return E_NOTIMPL; }
    HRESULT get_ExpoAGain(uint16_t* gain) override { return E_NOTIMPL; }
    HRESULT put_ExpoAGain(uint16_t gain) override { return E_NOTIMPL; }
    // Both tables are ignored, so this can't serve to test how a caller fills the four entries; a
    // derived fake has to copy them for that.
    HRESULT put_LevelRange(const uint16_t low[4], const uint16_t high[4]) override {
        return E_NOTIMPL;
    }
    HRESULT get_LevelRange(uint16_t low[4], uint16_t high[4]) override { return E_NOTIMPL; }
    HRESULT get_Contrast(int32_t* contrast) override { return E_NOTIMPL; }
    HRESULT put_Contrast(int32_t contrast) override { return E_NOTIMPL; }
    HRESULT get_Gamma(int32_t* gamma) override { return E_NOTIMPL; }
    HRESULT put_Gamma(int32_t gamma) override { return E_NOTIMPL; }
    HRESULT get_Chrome(int32_t* mono) override { return E_NOTIMPL; }
    HRESULT put_Chrome(int32_t mono) override { return E_NOTIMPL; }
    HRESULT get_VFlip(int32_t* on) override { return E_NOTIMPL; }
    HRESULT put_VFlip(int32_t on) override { return E_NOTIMPL; }
    HRESULT get_HFlip(int32_t* on) override { return E_NOTIMPL; }
    HRESULT put_HFlip(int32_t on) override { return E_NOTIMPL; }
    HRESULT put_Speed(uint16_t speed) override { return E_NOTIMPL; }
    HRESULT get_Speed(uint16_t* speed) override { return E_NOTIMPL; }
    // This getter has no output parameter, so a number and an error share the return value.
    // E_NOTIMPL is 0x80004001, negative as a signed 32-bit value, and a caller must test the sign
    // before it takes the result as a speed.
    HRESULT get_MaxSpeed() override { return E_NOTIMPL; }
    HRESULT put_HZ(int32_t mode) override { return E_NOTIMPL; }
    HRESULT get_HZ(int32_t* mode) override { return E_NOTIMPL; }
    HRESULT put_Mode(int32_t skip) override { return E_NOTIMPL; }
    // FakeCamera overrides the getter alone, driven by modeResult; put_Mode still refuses there
    // and leaves no line in its calls.
    HRESULT get_Mode(int32_t* skip) override { return E_NOTIMPL; }
    HRESULT put_ChromeCallback(PVANDRELCAM_CHROME_CALLBACK callback, void* context) override {
        return E_NOTIMPL;
    }
    HRESULT get_ExpTimeRange(uint32_t* min, uint32_t* max, uint32_t* def) override {
        return E_NOTIMPL;
    }
    HRESULT get_ExpoAGainRange(uint16_t* min, uint16_t* max, uint16_t* def) override {
        return E_NOTIMPL;
    }
    // As a signed count this is below zero, so a loop from 0 up to it runs no rounds. Cast to
    // uint32_t first, it would be 2147500033 rounds, so the sign has to be checked before the
    // cast.
    HRESULT get_ResolutionNumber() override { return E_NOTIMPL; }
    // Override this together with get_ResolutionNumber, so that the indexes accepted here match
    // the count given there. FakeCamera takes both from one vector, and OneResolutionCamera
    // answers 1 and accepts only index 0.
    HRESULT get_Resolution(uint32_t index, uint32_t* width, uint32_t* height) override {
        return E_NOTIMPL;
    }
    HRESULT put_TempTint(int32_t temperature, int32_t tint) override { return E_NOTIMPL; }
    HRESULT get_TempTint(int32_t* temperature, int32_t* tint) override { return E_NOTIMPL; }
    // The integer forms are separate virtual methods and do not forward to the double ones, so
    // overriding put_VignetAmount leaves this one refusing.
    HRESULT put_VignetAmountInt(int32_t amount) override { return E_NOTIMPL; }
    HRESULT get_VignetAmountInt(int32_t* amount) override { return E_NOTIMPL; }
    HRESULT put_VignetMidPointInt(int32_t midPoint) override { return E_NOTIMPL; }
    HRESULT get_VignetMidPointInt(int32_t* midPoint) override { return E_NOTIMPL; }
    HRESULT AwbOnce(PVANDRELCAM_TEMPTINT_CALLBACK callback, void* context) override {
        return E_NOTIMPL;
    }
    HRESULT put_AWBAuxRect(const OrvixcamRect* rect) override { return E_NOTIMPL; }
    HRESULT get_AWBAuxRect(OrvixcamRect* rect) override { return E_NOTIMPL; }
    HRESULT put_AEAuxRect(const OrvixcamRect* rect) override { return E_NOTIMPL; }
    HRESULT get_AEAuxRect(OrvixcamRect* rect) override { return E_NOTIMPL; }
    // A negative answer is neither of the two values FakeCamera gives, 0 for mono and 1 otherwise.
    // Code that treats anything but 0 as colour would take this refusal for a colour camera.
    HRESULT get_MonoMode() override { return E_NOTIMPL; }
    HRESULT put_MaxAutoExpoTimeAGain(uint32_t maxTime, uint16_t maxGain) override {
        return E_NOTIMPL;
    }
    HRESULT get_RealExpoTime(uint32_t* time) override { return E_NOTIMPL; }
    HRESULT get_MaxBitDepth() override { return E_NOTIMPL; }
    HRESULT get_BitDepth(int32_t* high) override { return E_NOTIMPL; }
    HRESULT put_BitDepth(int32_t high) override { return E_NOTIMPL; }
    HRESULT get_Temperature(int16_t* temperature) override { return E_NOTIMPL; }
    HRESULT put_Temperature(int16_t temperature) override { return E_NOTIMPL; }
    // Nothing is recorded at this level; a test that checks the region a caller sets needs
    // FakeCamera, whose override writes the four numbers to calls.
    HRESULT put_Roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override {
        return E_NOTIMPL;
    }
    HRESULT get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) override {
        return E_NOTIMPL;
    }
    // FakeCamera starts fanResult and tecResult at this same E_NOTIMPL, so the fan and TEC getters
    // answer alike in both classes until a test changes those fields.
    HRESULT get_Fan(uint16_t* speed) override { return E_NOTIMPL; }
    HRESULT put_Fan(uint16_t speed) override { return E_NOTIMPL; }
    HRESULT get_TEC(int32_t* on) override { return E_NOTIMPL; }
    HRESULT put_TEC(int32_t on) override { return E_NOTIMPL; }
    HRESULT get_ResolutionRatio(uint32_t index, int32_t* numerator, int32_t* denominator) override {
        return E_NOTIMPL;
    }
    HRESULT get_TECTarget(int32_t* target) override { return E_NOTIMPL; }
    HRESULT put_TECTarget(int32_t target) override { return E_NOTIMPL; }
    HRESULT get_Field(uint32_t* field) override { return E_NOTIMPL; }
    HRESULT get_PixelSize(uint32_t index, float* width, float* height) override {
        return E_NOTIMPL;
    }
    HRESULT get_FanMaxSpeed() override { return E_NOTIMPL; }
    HRESULT get_FrameRate(uint32_t* frames, uint32_t* ms, uint32_t* total) override {
        return E_NOTIMPL;
    }
    // FakeCamera answers get_Option from its list but does not override this setter, so a test
    // changes an option by editing the list.
    HRESULT put_Option(uint32_t id, int32_t value) override { return E_NOTIMPL; }
    HRESULT get_Option(uint32_t id, int32_t* value) override { return E_NOTIMPL; }
    HRESULT put_Linear(const uint8_t* table8, const uint16_t* table16) override {
        return E_NOTIMPL;
    }
    HRESULT put_Curve(const uint8_t* table8, const uint16_t* table16) override { return E_NOTIMPL; }
    HRESULT put_ColorMatrix(const double matrix[9]) override { return E_NOTIMPL; }
    HRESULT put_InitWBGain(const uint16_t gains[3]) override { return E_NOTIMPL; }
    HRESULT put_BlackBalance(const uint16_t offsets[3]) override { return E_NOTIMPL; }
    HRESULT get_BlackBalance(uint16_t offsets[3]) override { return E_NOTIMPL; }
    HRESULT AbbOnce(PVANDRELCAM_BLACKBALANCE_CALLBACK callback, void* context) override {
        return E_NOTIMPL;
    }
    HRESULT put_ABBAuxRect(const OrvixcamRect* rect) override { return E_NOTIMPL; }
    HRESULT get_ABBAuxRect(OrvixcamRect* rect) override { return E_NOTIMPL; }
    HRESULT get_PixelFormat(int32_t* format) override { return E_NOTIMPL; }
    HRESULT put_PixelFormat(int32_t format) override { return E_NOTIMPL; }
    HRESULT FfcOnce() override { return E_NOTIMPL; }
    HRESULT get_Ffc(int32_t* status) override { return E_NOTIMPL; }
    HRESULT put_Ffc(int32_t status) override { return E_NOTIMPL; }
    // The out value is not set to zero on refusal; a caller that prints or compares it without
    // checking the result sees its own earlier content.
    HRESULT IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) override {
        return E_NOTIMPL;
    }
    HRESULT DfcOnce() override { return E_NOTIMPL; }
    HRESULT get_Dfc(int32_t* status) override { return E_NOTIMPL; }
    HRESULT put_Dfc(int32_t status) override { return E_NOTIMPL; }
    HRESULT put_RealTime(int32_t mode) override { return E_NOTIMPL; }
    HRESULT get_RealTime(int32_t* mode) override { return E_NOTIMPL; }
    HRESULT Flush() override { return E_NOTIMPL; }
    HRESULT put_Negative(int32_t on) override { return E_NOTIMPL; }
    HRESULT get_Negative(int32_t* on) override { return E_NOTIMPL; }
    HRESULT put_LEDState(uint16_t led, uint16_t state, uint16_t period) override {
        return E_NOTIMPL;
    }
    // The buffer keeps its old bytes, whatever length says, so a test can fill it with a pattern
    // and show that the caller does not use it after a failure.
    HRESULT read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) override {
        return E_NOTIMPL;
    }
    HRESULT write_EEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) override {
        return E_NOTIMPL;
    }
    HRESULT read_UART(uint8_t* buffer, uint32_t length) override { return E_NOTIMPL; }
    HRESULT write_UART(const uint8_t* buffer, uint32_t length) override { return E_NOTIMPL; }
    // No file is created, and the import below opens none, so the path need not exist.
    HRESULT DfcExport(const VandrelcamPathChar* path) override { return E_NOTIMPL; }
    HRESULT DfcImport(const VandrelcamPathChar* path) override { return E_NOTIMPL; }
    HRESULT FfcExport(const VandrelcamPathChar* path) override { return E_NOTIMPL; }
    HRESULT FfcImport(const VandrelcamPathChar* path) override { return E_NOTIMPL; }
    HRESULT read_Pipe(uint32_t pipe, void* buffer, uint32_t length) override { return E_NOTIMPL; }
    HRESULT write_Pipe(uint32_t pipe, const void* buffer, uint32_t length) override {
        return E_NOTIMPL;
    }
    HRESULT feed_Pipe(uint32_t pipe) override { return E_NOTIMPL; }
    HRESULT get_MaxAutoExpoTimeAGain(uint32_t* maxTime, uint16_t* maxGain) override {
        return E_NOTIMPL;
    }
    HRESULT put_MinAutoExpoTimeAGain(uint32_t minTime, uint16_t minGain) override {
        return E_NOTIMPL;
    }
    HRESULT get_MinAutoExpoTimeAGain(uint32_t* minTime, uint16_t* minGain) override {
        return E_NOTIMPL;
    }
    HRESULT get_FocusMotor(OrvixcamFocusMotor* motor) override { return E_NOTIMPL; }
    HRESULT get_FinalSize(uint32_t* width, uint32_t* height) override { return E_NOTIMPL; }
    HRESULT put_LevelRangeV2(uint16_t mode, const OrvixcamRect* window, const uint16_t low[4],
                             const uint16_t high[4]) override {
        return E_NOTIMPL;
    }
    HRESULT get_LevelRangeV2(uint16_t* mode, OrvixcamRect* window, uint16_t low[4],
                             uint16_t high[4]) override {
        return E_NOTIMPL;
    }
    HRESULT get_RawFormat(uint32_t* fourCc, uint32_t* bitsPerPixel) override { return E_NOTIMPL; }
    HRESULT Trigger(uint16_t count) override { return E_NOTIMPL; }
    HRESULT get_ModelFlags(uint64_t* flags) override { return E_NOTIMPL; }
    HRESULT put_RoiN(const uint32_t* x, const uint32_t* y, const uint32_t* width,
                     const uint32_t* height, uint32_t count) override {
        return E_NOTIMPL;
    }
    HRESULT put_AutoExpoRange(uint32_t maxTime, uint32_t minTime, uint16_t maxGain,
                              uint16_t minGain) override {
        return E_NOTIMPL;
    }
    HRESULT get_AutoExpoRange(uint32_t* maxTime, uint32_t* minTime, uint16_t* maxGain,
                              uint16_t* minGain) override {
        return E_NOTIMPL;
    }
    HRESULT get_DeviceValue() override { return E_NOTIMPL; }
    HRESULT put_SelfTrigger(const OrvixcamSelfTriggerSettings* settings) override {
        return E_NOTIMPL;
    }
    HRESULT get_SelfTrigger(OrvixcamSelfTriggerSettings* settings) override { return E_NOTIMPL; }
    HRESULT get_PixelFormatSupport(int8_t index, int32_t* format) override { return E_NOTIMPL; }
    HRESULT put_XY(int32_t x, int32_t y) override { return E_NOTIMPL; }
    HRESULT FpncOnce() override { return E_NOTIMPL; }
    HRESULT get_Fpnc(int32_t* status) override { return E_NOTIMPL; }
    HRESULT put_Fpnc(int32_t status) override { return E_NOTIMPL; }
    HRESULT FpncExport(const VandrelcamPathChar* path) override { return E_NOTIMPL; }
    HRESULT FpncImport(const VandrelcamPathChar* path) override { return E_NOTIMPL; }
    // The callbacks are not copied and no frames will come. stop gives the same refusal whether or
    // not start was called before it.
    HRESULT start(const StreamCallbacks& callbacks) override { return E_NOTIMPL; }
    HRESULT stop() override { return E_NOTIMPL; }
    // There is nothing to release, so this may be called repeatedly and in any state. FakeCamera
    // counts the calls in closes, which lets a test see a missing or a second close.
    void Close() override {}
    HRESULT Snap(uint32_t resolution, uint32_t count, void* user, uint8_t raw) override {
        return E_NOTIMPL;
    }
    HRESULT Pause(uint8_t on) override { return E_NOTIMPL; }
    // Neither the pixels nor the frame info are written, so a caller must not read a width or a
    // timestamp from info after this result.
    HRESULT PullImage(void* buffer, int32_t bits, int32_t rowPitch,
                      OrvixcamFrameInfoV2* info) override {
        return E_NOTIMPL;
    }
    HRESULT PullStillImage(void* buffer, int32_t bits, int32_t rowPitch,
                           OrvixcamFrameInfoV2* info) override {
        return E_NOTIMPL;
    }
    HRESULT pullax(void* buffer, uint32_t length, void* cancelEvent, uint64_t* timestamp) override {
        return E_NOTIMPL;
    }
    HRESULT pullaxstill(void* buffer, uint32_t length, void* cancelEvent) override {
        return E_NOTIMPL;
    }
    // These buffer methods return void, so the caller gets no sign that the record was left
    // unchanged. Fields it expects to be filled in must be initialised beforehand.
    void TakeVideoBuffer(BufferRecord* record) override {}
    void TakeStillBuffer(BufferRecord* record) override {}
    void ReturnVideoBuffer(BufferRecord* record) override {}
    void FreeStillBuffer(BufferRecord* record) override {}
    HRESULT put_RoiMode(int32_t mode, uint32_t x, uint32_t y) override { return E_NOTIMPL; }
    HRESULT get_RoiMode(int32_t* mode, uint32_t* x, uint32_t* y) override { return E_NOTIMPL; }
    HRESULT get_DefaultColorMatrix(double matrix[9]) override { return E_NOTIMPL; }
    HRESULT get_DefaultWBGain(uint32_t gains[3]) override { return E_NOTIMPL; }
    HRESULT GetHistogramV2(PVANDRELCAM_HISTOGRAM_CALLBACK_V2 callback, void* context) override {
        return E_NOTIMPL;
    }
    // Unlike the callback setters that return an HRESULT, this one drops the callback silently,
    // and the caller can't tell that it will not be run.
    void put_Demosaic(PVANDRELCAM_DEMOSAIC_CALLBACK callback, void* context) override {}
    HRESULT ST4PlusGuide(uint32_t direction, uint32_t duration) override { return E_NOTIMPL; }
    HRESULT ST4PlusGuideState() override { return E_NOTIMPL; }
    HRESULT get_PipelineParam(uint32_t* first, uint32_t* second, uint32_t* third) override {
        return E_NOTIMPL;
    }
    // The transferred count is left alone and is not set to 0, so only the result tells that no
    // bytes moved.
    HRESULT VenReq(uint8_t masked, uint8_t request, uint8_t requestType, uint16_t index,
                   uint16_t value, void* data, uint32_t length, uint32_t* transferred) override {
        return E_NOTIMPL;
    }
    HRESULT query_DeviceState() override { return E_NOTIMPL; }
    HRESULT get_FrameStats(uint32_t* frames, uint32_t* ms, uint32_t* totalGrabbed,
                           uint32_t* delivered, uint32_t* totalDelivered) override {
        return E_NOTIMPL;
    }
    HRESULT query_DeviceFlag() override { return E_NOTIMPL; }
    HRESULT get_UsbIds(uint16_t* vendorId, uint16_t* productId) override { return E_NOTIMPL; }
    HRESULT set_Name(const char* name) override { return E_NOTIMPL; }
    HRESULT query_Name(char name[64]) override { return E_NOTIMPL; }
    HRESULT export_Cfg(const char* text) override { return E_NOTIMPL; }
    // The timeout is not waited out: the refusal comes at once, and a caller that retries in a
    // loop without a pause of its own would spin.
    HRESULT WaitImageV3(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                        OrvixcamFrameInfoV3* info) override {
        return E_NOTIMPL;
    }
    HRESULT WaitStillImageV3(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                             OrvixcamFrameInfoV3* info) override {
        return E_NOTIMPL;
    }
    // Callers must test for null before reading a field of the model. FakeCamera returns the
    // address of its own model member, which is valid only while that fake lives.
    const OrvixcamModelInfo* query_Model() override { return nullptr; }
    HRESULT query_DeviceInfo() override { return E_NOTIMPL; }
    HRESULT rwc_Flash(uint32_t action, uint32_t address, uint32_t length, void* data) override {
        return E_NOTIMPL;
    }
    HRESULT TriggerSync(uint32_t timeoutMs, void* buffer, int32_t bits, int32_t rowPitch,
                        OrvixcamFrameInfoV3* info) override {
        return E_NOTIMPL;
    }
    HRESULT put_DeviceParam(uint16_t value) override { return E_NOTIMPL; }
    HRESULT GigeWrite(int8_t kind, uint32_t length, const void* data) override { return E_NOTIMPL; }
    HRESULT GigeRead(int8_t kind, uint32_t length, void* data) override { return E_NOTIMPL; }
    HRESULT AAF(int32_t action, int32_t outValue, void* inValue) override { return E_NOTIMPL; }
    // This is null and not an empty string, so it must be checked before it is passed to strlen or
    // to a std::string constructor.
    const char* get_ModelExtra() override { return nullptr; }
    HRESULT get_DeviceTableByte(int32_t index, int32_t* out) override { return E_NOTIMPL; }
    HRESULT RdEEPROM(uint32_t address, uint8_t* buffer, uint32_t length) override {
        return E_NOTIMPL;
    }
    HRESULT WrEEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) override {
        return E_NOTIMPL;
    }
    HRESULT get_LensInfo(OrvixcamLensInfo* info) override { return E_NOTIMPL; }
    HRESULT get_AFState(OrvixcamAFState* state) override { return E_NOTIMPL; }
    HRESULT put_AFMode(uint32_t mode) override { return E_NOTIMPL; }
    HRESULT put_AFRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override {
        return E_NOTIMPL;
    }
    HRESULT put_AFAperture(uint8_t aperture) override { return E_NOTIMPL; }
    HRESULT put_AFFMPos(int32_t position) override { return E_NOTIMPL; }
    HRESULT PullImageWithTimeout(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                                 OrvixcamFrameInfo* info) override {
        return E_NOTIMPL;
    }
    HRESULT PullStillImageWithTimeout(uint32_t timeout, void* buffer, int32_t bits,
                                      int32_t rowPitch, OrvixcamFrameInfo* info) override {
        return E_NOTIMPL;
    }
    HRESULT GigeVendor(const OrvixcamVendorCommand& command, int32_t value) override {
        return E_NOTIMPL;
    }
    // A bool has no room for an error, so false here looks the same as a real answer of no limit.
    bool get_ModelLimit() override { return false; }
    HRESULT SetHwEvent(uint16_t code, int32_t on, void* data, uint32_t value1,
                       uint32_t value2) override {
        return E_NOTIMPL;
    }
    HRESULT query_DeviceB() override { return E_NOTIMPL; }
    HRESULT query_DeviceA() override { return E_NOTIMPL; }
    // IStillImage
    HRESULT put_StillSize(uint32_t width, uint32_t height) override { return E_NOTIMPL; }
    HRESULT get_StillSize(uint32_t* width, uint32_t* height) override { return E_NOTIMPL; }
    HRESULT put_eStillSize(uint32_t index) override { return E_NOTIMPL; }
    HRESULT get_eStillSize(uint32_t* index) override { return E_NOTIMPL; }
    // FakeCamera answers this from stills, which starts at 0: the still interface is then present
    // but offers no sizes. Here the call fails instead, a different case for a caller to handle.
    HRESULT get_StillResolutionNumber() override { return E_NOTIMPL; }
    HRESULT get_StillResolution(uint32_t index, uint32_t* width, uint32_t* height) override {
        return E_NOTIMPL;
    }
    // ISerialNumber
    HRESULT get_SerialNumber(char serial[32]) override { return E_NOTIMPL; }
    // No terminator is written, so the caller's buffer is a valid string only if it was one before
    // the call.
    HRESULT get_ModelName(char* name) override { return E_NOTIMPL; }
    // IInternal
    HRESULT get_MaxFrameRate(uint32_t index) override { return E_NOTIMPL; }
    // Overriding just one of the two get_MaxFrameRate overloads hides the other for calls made on
    // the derived type, which is why FakeCamera overrides both.
    HRESULT get_MaxFrameRate() override { return E_NOTIMPL; }
    HRESULT put_ModeTime(int32_t trigger, uint32_t time) override { return E_NOTIMPL; }
    HRESULT get_ModeTime(int32_t trigger, uint32_t* time) override { return E_NOTIMPL; }
    HRESULT put_ProcessFlags(uint8_t flags) override { return E_NOTIMPL; }
    HRESULT get_ProcessFlags(uint8_t* flags) override { return E_NOTIMPL; }
    HRESULT put_PipelineHook(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context,
                             uint32_t mode) override {
        return E_NOTIMPL;
    }
    // IPreset
    HRESULT get_PresetCount() override { return E_NOTIMPL; }
    HRESULT get_PresetName(char name[128]) override { return E_NOTIMPL; }
    HRESULT get_Preset(uint32_t index, uint8_t record[376]) override { return E_NOTIMPL; }
    HRESULT SavePreset(const char* name) override { return E_NOTIMPL; }
    // FakeCamera replaces this with a recorded success, while the other preset operations keep
    // refusing there.
    HRESULT LoadPreset(int32_t index) override { return E_NOTIMPL; }
    HRESULT UpdatePreset(uint32_t index) override { return E_NOTIMPL; }
    HRESULT put_PresetTable(const uint8_t* records, uint32_t count) override { return E_NOTIMPL; }
    // IVersion
    HRESULT get_FwVersion(char* text) override { return E_NOTIMPL; }
    HRESULT get_HwVersion(char* text) override { return E_NOTIMPL; }
    HRESULT get_ProductionDate(char* text) override { return E_NOTIMPL; }
    HRESULT get_FpgaVersion(char* text) override { return E_NOTIMPL; }
    HRESULT get_Revision(uint16_t* revision) override { return E_NOTIMPL; }
    // IST4
    HRESULT ST4Guide(uint32_t direction, uint32_t duration) override { return E_NOTIMPL; }
    // A caller that polls this for the end of a guide pulse must treat a negative result as a
    // failure and not as still busy, or the loop never ends.
    HRESULT ST4GuideState() override { return E_NOTIMPL; }
};

}  // namespace vandrel::dshow::test

#pragma GCC diagnostic pop
