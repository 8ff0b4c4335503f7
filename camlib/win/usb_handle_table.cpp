/*
 * Keeps one open WinUSB handle pair per device path and counts its holders. Open joins an existing
 * entry or opens and initialises the device, and Release undoes one Open, closing the pair with
 * the last holder. One mutex covers both in full, so a second Open of a path waits until the first
 * has stored its entry or failed.
 */
#include "win/usb_handle_table.h"

namespace vandrel::win {
namespace {

std::unique_ptr<UsbHandleTable>& ProcessTable() {
    static std::unique_ptr<UsbHandleTable> table;
    return table;
}

}  // namespace

SharedUsbHandle UsbHandleTable::Open(DeviceIo& io, const WinUsbEntries& usb, const WideString& path,
                                     bool withoutModel) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(path);
    if (found != entries_.end()) {
        Entry& entry = found->second;
        if (!withoutModel && !entry.openedWithoutModel)
            return {InvalidHandle(), nullptr, kErrorBusy};
        // The flag now bars the next camera object: a temporary object opens (flag set, 1 holder),
        // a camera joins (flag cleared, 2 holders), a second camera gets kErrorBusy.
        if (!withoutModel) entry.openedWithoutModel = false;
        ++entry.holders;
        return {entry.device, entry.usb, 0};
    }
    DWORD error = 0;
    const Handle device = io.Open(path.c_str(), &error);
    if (device == InvalidHandle())
        return {InvalidHandle(), nullptr, error ? error : kErrorGenFailure};
    WinUsbHandle handle = nullptr;
    if (!usb.initialize(device, &handle)) {
        // Read before Close, which could replace the thread's last error.
        const DWORD failed = usb.lastError();
        io.Close(device);
        return {InvalidHandle(), nullptr, failed ? failed : kErrorGenFailure};
    }
    entries_[path] = {device, handle, withoutModel, 1};
    return {device, handle, 0};
}

void UsbHandleTable::Release(DeviceIo& io, const WinUsbEntries& usb, const WideString& path,
                             bool withoutModel) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(path);
    if (found == entries_.end()) return;
    Entry& entry = found->second;
    if (entry.holders > 1) {
        --entry.holders;
        if (!withoutModel) entry.openedWithoutModel = true;
        return;
    }
    // WinUSB goes first, as its handle was made on the device handle closed next.
    usb.free(entry.usb);
    io.Close(entry.device);
    entries_.erase(found);
}

size_t UsbHandleTable::Holders(const WideString& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(path);
    return found == entries_.end() ? 0 : found->second.holders;
}

UsbHandleTable* ProcessUsbHandleTable() {
    return ProcessTable().get();
}

void CreateProcessUsbHandleTable() {
    ProcessTable() = std::make_unique<UsbHandleTable>();
}

void DestroyProcessUsbHandleTable() {
    ProcessTable().reset();
}

}  // namespace vandrel::win
