/*
 * Computes the dialog's corner one axis at a time, applying the same rule to the horizontal and
 * the vertical edges.
 */
#include "twain/source/dialog_placement.h"

namespace vandrel::twain {
namespace {

// One axis: centred on [refStart, refEnd), then inside [workStart, workEnd).
int32_t PlaceOnAxis(int32_t refStart, int32_t refEnd, int32_t workStart, int32_t workEnd,
                    int32_t size) {
    int32_t start = refStart + (refEnd - refStart) / 2 - size / 2;
    if (start + size > workEnd) start = workEnd - size;
    // Last, so the near edge wins: size 2000 in 0 to 1920 gives -40, then -80, then 0.
    if (start < workStart) start = workStart;
    return start;
}

}  // namespace

WindowPoint PlaceDialog(const WindowRect& reference, const WindowRect& workArea,
                        const WindowRect& dialog) {
    return {
        PlaceOnAxis(reference.left, reference.right, workArea.left, workArea.right, dialog.Width()),
        PlaceOnAxis(reference.top, reference.bottom, workArea.top, workArea.bottom,
                    dialog.Height())};
}

}  // namespace vandrel::twain
