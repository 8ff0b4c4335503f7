#pragma once
// How a histogram travels from the camera's thread to the histogram page:
// the callback copies the four arrays into a block and leaves it in the
// page's one slot, and tells the page (a posted message) only when the slot
// was empty; the page takes the block out on its own thread. A page's slot
// exists from its activation to its deactivation: a histogram for a page
// that is gone, or one whose message cannot be posted, is freed at once,
// and a newer histogram replaces one not yet taken.
#include <array>
#include <functional>
#include <memory>

#include "dshow/pages_shared/histogram_plot.h"

namespace vandrel::pages {

// The four arrays in the camera's order: gray, red, green, blue.
struct HistogramBlock {
    std::array<HistogramChannel, 4> channels;
};
static_assert(sizeof(HistogramBlock) == 4096, "a block holds four arrays of 256 floats");

class HistogramHandOver {
  public:
    // Tells a page a block is waiting; false when the message cannot go.
    using Notify = std::function<bool()>;

    // The page `key` (its dialog window) takes deliveries from now on.
    static void Open(const void* key, Notify notify);
    // The page stops taking them; a waiting block is freed.
    static void Close(const void* key);

    // The camera's thread: a histogram for page `key`.
    static void Deliver(const void* key, const float gray[256], const float red[256],
                        const float green[256], const float blue[256]);

    // The page's thread: the waiting block, or null.
    static std::unique_ptr<HistogramBlock> Take(const void* key);
};

}  // namespace vandrel::pages

namespace vandrel::pages {

// The counts of page channel `channel` (0 blue, 1 green, 2 red, 3 gray).
inline const HistogramChannel& CountsOf(const HistogramBlock& block, unsigned channel) {
    return block.channels[3 - channel % 4];
}

}  // namespace vandrel::pages
