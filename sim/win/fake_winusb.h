#pragma once
// WinUSB bound by name ("WinUsb.dll" and kernel32's GetLastError in the
// fake module loader) over the scripted devices of FakeDeviceIo: the WinUSB
// handle is the device's handle, a pipe read is a scripted read, a pipe abort
// cancels the device's reads, and every other call reaches the device as an
// I/O control of the pseudo codes below (input: its arguments as bytes), so
// that tests script and see them like the driver's controls.
#include <string>

#include "sim/win/fake_device_io.h"
#include "sim/win/fake_modules.h"
#include "win/winusb_entries.h"

namespace vandrel::winsim {

// Input: the 8-byte setup packet, then an OUT transfer's data; output: an IN
// transfer's data.
constexpr DWORD kFakeWinUsbControl = 0x57550001;
// Input: type, index, language (2 bytes); output: the descriptor.
constexpr DWORD kFakeWinUsbDescriptor = 0x57550002;
// Input: pipe, policy (4 bytes), the value's bytes.
constexpr DWORD kFakeWinUsbPolicy = 0x57550003;
// Input: pipe.
constexpr DWORD kFakeWinUsbAbort = 0x57550004;
constexpr DWORD kFakeWinUsbReset = 0x57550005;
// Input: pipe, then the data.
constexpr DWORD kFakeWinUsbWrite = 0x57550006;

class FakeWinUsb {
  public:
    FakeWinUsb(FakeDeviceIo& devices, FakeModuleLoader& modules);
    ~FakeWinUsb();
    FakeWinUsb(const FakeWinUsb&) = delete;
    FakeWinUsb& operator=(const FakeWinUsb&) = delete;

    // WinUsb_Initialize fails with `error` (0: succeeds again).
    void FailInitialize(DWORD error) { initializeError_ = error; }
    void RemoveEntry(const std::string& name);
    // A script answer for the policy calls and pipe resets and aborts of
    // `path`, which the transport does not check.
    void AcceptHousekeeping(const WideString& path);

    FakeDeviceIo& devices;
    DWORD initializeError_ = 0;

  private:
    FakeModuleLoader& modules_;
};

}  // namespace vandrel::winsim
