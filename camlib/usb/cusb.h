#pragma once
// CUsb: the USB side of one open camera. It owns a libusb context and device
// handle of its own, carries every command as a vendor control request, keeps
// the bulk transfers and buffers of the frame read, and runs the open and
// close sequences of the camera firmware.
//
// Locking: every vendor request, and every register list a caller brackets
// with LockDevice(), runs under the device's own (recursive) mutex, because the
// host thread and the stream threads write registers concurrently. The mutex
// is never held across a bulk wait, and completion callbacks must not take it.
// Vendor requests from inside a completion callback are refused (busy).
#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "usb/cam.h"
#include "usb/libusb_handles.h"

namespace vandrel {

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

class CUsb : public Cam {
public:
    static constexpr uint32_t kMaxTransfers = 26;
    static constexpr size_t kIdentifierCapacity = 4096;

    // Opens nothing. `identifier` may be null (empty identifier).
    CUsb(uint8_t* currentResolution, uint32_t transferSize, uint8_t bulkEndpoint,
         const OrvixcamModelInfo* model, Implcfg* settings, const char* identifier,
         uint32_t transferCount, uint8_t bridgeFlag);
    ~CUsb() override;

    // libusb status to HRESULT; 0 and positive values are not statuses (0x80004005).
    static HRESULT UsbErrorToHr(int status);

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

    // Hands the pairing word to the device (plain form; the bridge class
    // overrides it with the challenge form).
    virtual HRESULT bCheckSelf();
    virtual HRESULT bLegacyInit(uint8_t mode);
    virtual HRESULT bLegacyFini();
    virtual uint8_t GetEepromWriteReq() const;
    virtual uint8_t GetEepromReadReq() const;

    bool IsOpen() const override;
    uint16_t QueryRevision() const override { return revision_; }
    HRESULT ReadEEPROM(uint16_t address, void* buffer, uint32_t length) override;
    HRESULT WriteEEPROM(uint16_t address, const void* buffer, uint32_t length) override;
    HRESULT ReadName(char name[64]) override;
    HRESULT WriteName(const char* name) override;

    // Handles the events of the device's context for at most `timeoutMs`
    // (transfer completions run here). Every event wait of the library on this
    // context goes through it; see usb/event_pump.h.
    int HandleEvents(uint32_t timeoutMs, int* completed = nullptr);

    // Holds the device mutex for a register list or any other request group
    // that must not interleave with other threads' requests.
    std::unique_lock<std::recursive_mutex> LockDevice() {
        return std::unique_lock<std::recursive_mutex>(deviceMutex_);
    }

    // Whether the running kernel supports zero-copy transfers (the load-time
    // check). Device memory is then tried unless the settings forbid it
    // ("zerocopy=0") or the transfer size is not a whole number of packets.
    void SetKernelZeroCopy(bool supported) { kernelZeroCopy_ = supported; }

    const std::string& Identifier() const { return identifier_; }
    libusb_context* Context() const { return context_.get(); }
    libusb_device_handle* Handle() const { return handle_.get(); }
    uint16_t PairingWord() const { return pairingWord_; }
    uint16_t MaskWord() const;
    uint16_t VendorId() const { return vendorId_; }
    uint16_t ProductId() const { return productId_; }
    uint32_t TransferSize() const { return transferSize_; }
    uint32_t TransferCount() const { return transferCount_; }
    bool IsBridge() const { return bridgeFlag_ != 0; }
    // Allocated bulk transfers and their buffers (the frame read's slots).
    libusb_transfer* Transfer(uint32_t slot) const { return transfers_[slot].get(); }
    const BulkBuffer& Buffer(uint32_t slot) const { return buffers_[slot]; }
    libusb_transfer* PipeTransfer() const { return pipeTransfer_.get(); }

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
    uint32_t resyncCount_ = 0;
    uint32_t packetCount_ = 0;
    uint32_t badPacketCount_ = 0;
    UsbContext context_;
    UsbHandle handle_;
    UsbTransfer pipeTransfer_;
    std::array<UsbTransfer, kMaxTransfers> transfers_;
    std::array<BulkBuffer, kMaxTransfers> buffers_;
    uint8_t variant_ = 0;
    uint8_t ispVersion_ = 0;

private:
    HRESULT AllocateTransfers();
    void ReleaseTransfers();
    void SendHostOsVersion();
    int ControlTransfer(const VendorRequest& request, void* data, uint16_t length);

    bool kernelZeroCopy_ = false;
    std::recursive_mutex deviceMutex_;
};

}  // namespace vandrel
