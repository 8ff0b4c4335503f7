// The camera's serial line, data pipes, guide port and device value.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "api/camera/base_impl.h"
#include "settings/io_settings.h"

namespace vandrel {
namespace {

constexpr uint32_t kGuideStop = 4;  // the direction that ends a pulse
// A USB camera reports its device value 192 higher.
constexpr HRESULT kUsbDeviceValueBase = 192;

}  // namespace

// Cameras with I/O lines carry their serial line on the I/O controller,
// which only a device with the sequencer drives; the others on the device.
HRESULT BaseImpl::read_UART(uint8_t* buffer, uint32_t length) {
    if (!buffer) return E_POINTER;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    if (!ModelInfo() || ModelInfo()->ioctrol == 0) return device_->ReadUart(buffer, length);
    if (!device_->HasSequencer() || !io_) return E_NOTIMPL;
    uint16_t word = 0;
    const HRESULT read = io_->IoUartRead(&word);
    if (read < 0) return read;
    // The controller answers two bytes at a time; a shorter buffer gets
    // what fits.
    const uint32_t moved = std::min<uint32_t>({static_cast<uint32_t>(read), length, sizeof word});
    std::memcpy(buffer, &word, moved);
    return static_cast<HRESULT>(moved);
}

HRESULT BaseImpl::write_UART(const uint8_t* buffer, uint32_t length) {
    if (!buffer) return E_POINTER;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    if (!ModelInfo() || ModelInfo()->ioctrol == 0) return device_->WriteUart(buffer, length);
    if (!device_->HasSequencer() || !io_) return E_NOTIMPL;
    return io_->IoUartWrite(buffer, length);
}

HRESULT BaseImpl::read_Pipe(uint32_t pipe, void* buffer, uint32_t length) {
    if (!buffer) return E_POINTER;
    if (length == 0) return E_INVALIDARG;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->ReadPipe(static_cast<uint8_t>(pipe), buffer, length, &pipeRead_);
}

HRESULT BaseImpl::write_Pipe(uint32_t pipe, const void* buffer, uint32_t length) {
    if (!buffer) return E_POINTER;
    if (length == 0) return E_INVALIDARG;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->WritePipe(static_cast<uint8_t>(pipe), buffer, length);
}

HRESULT BaseImpl::feed_Pipe(uint32_t pipe) {
    if (HasModelFlag(MF_NETWORK)) return E_NOTIMPL;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->FeedPipe(static_cast<uint16_t>(pipe));
}

// Directions 0 to 3 pulse for `duration` ms; direction 4 stops and needs none.
HRESULT BaseImpl::ST4PlusGuide(uint32_t direction, uint32_t duration) {
    if (direction > kGuideStop || (direction < kGuideStop && duration == 0)) return E_INVALIDARG;
    const HRESULT open = EnsureOpen();
    if (open < 0) return open;
    return device_->ST4PlusGuide(static_cast<uint8_t>(direction), duration);
}

HRESULT BaseImpl::ST4PlusGuideState() {
    return device_ ? device_->ST4PlusGuideState() : 0;
}

HRESULT BaseImpl::ST4Guide(uint32_t direction, uint32_t duration) {
    if (!device_) return E_UNEXPECTED;
    // Unchecked, but never a direction the narrowing would turn into another.
    if (direction > UINT8_MAX) return E_INVALIDARG;
    return device_->ST4PlusGuide(static_cast<uint8_t>(direction), duration);
}

HRESULT BaseImpl::ST4GuideState() {
    return device_ && device_->ST4PlusGuideState() != 0 ? 0 : 1;
}

HRESULT BaseImpl::get_DeviceValue() {
    if (!device_) return E_UNEXPECTED;
    const HRESULT value = device_->GetDeviceValue();
    if (value < 0 || HasModelFlag(MF_NETWORK)) return value;
    return value > kUsbDeviceValueBase ? value - kUsbDeviceValueBase : 0;
}

}  // namespace vandrel
