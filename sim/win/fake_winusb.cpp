#include "sim/win/fake_winusb.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace vandrel::winsim {
namespace {

using win::BOOL;
using win::Overlapped;
using win::ULONG;
using win::WinUsbHandle;
using win::WinUsbSetupPacket;
using win::WORD;

// The entry points are plain functions without a context argument, so this is how they find the
// instance. They may be called only while one is alive.
FakeWinUsb* g_live = nullptr;
// Kept per thread, as the system does, so a failure on one thread does not disturb the error
// another is about to read.
thread_local DWORD t_lastError = 0;

Handle DeviceOf(WinUsbHandle usb) {
    return reinterpret_cast<Handle>(usb);
}

// Success stores 0 as well, so an earlier error does not outlive the next successful call.
BOOL Report(DWORD error) {
    t_lastError = error;
    return error == 0;
}

// Copies the object's memory as it lies, so the type must be trivially copyable and the bytes
// follow the host's byte order.
template <typename T>
void Append(std::vector<BYTE>& bytes, const T& value) {
    const auto* p = reinterpret_cast<const BYTE*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

BOOL Control(WinUsbHandle usb, DWORD code, const std::vector<BYTE>& in, void* out, DWORD outSize,
             ULONG* returned) {
    DWORD got = 0;
    const DWORD error = g_live->devices.Control(DeviceOf(usb), code, in.data(),
                                                static_cast<DWORD>(in.size()), out, outSize, &got);
    if (returned) *returned = got;
    return Report(error);
}

BOOL VANDREL_WINAPI EntryInitialize(Handle device, WinUsbHandle* usb) {
    if (g_live->initializeError_) return Report(g_live->initializeError_);
    *usb = reinterpret_cast<WinUsbHandle>(device);
    return Report(0);
}
BOOL VANDREL_WINAPI EntryFree(WinUsbHandle) {
    return Report(0);
}
BOOL VANDREL_WINAPI EntryOverlapped(WinUsbHandle usb, Overlapped* overlapped, DWORD* transferred,
                                    BOOL wait) {
    return Report(g_live->devices.OverlappedResult(DeviceOf(usb), overlapped, transferred, wait));
}
BOOL VANDREL_WINAPI EntryAbort(WinUsbHandle usb, BYTE pipe) {
    const BOOL ok = Control(usb, kFakeWinUsbAbort, {pipe}, nullptr, 0, nullptr);
    // Runs whatever the control returned. The result and last error stay those of the control.
    g_live->devices.Cancel(DeviceOf(usb));
    return ok;
}
BOOL VANDREL_WINAPI EntryReset(WinUsbHandle usb, BYTE pipe) {
    return Control(usb, kFakeWinUsbReset, {pipe}, nullptr, 0, nullptr);
}
BOOL VANDREL_WINAPI EntryControlTransfer(WinUsbHandle usb, WinUsbSetupPacket setup, BYTE* buffer,
                                         ULONG length, ULONG* transferred, Overlapped*) {
    std::vector<BYTE> in;
    Append(in, setup);
    // The top bit of the request type gives the direction. An OUT transfer with 3 data bytes sends
    // 8 + 3 = 11 bytes of input and no output buffer; an IN transfer sends the 8 setup bytes and
    // receives into the caller's buffer.
    const bool deviceToHost = (setup.requestType & 0x80) != 0;
    if (!deviceToHost && buffer) in.insert(in.end(), buffer, buffer + length);
    return Control(usb, kFakeWinUsbControl, in, deviceToHost ? buffer : nullptr,
                   deviceToHost ? length : 0, transferred);
}
BOOL VANDREL_WINAPI EntryReadPipe(WinUsbHandle usb, BYTE, BYTE* buffer, ULONG length,
                                  ULONG* transferred, Overlapped* overlapped) {
    DWORD got = 0;
    // The pipe number is dropped, so reads on different pipes of a device draw on the same script.
    // The overlapped structure is passed on, so the result can be fetched through EntryOverlapped.
    const DWORD error = g_live->devices.Read(DeviceOf(usb), buffer, length, &got, overlapped);
    if (transferred) *transferred = got;
    return Report(error);
}
BOOL VANDREL_WINAPI EntryWritePipe(WinUsbHandle usb, BYTE pipe, const BYTE* buffer, ULONG length,
                                   ULONG* transferred, Overlapped*) {
    std::vector<BYTE> in{pipe};
    if (buffer) in.insert(in.end(), buffer, buffer + length);
    const BOOL ok = Control(usb, kFakeWinUsbWrite, in, nullptr, 0, nullptr);
    // The control returns no byte count for a write, so success is reported as the full length.
    if (transferred) *transferred = ok ? length : 0;
    return ok;
}
BOOL VANDREL_WINAPI EntryPolicy(WinUsbHandle usb, BYTE pipe, ULONG policy, ULONG length,
                                void* value) {
    std::vector<BYTE> in{pipe};
    // The policy follows the pipe byte directly, so a 1-byte value makes 1 + 4 + 1 = 6 bytes of
    // input.
    Append(in, policy);
    const auto* bytes = static_cast<const BYTE*>(value);
    in.insert(in.end(), bytes, bytes + length);
    return Control(usb, kFakeWinUsbPolicy, in, nullptr, 0, nullptr);
}
BOOL VANDREL_WINAPI EntryDescriptor(WinUsbHandle usb, BYTE type, BYTE index, WORD language,
                                    BYTE* buffer, ULONG length, ULONG* transferred) {
    std::vector<BYTE> in{type, index};
    Append(in, language);
    return Control(usb, kFakeWinUsbDescriptor, in, buffer, length, transferred);
}
DWORD VANDREL_WINAPI EntryLastError() {
    return t_lastError;
}

template <typename Fn>
win::ProcAddress Entry(Fn fn) {
    return reinterpret_cast<win::ProcAddress>(fn);
}

}  // namespace

FakeWinUsb::FakeWinUsb(FakeDeviceIo& deviceIo, FakeModuleLoader& modules)
    : devices(deviceIo), modules_(modules) {
    // Thrown before g_live changes. The destructor does not run for an object whose constructor
    // threw, so the first instance stays in place.
    if (g_live) throw std::logic_error("one FakeWinUsb at a time");
    g_live = this;
    // Paired by index with kWinUsbEntryNames, so the order here must match that list; a swap would
    // bind a name to a function with another signature.
    const win::ProcAddress entries[] = {Entry(EntryInitialize), Entry(EntryFree),
                                        Entry(EntryOverlapped), Entry(EntryAbort),
                                        Entry(EntryReset),      Entry(EntryControlTransfer),
                                        Entry(EntryReadPipe),   Entry(EntryWritePipe),
                                        Entry(EntryPolicy),     Entry(EntryDescriptor)};
    for (size_t i = 0; i < win::kWinUsbEntryNames.size(); ++i)
        modules_.AddEntry(VWTEXT("WinUsb.dll"), win::kWinUsbEntryNames[i], entries[i]);
    modules_.AddEntry(VWTEXT("kernel32.dll"), "GetLastError", Entry(EntryLastError));
}

FakeWinUsb::~FakeWinUsb() {
    modules_.RemoveModule(VWTEXT("WinUsb.dll"));
    // Just this one entry is taken out of kernel32.dll, since other fakes may have entries in that
    // module.
    modules_.RemoveEntry(VWTEXT("kernel32.dll"), "GetLastError");
    g_live = nullptr;
}

void FakeWinUsb::RemoveEntry(const std::string& name) {
    modules_.RemoveEntry(VWTEXT("WinUsb.dll"), name);
}

void FakeWinUsb::AcceptHousekeeping(const WideString& path) {
    for (DWORD code : {kFakeWinUsbPolicy, kFakeWinUsbAbort, kFakeWinUsbReset})
        devices.AnswerControl(path, code, {});
}

}  // namespace vandrel::winsim
