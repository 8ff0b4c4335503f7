/*
 * Delivers one image over one or more calls, with pending_ as the state between them: empty means
 * the next call starts an image, filled means strips are still owed. Transfer settles the
 * geometry, opens the application's buffer and picks the way: straight from the device if
 * everything fits, otherwise the image is taken into pending_ once and NextStrip cuts it up. The
 * last strip, a failed take or Reset empties pending_ again.
 */
#include "twain/xfer/memory_transfer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vandrel::twain {
namespace {

TransferAnswer Failed(TW_UINT16 conditionCode) {
    return {TWRC_FAILURE, conditionCode};
}

// The application's buffer for the length of one call.
class ApplicationBuffer {
  public:
    ApplicationBuffer(win::GlobalMemory& memory, const TW_MEMORY& buffer) : memory_(memory) {
        if (buffer.Flags & TWMF_HANDLE) {
            address_ = memory.Lock(buffer.TheMem);
            // Remembered only after a successful lock, so the destructor unlocks just what was
            // locked here.
            if (address_) locked_ = buffer.TheMem;
            capacity_ = std::min<uint64_t>(buffer.Length, memory.Size(buffer.TheMem));
        } else {
            address_ = buffer.TheMem;
            capacity_ = buffer.Length;
        }
    }
    ~ApplicationBuffer() {
        if (locked_) memory_.Unlock(locked_);
    }
    ApplicationBuffer(const ApplicationBuffer&) = delete;
    ApplicationBuffer& operator=(const ApplicationBuffer&) = delete;

    void* address() const { return address_; }
    uint64_t capacity() const { return address_ ? capacity_ : 0; }

  private:
    win::GlobalMemory& memory_;
    win::HGlobal locked_ = nullptr;
    void* address_ = nullptr;
    uint64_t capacity_ = 0;
};

void Describe(const ImageGeometry& image, TW_IMAGEMEMXFER& xfer) {
    xfer.Compression = TWCP_NONE;
    xfer.BytesPerRow = static_cast<TW_UINT32>(image.stride);
    xfer.Columns = image.width;
    xfer.Rows = image.height;
    xfer.XOffset = 0;
    xfer.YOffset = 0;
    xfer.BytesWritten = 0;
}

}  // namespace

void MemoryTransfer::Reset() {
    pending_.clear();
    pending_.shrink_to_fit();
    nextRow_ = 0;
}

TransferAnswer MemoryTransfer::Transfer(CTWAIN* device, win::GlobalMemory& memory,
                                        TW_IMAGEMEMXFER& xfer) {
    const bool starting = !InProgress();
    // While strips are going out the stored geometry counts, not the device's current size, which
    // may have changed since the image was taken.
    const ImageGeometry image =
        starting ? GeometryOf(device ? device->GetImageSize() : ImageSize{}) : image_;
    // Filled in before the checks, so a failed call also returns a description, with BytesWritten
    // 0.
    Describe(image, xfer);
    if (!device || image.bytes > kMaxImageBytes) return Failed(TWCC_OPERATIONERROR);
    ApplicationBuffer buffer(memory, xfer.Memory);
    if (!buffer.address()) return Failed(TWCC_BADVALUE);
    // An image of zero bytes goes this way too, so NextStrip cannot meet a stride of zero.
    if (starting && buffer.capacity() >= image.bytes)
        return WholeImage(*device, image, buffer.address(), xfer);
    // A strip is at least one row. Midway through an image this refusal leaves pending_ and
    // nextRow_ alone, so the application can call again with a larger buffer.
    if (buffer.capacity() < image.stride) return Failed(TWCC_BADVALUE);
    if (starting) {
        const TransferAnswer taken = TakeImage(*device, image);
        if (taken.returnCode != TWRC_SUCCESS) return taken;
    }
    return NextStrip(buffer.address(), buffer.capacity(), xfer);
}

TransferAnswer MemoryTransfer::WholeImage(CTWAIN& device, const ImageGeometry& image,
                                          void* destination, TW_IMAGEMEMXFER& xfer) {
    if (!device.CopyImage(WholeImageRequest(image, destination)))
        return Failed(TWCC_OPERATIONERROR);
    xfer.BytesWritten = static_cast<TW_UINT32>(image.bytes);
    return {TWRC_XFERDONE, TWCC_SUCCESS};
}

TransferAnswer MemoryTransfer::TakeImage(CTWAIN& device, const ImageGeometry& image) {
    try {
        pending_.resize(image.bytes);
    } catch (const std::bad_alloc&) {
        Reset();
        return Failed(TWCC_LOWMEMORY);
    }
    if (!device.CopyImage(WholeImageRequest(image, pending_.data()))) {
        // pending_ already has its full size, so without the reset the next call would hand out
        // strips of an image that was not copied.
        Reset();
        return Failed(TWCC_OPERATIONERROR);
    }
    image_ = image;
    nextRow_ = 0;
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

TransferAnswer MemoryTransfer::NextStrip(void* destination, uint64_t capacity,
                                         TW_IMAGEMEMXFER& xfer) {
    // At 640 × 480, with 1920 bytes a row, a buffer of 65536 bytes takes 34 rows; after 14 such
    // strips 476 rows are gone and the fifteenth takes the last 4.
    const auto rows = static_cast<uint32_t>(
        std::min<uint64_t>(capacity / image_.stride, image_.height - nextRow_));
    const uint64_t bytes = rows * image_.stride;
    std::memcpy(destination, pending_.data() + nextRow_ * image_.stride, bytes);
    xfer.Rows = rows;
    xfer.YOffset = nextRow_;
    xfer.BytesWritten = static_cast<TW_UINT32>(bytes);
    nextRow_ += rows;
    if (nextRow_ < image_.height) return {TWRC_SUCCESS, TWCC_SUCCESS};
    Reset();
    return {TWRC_XFERDONE, TWCC_SUCCESS};
}

}  // namespace vandrel::twain
