/*
 * Puts an image into a camera's flash in fixed-size blocks and checks it twice: each block right
 * after its write, and the whole image once more at the end. Callers run EraseFlashImage first,
 * since WriteFlashImage does not erase. Both work through the FlashJob's port, pause and progress,
 * and stop at the first failing request with its result. An image of L bytes on a network camera
 * advances progress by 2.1 x L in all: a tenth for the erase, then L for writing and L for reading
 * back.
 */
#include "settings/firmware/flash_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/log.h"

namespace vandrel {
namespace {

constexpr uint32_t kMaxBlockBytes = 65535;  // one control request
constexpr uint32_t kStepPauseMs = 10;
// Erasing a network camera's flash counts as a tenth of the image.
constexpr double kNetworkEraseShare = 0.1;
constexpr uint32_t kSectorBytes = 65536;
// Each sector counts as a tenth of its bytes.
constexpr double kSectorShare = 6553.6;

// Rounds up without adding to length first, which could overflow: 5000 bytes in blocks of 4096
// give 2, and 0 bytes give 0.
uint32_t BlockCount(uint32_t length, uint32_t blockBytes) {
    return length / blockBytes + (length % blockBytes ? 1 : 0);
}

// Whether every block address of an image of `length` bytes is one the
// camera can be given (a USB address is 16 bits wide).
bool Addressable(const FlashJob& job, uint32_t length) {
    return job.network || length <= kUsbFlashLimit;
}

}  // namespace

HRESULT WriteFlashBlockVerify(UpdatePort& port, const void* data, uint32_t length, uint32_t address,
                              uint32_t blockLength, PauseFn pause) {
    if (blockLength == 0 || blockLength > kMaxBlockBytes || length > blockLength)
        return E_INVALIDARG;
    if (length && !data) return E_POINTER;
    std::vector<uint8_t> block(blockLength, 0xFF);
    if (length) std::memcpy(block.data(), data, length);
    std::vector<uint8_t> readBack(blockLength);
    for (int attempt = 0; attempt < kBlockAttempts; ++attempt) {
        HRESULT hr = port.WriteFlashBlock(block.data(), blockLength, address);
        if (hr < 0) return hr;
        pause(kStepPauseMs);
        if ((hr = WaitFlashIdle(port, pause)) < 0) return hr;
        // Cleared on each attempt so that bytes left from the one before cannot pass as this
        // one's.
        std::fill(readBack.begin(), readBack.end(), 0);
        hr = port.ReadFlashBlock(readBack.data(), blockLength, address);
        if (hr < 0) return hr;
        if (std::memcmp(readBack.data(), block.data(), length) == 0) return S_OK;
        VLOG_ERROR("%s: address = %u, attempt %d read back wrong", "WriteFlashBlockVerify", address,
                   attempt + 1);
    }
    return VANDRELCAM_E_CRC;
}

HRESULT EraseFlashImage(const FlashJob& job, uint32_t length) {
    if (!Addressable(job, length)) return E_INVALIDARG;
    if (job.network) {
        const HRESULT hr = job.port.PollFlashStatus(0);
        if (hr < 0) return hr;
        job.progress.Advance(length * kNetworkEraseShare);
        return S_OK;
    }
    const uint32_t sectors = BlockCount(length, kSectorBytes);
    HRESULT hr = job.port.PollFlashStatus(0);
    if (hr < 0) return hr;
    for (uint32_t i = 0; i < sectors; ++i) {
        job.pause(kStepPauseMs);
        // A 100000-byte image has 2 sectors, so indexes 0 and 1 are sent here. The size limit
        // checked above allows at most 256 sectors, so the index fits the byte.
        if ((hr = job.port.PollFlashStatus(static_cast<uint8_t>(i & 0xFF))) < 0) return hr;
        job.progress.Advance(kSectorShare);
    }
    return S_OK;
}

HRESULT WriteFlashImage(const FlashJob& job, const uint8_t* image, uint32_t length) {
    if (!Addressable(job, length)) return E_INVALIDARG;
    if (length && !image) return E_POINTER;
    const FlashGeometry g = FlashGeometry::Of(job.network);
    const uint32_t blocks = BlockCount(length, g.blockBytes);
    for (uint32_t k = 0; k < blocks; ++k) {
        // Offset and address count differently on USB: block 3 starts at byte 12288 and has
        // address 3 x 16 = 48, in units of 256 bytes.
        const uint32_t offset = k * g.blockBytes;
        const uint32_t bytes = std::min(g.blockBytes, length - offset);
        const HRESULT hr = WriteFlashBlockVerify(job.port, image + offset, bytes, k * g.addressStep,
                                                 g.blockBytes, job.pause);
        if (hr < 0) return hr;
        job.progress.Advance(bytes);
    }
    // The last block is read whole, so the buffer has room for one more.
    std::vector<uint8_t> readBack(static_cast<size_t>(length) + g.blockBytes, 0);
    for (uint32_t k = 0; k < blocks; ++k) {
        const uint32_t offset = k * g.blockBytes;
        const HRESULT hr =
            job.port.ReadFlashBlock(readBack.data() + offset, g.blockBytes, k * g.addressStep);
        if (hr < 0) return hr;
        job.pause(kStepPauseMs);
        job.progress.Advance(std::min(g.blockBytes, length - offset));
    }
    // Only length bytes are compared, as the padding of the last block is not part of the image.
    if (length && std::memcmp(readBack.data(), image, length) != 0) {
        VLOG_ERROR("%s: the image read back differs", "WriteFlashImage");
        return VANDRELCAM_E_CRC;
    }
    return S_OK;
}

}  // namespace vandrel
