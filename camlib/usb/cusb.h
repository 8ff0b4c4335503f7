#pragma once
// CUsb: the USB side of one open camera. It owns its link to the device (its
// own libusb context and handle on Linux, usb/usb_link.h), carries every
// command as a vendor control request, keeps the bulk transfers and buffers
// of the frame read, and runs the open and close sequences of the camera
// firmware.
//
// Locking: every vendor request, and every register list a caller brackets
// with LockDevice(), runs under the device's own (recursive) mutex, because the
// host thread and the stream threads write registers concurrently. The mutex
// is never held across a bulk wait, and completion callbacks must not take it.
// Vendor requests from inside a completion callback are refused (busy).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "usb/cam.h"
#include "usb/usb_link.h"

namespace vandrel {

struct FrameReadContext;

// The setup of a vendor request less its length. direction: 0 = host to
// device (OUT), otherwise device to host (IN).
struct VendorRequest {
    uint8_t direction;
    uint8_t request;
    uint16_t value;
    uint16_t index;
};

constexpr uint8_t kDirOut = 0;
constexpr uint8_t kDirIn = 1;

class CUsb : public Cam, public UsbLink {
  public:
    static constexpr uint32_t kMaxTransfers = kUsbTransferSlots;
    static constexpr size_t kIdentifierCapacity = 4096;

    // Opens nothing. `identifier` may be null (empty identifier).
    CUsb(uint8_t* currentResolution, uint32_t transferSize, uint8_t bulkEndpoint,
         const OrvixcamModelInfo* model, Implcfg* settings, const char* identifier,
         uint32_t transferCount, uint8_t bridgeFlag);
    ~CUsb() override;

    // usb_open on the object's identifier into its own context and handle.
    HRESULT NewHandle();
    // Closes the handle and ends the context, each if present.
    void DelHandle();
    // The open sequence: 0 or a negative HRESULT.
    HRESULT bOpenUSB(bool legacyStart);
    // The close sequence; safe to call again (only frees what is left).
    virtual void CloseUSB();

    // One synchronous vendor control request. `transferred` (may be null)
    // receives the bytes moved.
    HRESULT VenReq(const VendorRequest& request, void* data, uint16_t length,
                   uint32_t* transferred);
    // Register-style request: OUT without data on new firmware, an IN of one
    // (dropped) byte on older firmware.
    HRESULT WriteRegReq(uint8_t request, uint16_t index, uint16_t value);

    // Legacy stream control (request 0x01 with a mode) and legacy stream end.
    virtual HRESULT bLegacyInit(uint8_t mode);
    virtual void ReservedE() {}
    // The device-variant question; the stored variant byte unless the model knows better.
    virtual uint8_t QueryVariant() const { return variant_; }
    virtual HRESULT GetFpgaVersion(uint16_t* version) { return (void)version, E_NOTIMPL; }
    virtual HRESULT ReservedF() { return E_NOTIMPL; }
    virtual uint8_t GetEepromWriteReq() const;
    virtual uint8_t GetEepromReadReq() const;
    virtual HRESULT bLegacyFini();
    // Hands the pairing word to the device (plain form; the bridge class
    // overrides it with the challenge form).
    virtual HRESULT bCheckSelf();
    // The model writes its sensor window for a region (bWriteRoi calls them):
    // 0, or the failure that left the window unwritten.
    virtual HRESULT SetRoiInternal(const DeviceRect& rect) { return (void)rect, S_OK; }
    virtual HRESULT SetRoiNInternal(const DeviceRect* list, uint32_t count,
                                    const DeviceRect& rect) {
        return (void)list, (void)count, (void)rect, S_OK;
    }

    // Stream start and stop of the start and stop steps: request 0x8A / 0x8B
    // on new firmware, legacy modes 3 / 0 before it.
    HRESULT bStartStream();
    HRESULT bStopStream();

    // ---- Region of interest (region.cpp) ----
    // Writes the device's region again after a still (the pipeline thread): the
    // transfer rectangle, the one the frame read expects; a bridge device only
    // when its size differs from width x height. Clears the pending-region
    // byte. A failed write goes to the event sink as a stream error (no caller
    // waits for it) and is returned; 1 when nothing was written.
    HRESULT ApplyRoi(int32_t width, int32_t height);
    // With MF_HW_ROI: left and top down, right and bottom up to even values;
    // without: four zeros.
    DeviceRect AlignRoi(const DeviceRect& rect) const override;
    // SetRoiInternal bracketed by the level-range pause on MF_HW_LEVELRANGE
    // models, then event 11 to the event sink once the window is written.
    // The window write's result.
    HRESULT bWriteRoi(const DeviceRect& rect) override;
    HRESULT bWriteRoi(const DeviceRect* list, uint32_t count, const DeviceRect& rect) override;

    bool IsOpen() const override;
    void GetLinkStats(LinkStats& out) const override;
    uint16_t QueryRevision() const override { return revision_; }
    HRESULT ReadEEPROM(uint16_t address, void* buffer, uint32_t length) override;
    HRESULT WriteEEPROM(uint16_t address, const void* buffer, uint32_t length) override;
    HRESULT ReadName(char name[64]) override;
    HRESULT WriteName(const char* name) override;

    // ---- Bulk frame read (frame_read.cpp) ----
    // Reads exactly one frame of `frameLength` bytes into `frame` in transfers
    // of `transferLength` bytes (at most the transfer size). A FrameReadResult:
    // 1 frame complete; 0 stopped, timed out or re-synchronisation given up;
    // -2 device gone; -3 no packet within the no-packet time-out; -1 bad call.
    // `timeoutMs` 0xFFFFFFFF = none. One read at a time per device.
    int32_t ReadFrame(uint8_t* frame, const RunFlag* running, uint32_t transferLength,
                      uint32_t frameLength, uint32_t timeoutMs);
    // A frame of `rows` rows of `rowBytes`, read in transfers of 64 rows (64 KiB
    // for 4096-byte rows).
    int32_t ReadFrameRows(uint8_t* frame, uint32_t rowBytes, uint32_t rows, const RunFlag* running,
                          uint32_t timeoutMs);
    // Fits one completed transfer of `slot` into the frame (plain layout).
    virtual bool OnGrabPacket(FrameReadContext& ctx, uint32_t slot);
    // Whether the camera has stopped its bulk stream (request 0x37).
    uint8_t bIsBulkStop();

    // ---- Data pipes (data_pipes.cpp) ----
    HRESULT FeedPipe(uint16_t value) override;
    HRESULT ReadPipe(uint8_t pipe, void* buffer, uint32_t length, const RunFlag* running) override;
    HRESULT WritePipe(uint8_t endpoint, const void* buffer, uint32_t length) override;

    // ---- Control registers and blocks (control_registers.cpp) ----
    // Masked write of a control register.
    HRESULT WriteCtrlReg(uint16_t reg, uint16_t value);
    // Masked read; the second of two reads 1 ms apart, big-endian.
    HRESULT ReadCtrlReg(uint16_t reg, uint16_t* value);
    // (register, value) pairs; register 0xFFFF pauses value ms (0 = yield).
    // `words` counts u16 words, two per pair. Stops at the first failure.
    HRESULT WriteCtrlRegList(const uint16_t* list, uint32_t words);
    HRESULT PutCtrlReg(uint16_t reg, uint16_t value) override;
    HRESULT GetCtrlReg(uint16_t reg, uint16_t* value) override;
    // Unmasked blocks in one request: (register, value) pairs and the
    // (tag, register, value) triplets; `bytes` is the block's length.
    HRESULT bWriteRegBulk(const uint16_t* pairs, uint32_t bytes);
    HRESULT bWriteHwBulk(const uint16_t* triplets, uint32_t bytes);
    // Bridge chip registers (pause rule as above) and output format.
    HRESULT bWrite2630(const uint16_t* list, uint32_t words);
    HRESULT Set2630Format(uint16_t format, uint16_t second);
    HRESULT bReadFPGA(uint16_t reg, uint16_t* value);
    // The image processor's version byte; 0 when the request fails.
    uint8_t ReadIspVersion();
    HRESULT SendFlushReq();
    bool IsUsb2() const;
    HRESULT SwitchTriggerMode(uint8_t on);

    // ---- Camera image-processor units (isp_units.cpp) ----
    HRESULT IspEn(uint8_t on) override;
    HRESULT IspEnWB();
    HRESULT IspEnMatrix();
    HRESULT IspSetup(uint8_t bayerOrder);
    HRESULT IspSetWB(const int32_t gains[3]) override;
    void IspSetBB(const uint16_t offsets[3]) override;
    HRESULT IspSetMatrix(const double matrix[9]) override;
    HRESULT IspSetAWBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) override;
    HRESULT IspSetAERect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) override;
    void IspSetABBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) override;
    HRESULT IspSetGamma(const uint16_t* table, uint32_t bitDepth) override;
    bool IsNewIsp() const override;
    HRESULT bEnableLevelRange(uint8_t on) override;
    HRESULT bWriteLevelRange(int16_t mode, const DeviceRect* window, const uint16_t* low,
                             const uint16_t* high) override;
    // Registers of the level-range block; monochrome models have them.
    virtual void GetLevelRangeRegs(uint16_t regs[kLevelRangePairs]) const;

    // ---- Device memory and identity (device_memory.cpp) ----
    // Bytes read at `offset` of the defect memory; 0 on failure.
    uint32_t bDPRead(void* buffer, uint32_t size, uint32_t offset);
    uint32_t ReadDefect(uint8_t* buffer) override;
    HRESULT ReadDefect(uint32_t length, uint8_t* buffer) override;
    HRESULT WriteDefect(uint32_t length, const uint8_t* buffer) override;
    HRESULT GetFwVersion(char text[16]) override;
    HRESULT GetHwVersion(char text[16]) override;
    HRESULT GetVersionDate(char* text, size_t size) override;
    using Cam::ReadDefect;
    // Bytes of flash block `block`; 0 on failure.
    uint32_t ReadFlashBlock(void* buffer, uint32_t length, uint16_t block);
    HRESULT SetProgramMode(uint8_t mode);

    // ---- One-request operations (device_ops.cpp) ----
    HRESULT ResetDevice() override;
    HRESULT SetLedState(uint8_t led, uint8_t state, uint16_t period) override;
    HRESULT GetDeviceValue() override;
    HRESULT GetHeartbeat(uint16_t* ms) override;
    HRESULT SetHeartbeat(uint16_t ms) override;
    HRESULT GetHwEvent(uint16_t id) override;
    HRESULT SetHwEvent(uint16_t id, uint8_t on) override;
    HRESULT ST4PlusGuide(uint8_t direction, uint32_t ms) override;
    int ST4PlusGuideState() override;
    HRESULT WriteUart(const void* buffer, uint32_t length) override;
    HRESULT ReadUart(void* buffer, uint32_t length) override;
    HRESULT Pause(uint8_t on) override;
    HRESULT DdrFlush() override;
    HRESULT bSetDdrRealtime(uint8_t on) override;
    HRESULT Reload() override;
    HRESULT SetTestPattern(uint16_t value) override;
    HRESULT GetSequencerOn(uint8_t* on) override;
    HRESULT SetSequencerNumber(uint16_t n) override;
    HRESULT SetHdrKbInternal(uint16_t k, uint16_t b) override;
    HRESULT SetHdrThresholdInternal(uint16_t value) override;

    // Holds the device mutex for a register list or any other request group
    // that must not interleave with other threads' requests.
    std::unique_lock<std::recursive_mutex> LockDevice() {
        return std::unique_lock<std::recursive_mutex>(deviceMutex_);
    }

    const std::string& Identifier() const { return identifier_; }
    uint16_t PairingWord() const { return pairingWord_; }
    uint16_t MaskWord() const;
    uint16_t VendorId() const { return vendorId_; }
    uint16_t ProductId() const { return productId_; }
    uint32_t TransferSize() const { return transferSize_; }
    uint32_t TransferCount() const { return transferCount_; }
    bool IsBridge() const { return bridgeFlag_ != 0; }
    uint8_t BulkEndpoint() const { return bulkEndpoint_; }
    uint8_t IspVersion() const { return ispVersion_; }
    void SetIspVersion(uint8_t version) { ispVersion_ = version; }
    // Counters of the frame reads since the open.
    uint32_t ResyncCount() const { return resyncCount_; }
    uint32_t PacketCount() const { return packetCount_; }
    uint32_t BadPacketCount() const { return badPacketCount_; }

  protected:
    // The open device's descriptor release number.
    uint16_t GetRevision() const;

    uint32_t transferSize_;
    uint32_t transferCount_;
    uint8_t bulkEndpoint_;
    uint8_t bridgeFlag_;
    uint8_t sensorState_ = 0;
    std::string identifier_;
    uint16_t pairingWord_ = 0;
    uint16_t vendorId_ = 0;
    uint16_t productId_ = 0;
    uint16_t revision_ = 0;
    uint16_t fpgaWord_ = 0;
    // Counted by completion callbacks, read by any thread.
    std::atomic<uint32_t> resyncCount_{0};
    std::atomic<uint32_t> packetCount_{0};
    std::atomic<uint32_t> badPacketCount_{0};
    uint8_t variant_ = 0;
    uint8_t ispVersion_ = 0;

  private:
    // Frame read (frame_read.cpp): restarts the frame at the transfers still
    // in flight, after a block that did not fit.
    void Resynchronise(FrameReadContext& ctx);
#if !defined(_WIN32)
    // libusb's side of the frame read (frame_read_linux.cpp): fills free slots
    // with transfers of the frame; the completion handler of every frame
    // transfer; every transfer cancelled and drained at the end.
    void SubmitTransfer(FrameReadContext& ctx);
    void DrainFrameRead(FrameReadContext& ctx);
    static void LIBUSB_CALL GrabCallback(libusb_transfer* transfer);
    void OnGrabCompletion(FrameReadContext& ctx, libusb_transfer& transfer, uint32_t slot);
    // Submits `transfer` and pumps the device's events until it completes;
    // the completion status, or a libusb error of the submission.
    int RunSynchronously(libusb_transfer* transfer, int& completed);
#endif
    // A measurement window: as single writes on old image processors, else one block.
    HRESULT WriteIspWindow(const uint16_t regs[4], uint16_t a, uint16_t b, uint16_t c, uint16_t d);
    HRESULT AllocateTransfers();
    void ReleaseTransfers();
    void SendHostOsVersion();
    // The transport's own interface set-up after the self-check (the
    // Windows camera driver's); 0 or the failure that ends the open.
    HRESULT SetUpInterface();
    int ControlTransfer(const VendorRequest& request, void* data, uint16_t length);

    std::recursive_mutex deviceMutex_;
};

}  // namespace vandrel
