#pragma once
// The progress of one image of an update: an accumulator in percent that
// every transferred byte advances by `step`; each advance reports its whole
// part, at most 100, to the host's callback.
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

struct UpdateProgress {
    PVANDRELCAM_PROGRESS_CALLBACK callback = nullptr;
    void* context = nullptr;
    double accumulator = 0;
    double step = 0;

    // A new image of `length` bytes: writing and reading it back take the
    // accumulator to about 94 percent.
    void StartImage(uint32_t length) {
        accumulator = 0;
        step = length ? 99.0 / (2.1 * length) : 0;
    }
    void Advance(double bytes) {
        accumulator += bytes * step;
        Report(accumulator);
    }
    void Report(double percent) const {
        if (!callback) return;
        callback(percent >= 100 ? 100u : static_cast<unsigned>(percent < 0 ? 0 : percent), context);
    }
};

}  // namespace vandrel
