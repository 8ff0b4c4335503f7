/*
 * Each allocator empties the buffer first, and the stored device handle alone decides how Release
 * gives the memory back.
 */
#include "usb/libusb_handles.h"

#include "base/aligned_buffer.h"

namespace vandrel {

bool BulkBuffer::AllocateDeviceMemory(libusb_device_handle* handle, uint32_t size) {
    Release();
    data_ = libusb_dev_mem_alloc(handle, size);
    if (!data_) return false;
    size_ = size;
    deviceHandle_ = handle;
    return true;
}

bool BulkBuffer::AllocateHeap(uint32_t size) {
    Release();
    data_ = AllocateAligned(size).release();
    if (!data_) return false;
    size_ = size;
    return true;
}

void BulkBuffer::Release() {
    if (!data_) return;
    // The handle must still be open here, because libusb frees device memory through it.
    if (deviceHandle_)
        libusb_dev_mem_free(deviceHandle_, data_, size_);
    else
        AlignedFree()(data_);
    data_ = nullptr;
    size_ = 0;
    deviceHandle_ = nullptr;
}

}  // namespace vandrel
