#pragma once
// Owning wrappers of the libusb objects, so every context, handle, transfer
// and device list is released exactly once.
#include <libusb.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>

namespace vandrel {

struct UsbContextExit {
    void operator()(libusb_context* context) const { libusb_exit(context); }
};
using UsbContext = std::unique_ptr<libusb_context, UsbContextExit>;

struct UsbHandleClose {
    void operator()(libusb_device_handle* handle) const { libusb_close(handle); }
};
using UsbHandle = std::unique_ptr<libusb_device_handle, UsbHandleClose>;

struct UsbTransferFree {
    void operator()(libusb_transfer* transfer) const { libusb_free_transfer(transfer); }
};
using UsbTransfer = std::unique_ptr<libusb_transfer, UsbTransferFree>;

// A device list whose devices are unreferenced with it.
class UsbDeviceList {
public:
    explicit UsbDeviceList(libusb_context* context)
        : count_(libusb_get_device_list(context, &list_)) {}
    ~UsbDeviceList() {
        if (list_) libusb_free_device_list(list_, 1);
    }
    UsbDeviceList(const UsbDeviceList&) = delete;
    UsbDeviceList& operator=(const UsbDeviceList&) = delete;

    // Number of devices, or a negative libusb status.
    ssize_t Count() const { return count_; }
    libusb_device* operator[](ssize_t i) const { return list_[i]; }

private:
    libusb_device** list_ = nullptr;
    ssize_t count_;
};

// A bulk transfer buffer: device memory (zero-copy) released through the handle
// it came from, or 1024-byte aligned heap memory.
class BulkBuffer {
public:
    BulkBuffer() = default;
    ~BulkBuffer() { Release(); }
    BulkBuffer(const BulkBuffer&) = delete;
    BulkBuffer& operator=(const BulkBuffer&) = delete;

    // Device memory of `size` bytes; false when the device refuses.
    bool AllocateDeviceMemory(libusb_device_handle* handle, uint32_t size);
    // Heap memory of `size` bytes; false when out of memory.
    bool AllocateHeap(uint32_t size);
    void Release();

    uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }
    bool IsDeviceMemory() const { return deviceHandle_ != nullptr; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    libusb_device_handle* deviceHandle_ = nullptr;  // set for device memory
};

}  // namespace vandrel
