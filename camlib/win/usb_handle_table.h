#pragma once
// The process's table of open WinUSB devices, by full device path
// (case-sensitive), through which two device objects can share one open
// device: a temporary object without a model (one that reads or writes a
// stored camera name) may join any holder, a camera object only an entry that
// temporary objects opened. Camera-driver handles are never in it.
#include <map>
#include <memory>
#include <mutex>

#include "win/device_io.h"
#include "win/winusb_entries.h"

namespace vandrel::win {

struct SharedUsbHandle {
    Handle device = nullptr;  // InvalidHandle() on failure
    WinUsbHandle usb = nullptr;
    DWORD error = 0;  // Win32 error of a failed open
};

class UsbHandleTable {
  public:
    // Joins the entry of `path` or opens the device (read and write, no
    // sharing, overlapped) and initialises WinUSB on it. A camera object
    // meeting an entry of another camera object gets error 170 (busy).
    SharedUsbHandle Open(DeviceIo& io, const WinUsbEntries& usb, const WideString& path,
                         bool withoutModel);
    // Leaves the entry: the last holder frees WinUSB and closes the device; a
    // camera object that leaves while others stay makes the entry joinable by
    // another camera object again.
    void Release(DeviceIo& io, const WinUsbEntries& usb, const WideString& path, bool withoutModel);

    size_t Holders(const WideString& path) const;

  private:
    struct Entry {
        Handle device = nullptr;
        WinUsbHandle usb = nullptr;
        bool openedWithoutModel = false;
        uint16_t holders = 0;
    };
    mutable std::mutex mutex_;
    std::map<WideString, Entry> entries_;
};

// The process's table, made at library load and destroyed at unload; null
// outside that span.
UsbHandleTable* ProcessUsbHandleTable();
void CreateProcessUsbHandleTable();
void DestroyProcessUsbHandleTable();

}  // namespace vandrel::win
