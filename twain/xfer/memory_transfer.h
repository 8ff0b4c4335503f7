#pragma once
// DAT_IMAGEMEMXFER: the image into the application's own buffer. A buffer
// that holds the whole image gets it in one call; a smaller one gets strips
// of whole rows, one per call, in the order the rows lie in the image
// (TWRC_SUCCESS for each, TWRC_XFERDONE with the last). The buffer is the
// application's: it is written within its length and never reallocated.
#include <cstdint>
#include <vector>

#include "twain/device/ctwain.h"
#include "twain/protocol/twain_protocol.h"
#include "twain/xfer/image_geometry.h"
#include "win/global_memory.h"

namespace vandrel::twain {

struct TransferAnswer {
    TW_UINT16 returnCode = TWRC_FAILURE;
    TW_UINT16 conditionCode = TWCC_SUCCESS;
};

class MemoryTransfer {
  public:
    // Strips of an image are still to go.
    bool InProgress() const { return !pending_.empty(); }
    // Drops the image still being cut into strips.
    void Reset();
    // One call. Memory.Flags say how TheMem is to be read: TWMF_HANDLE a
    // global block's handle (locked for the copy, written no further than
    // the block's size), otherwise the buffer's address.
    TransferAnswer Transfer(CTWAIN* device, win::GlobalMemory& memory, TW_IMAGEMEMXFER& xfer);

  private:
    TransferAnswer WholeImage(CTWAIN& device, const ImageGeometry& image, void* destination,
                              TW_IMAGEMEMXFER& xfer);
    TransferAnswer TakeImage(CTWAIN& device, const ImageGeometry& image);
    TransferAnswer NextStrip(void* destination, uint64_t capacity, TW_IMAGEMEMXFER& xfer);

    std::vector<uint8_t> pending_;  // the image being handed out in strips
    ImageGeometry image_;
    uint32_t nextRow_ = 0;
};

}  // namespace vandrel::twain
