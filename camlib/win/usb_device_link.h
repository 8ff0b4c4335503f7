#pragma once
// One USB device's transport on Windows: its handle (the cameras' own driver,
// reached by I/O controls, or WinUSB through the process's handle table),
// vendor requests, pipes, aborts and resets, the removed-device test, and the
// transfer slots (event, 256-byte aligned buffer, OVERLAPPED) of the frame
// read. The device path's form chooses the transport: a WinUSB identifier
// begins with a backslash, a driver identifier is "<instance>-<product id>".
// The handle is opened from the parsed numbers only, never from the text as
// given.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "win/clock.h"
#include "win/device_io.h"
#include "win/events.h"
#include "win/module_binding.h"
#include "win/usb_handle_table.h"
#include "win/winusb_entries.h"

namespace vandrel::win {

constexpr uint32_t kUsbLinkSlots = 26;
constexpr HRESULT kEUnexpected = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT kEDeviceNotFunctioning = static_cast<HRESULT>(0x8007001F);
constexpr HRESULT kEPathNotParsed = static_cast<HRESULT>(0x80070002);

struct UsbLinkServices {
    DeviceIo& io;
    Events& events;
    Clock& clock;
    ModuleLoader& modules;
    UsbHandleTable* table;  // the process's; WinUSB paths open only with one
    // WinUSB's entries; null: the process's binding through `modules`.
    const WinUsbEntries* winusb = nullptr;
};

// A vendor request's outcome: HRESULT, bytes moved, and whether the device
// stopped answering (a time-out or a device not functioning).
struct ControlOutcome {
    HRESULT hr = 0;
    DWORD transferred = 0;
    bool deviceLost = false;
};

class UsbDeviceLink {
  public:
    // `withoutModel`: a temporary object (no model record), which may share a
    // WinUSB device with another holder.
    UsbDeviceLink(const UsbLinkServices& services, WideString path, bool withoutModel,
                  uint8_t bulkEndpoint);
    ~UsbDeviceLink();
    UsbDeviceLink(const UsbDeviceLink&) = delete;
    UsbDeviceLink& operator=(const UsbDeviceLink&) = delete;

    HRESULT NewHandle();
    void DelHandle();
    bool IsOpen() const { return device_ != InvalidHandle(); }
    bool DriverMode() const { return driverMode_; }
    uint16_t VendorId() const { return vendorId_; }
    uint16_t ProductId() const { return productId_; }
    uint16_t Revision() const { return revision_; }
    const WideString& Path() const { return path_; }

    ControlOutcome VendorRequest(bool deviceToHost, uint8_t request, uint16_t value, uint16_t index,
                                 void* data, uint16_t length);
    // Byte count or HRESULT. `keepWaiting` (may be null: wait without limit)
    // is asked between slices of a pending WinUSB read; a read it ends is
    // aborted and collected before the call returns.
    HRESULT ReadPipe(uint8_t pipe, void* buffer, uint32_t length,
                     const std::atomic<uint8_t>* keepWaiting);
    HRESULT WritePipe(uint8_t pipe, const void* buffer, uint32_t length);
    HRESULT AbortPipe();
    void ResetPipe();
    void ResetPort();
    bool IsDeviceGone(DWORD error);
    // The driver's interface set-up when its configuration state is 0; 0 or
    // 0x80004005 for a failed or negative state query.
    HRESULT SetUpDriverInterface();

    // Transfer slots of the frame read: `count` (clamped to 26) of `size`
    // bytes, and the pipe-read event when asked. 0 or 0x8007000E.
    HRESULT AllocateTransfers(uint32_t count, uint32_t size, bool pipeReadEvent);
    // Cancels the reads in flight and waits, without limit, until every one
    // of them is collected.
    void ReleaseInFlight();
    // Waits for every slot still in flight, then frees events and buffers.
    void ReleaseTransfers();
    uint32_t SlotCount() const { return slotCount_; }
    uint8_t* SlotData(uint32_t slot) const { return slots_[slot].buffer.get(); }
    Handle SlotEvent(uint32_t slot) const { return slots_[slot].event; }
    bool SlotInFlight(uint32_t slot) const { return slots_[slot].inFlight; }
    // Starts a read of `length` bytes into the slot: 0 or kErrorIoPending
    // (the slot is then in flight), else the error.
    DWORD StartSlotRead(uint32_t slot, uint32_t length);
    // The slot's read result; with `wait` false kErrorIoIncomplete while it
    // runs. Any other answer ends its flight.
    DWORD SlotResult(uint32_t slot, DWORD* transferred, bool wait);

  private:
    struct AlignedFree {
        void operator()(uint8_t* p) const;
    };
    struct Slot {
        std::unique_ptr<uint8_t, AlignedFree> buffer;
        Handle event = nullptr;
        Overlapped overlapped;
        bool inFlight = false;
    };

    HRESULT OpenWinUsb();
    HRESULT OpenDriver();
    uint16_t GetRevision();
    DWORD LastError() const { return usb_->lastError ? usb_->lastError() : kErrorGenFailure; }
    DWORD DriverControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                        DWORD* returned = nullptr);
    HRESULT ReadWinUsbPipe(uint8_t pipe, void* buffer, uint32_t length,
                           const std::atomic<uint8_t>* keepWaiting);
    uint8_t InEndpoint() const { return static_cast<uint8_t>(bulkEndpoint_ | 0x80); }

    UsbLinkServices services_;
    WideString path_;
    WideString sharedPath_;  // the WinUSB path with its class suffix, as the table keys it
    bool withoutModel_;
    uint8_t bulkEndpoint_;
    bool driverMode_ = false;
    bool removed_ = false;
    Handle device_;
    WinUsbHandle winusb_ = nullptr;
    const WinUsbEntries* usb_ = nullptr;
    uint16_t vendorId_ = 0;
    uint16_t productId_ = 0;
    uint16_t revision_ = 0;
    std::array<Slot, kUsbLinkSlots> slots_;
    uint32_t slotCount_ = 0;
    uint32_t slotSize_ = 0;
    Handle pipeReadEvent_ = nullptr;
};

}  // namespace vandrel::win
