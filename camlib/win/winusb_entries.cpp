/*
 * Builds a table of WinUSB function pointers by name, so the program needs no link to the library.
 * The lookup fills each entry or leaves it null, and one shared copy then serves the process.
 */
#include "win/winusb_entries.h"

#include <mutex>

namespace vandrel::win {

const std::array<const char*, 10> kWinUsbEntryNames = {
    "WinUsb_Initialize",    "WinUsb_Free",      "WinUsb_GetOverlappedResult",
    "WinUsb_AbortPipe",     "WinUsb_ResetPipe", "WinUsb_ControlTransfer",
    "WinUsb_ReadPipe",      "WinUsb_WritePipe", "WinUsb_SetPipePolicy",
    "WinUsb_GetDescriptor",
};

namespace {

template <typename Fn>
void Take(ModuleLoader& loader, ModuleHandle module, const char* name, Fn& out) {
    // Without a module the lookup is skipped, so a library that failed to load yields null
    // entries.
    out = module ? reinterpret_cast<Fn>(loader.Find(module, name)) : nullptr;
}

}  // namespace

WinUsbEntries BindWinUsbEntries(ModuleLoader& loader) {
    WinUsbEntries e;
    const ModuleHandle usb = loader.Load(VWTEXT("WinUsb.dll"));
    // The indices below tie each field to its place in the name table; a name inserted there
    // shifts those after it.
    const auto& n = kWinUsbEntryNames;
    Take(loader, usb, n[0], e.initialize);
    Take(loader, usb, n[1], e.free);
    Take(loader, usb, n[2], e.getOverlappedResult);
    Take(loader, usb, n[3], e.abortPipe);
    Take(loader, usb, n[4], e.resetPipe);
    Take(loader, usb, n[5], e.controlTransfer);
    Take(loader, usb, n[6], e.readPipe);
    Take(loader, usb, n[7], e.writePipe);
    Take(loader, usb, n[8], e.setPipePolicy);
    Take(loader, usb, n[9], e.getDescriptor);
    Take(loader, loader.Load(VWTEXT("kernel32.dll")), "GetLastError", e.lastError);
    return e;
}

const WinUsbEntries& ProcessWinUsbEntries(ModuleLoader& loader) {
    static std::once_flag once;
    static WinUsbEntries entries;
    // Only the first caller's loader is used; later calls get the stored entries whatever they
    // pass.
    std::call_once(once, [&] { entries = BindWinUsbEntries(loader); });
    return entries;
}

}  // namespace vandrel::win
