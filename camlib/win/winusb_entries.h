#pragma once
// The generic USB driver's user-mode library, bound by name from
// "WinUsb.dll" the first time a WinUSB path is opened, and the thread's last
// error from "kernel32.dll", which its calls report their failures through.
// Declared here from what the transport calls.
#include <array>

#include "win/device_io.h"
#include "win/module_binding.h"
#include "win/win_types.h"

namespace vandrel::win {

using WinUsbHandle = struct WinUsbTag*;

// WINUSB_SETUP_PACKET, passed by value.
struct WinUsbSetupPacket {
    BYTE requestType;
    BYTE request;
    WORD value;
    WORD index;
    WORD length;
};
static_assert(sizeof(WinUsbSetupPacket) == 8, "the setup packet is 8 bytes");

constexpr ULONG kPipeTransferTimeout = 0x03;
constexpr ULONG kPipeRawIo = 0x07;
constexpr BYTE kRequestTypeVendorIn = 0xC0;
constexpr BYTE kRequestTypeVendorOut = 0x40;
constexpr BYTE kDeviceDescriptorType = 1;

struct WinUsbEntries {
    using Initialize = BOOL(VANDREL_WINAPI*)(Handle device, WinUsbHandle* usb);
    using Free = BOOL(VANDREL_WINAPI*)(WinUsbHandle usb);
    using GetOverlappedResult = BOOL(VANDREL_WINAPI*)(WinUsbHandle usb, Overlapped* overlapped,
                                                      DWORD* transferred, BOOL wait);
    using AbortPipe = BOOL(VANDREL_WINAPI*)(WinUsbHandle usb, BYTE pipe);
    using ResetPipe = BOOL(VANDREL_WINAPI*)(WinUsbHandle usb, BYTE pipe);
    using ControlTransfer = BOOL(VANDREL_WINAPI*)(WinUsbHandle usb, WinUsbSetupPacket setup,
                                                  BYTE* buffer, ULONG length, ULONG* transferred,
                                                  Overlapped* overlapped);
    using ReadPipe = BOOL(VANDREL_WINAPI*)(WinUsbHandle usb, BYTE pipe, BYTE* buffer, ULONG length,
                                           ULONG* transferred, Overlapped* overlapped);
    using WritePipe = BOOL(VANDREL_WINAPI*)(WinUsbHandle usb, BYTE pipe, const BYTE* buffer,
                                            ULONG length, ULONG* transferred,
                                            Overlapped* overlapped);
    using SetPipePolicy = BOOL(VANDREL_WINAPI*)(WinUsbHandle usb, BYTE pipe, ULONG policy,
                                                ULONG length, void* value);
    using GetDescriptor = BOOL(VANDREL_WINAPI*)(WinUsbHandle usb, BYTE type, BYTE index,
                                                WORD language, BYTE* buffer, ULONG length,
                                                ULONG* transferred);
    using GetLastError = DWORD(VANDREL_WINAPI*)();

    Initialize initialize = nullptr;
    Free free = nullptr;
    GetOverlappedResult getOverlappedResult = nullptr;
    AbortPipe abortPipe = nullptr;
    ResetPipe resetPipe = nullptr;
    ControlTransfer controlTransfer = nullptr;
    ReadPipe readPipe = nullptr;
    WritePipe writePipe = nullptr;
    SetPipePolicy setPipePolicy = nullptr;
    GetDescriptor getDescriptor = nullptr;  // may be missing
    GetLastError lastError = nullptr;

    // Every entry the transport calls unchecked is there.
    bool Usable() const {
        return initialize && free && getOverlappedResult && abortPipe && resetPipe &&
               controlTransfer && readPipe && writePipe && setPipePolicy && lastError;
    }
};

// The names in the order of WinUsbEntries' fields, the descriptor read last.
extern const std::array<const char*, 10> kWinUsbEntryNames;

// Looks the entries up; a missing library or entry leaves it null, so that
// Usable() tells whether the library can be used (the descriptor read is
// optional).
WinUsbEntries BindWinUsbEntries(ModuleLoader& loader);

// The process's binding: made on the first call through `loader`, kept for
// the life of the process.
const WinUsbEntries& ProcessWinUsbEntries(ModuleLoader& loader);

}  // namespace vandrel::win
