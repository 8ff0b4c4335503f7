/*
 * Holds both ends of the instruction count: the loops a child process runs under valgrind, and the
 * call that asks for their count. The program's main passes a matching argument to
 * RunCallgrindLoop and exits with its result, 1 when the camera fails. The copy loop moves as many
 * bytes as one RGB24 frame.
 */
#include "soak_callgrind.h"

#include "bench/callgrind_count.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "soak_camera.h"

namespace vandrel::bench {

namespace {

constexpr int kFewFrames = 20, kManyFrames = 60;

}  // namespace

bool IsCallgrindLoop(const char* argument) {
    return std::strcmp(argument, kFrameLoop) == 0 || std::strcmp(argument, kCopyLoop) == 0;
}

int RunCallgrindLoop(const char* argument, int frames) {
    if (std::strcmp(argument, kCopyLoop) == 0) {
        const size_t bytes = size_t{SoakCamera::kWidth} * 3 * SoakCamera::kHeight;
        std::vector<uint8_t> from(bytes, 1), to(bytes);
        for (int f = 0; f < frames; ++f) {
            // Changing the source before each pass keeps the compiler from folding the copies into
            // one.
            from[static_cast<size_t>(f) % bytes] = static_cast<uint8_t>(f);
            std::memcpy(to.data(), from.data(), bytes);
        }
        // The copies are used, so none is left out.
        volatile uint8_t sink = to[static_cast<size_t>(frames) % bytes];
        (void)sink;
        return 0;
    }
    SoakCamera camera;
    if (!camera.Opened() || !camera.Start()) return 1;
    for (int f = 0; f < frames; ++f)
        if (camera.PullNext() < 0) return 1;
    camera.Stop();
    return 0;
}

double CallgrindInstructionsPerFrame(const char* loop) {
    return bench::CallgrindInstructionsPerFrame(loop, kFewFrames, kManyFrames);
}

}  // namespace vandrel::bench
