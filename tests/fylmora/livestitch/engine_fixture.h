#pragma once
// What the engine tests share: the rig of engine_rig.h, OpenCV kept on the
// calling threads under ThreadSanitizer, and a lockstep run that fails the
// test when a frame is not processed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine_rig.h"

namespace fylmora {

#if defined(__SANITIZE_THREAD__)
// OpenCV's worker pool is not built with ThreadSanitizer; under it OpenCV
// works on the calling threads, where the engine's own locks order the work.
inline const bool kEngineOpenCvOnCallingThreads = (cv::setNumThreads(1), true);
#endif

// The observations of a lockstep run over frames [from, to) of a sequence.
inline std::vector<FylmoraFrameObservation> runLockstep(StitchRig& rig,
                                                        const testkit::FrameSequence& sequence,
                                                        size_t from = 0, size_t to = SIZE_MAX) {
    size_t failedAt = 0;
    if (!pushAllInLockstep(rig, sequence, from, to, &failedAt)) {
        ADD_FAILURE() << sequence.name() << ": frame " << failedAt << " was not processed";
    }
    return rig.recorder.observations();
}

}  // namespace fylmora
