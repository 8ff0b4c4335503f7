#pragma once
// Instruction counts from callgrind: the benchmark program runs itself under
// valgrind with a loop argument and a frame count, and reads the total that
// callgrind reports. Counts are repeatable where timings on a shared machine
// are not.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vandrel::bench {

// Instructions callgrind collected running this program as
// `<self> <loop> <frames>`; 0 when valgrind is missing or the run failed.
inline double CallgrindInstructions(const char* loop, int frames) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 0;
    self[n] = 0;
    const std::string command =
        std::string("valgrind --tool=callgrind --callgrind-out-file=/dev/null '") + self + "' " +
        loop + " " + std::to_string(frames) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[512];
    double collected = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        const char* at = std::strstr(line, "Collected :");
        if (at) collected = std::strtod(at + std::strlen("Collected :"), nullptr);
    }
    return ::pclose(pipe) == 0 ? collected : 0;
}

// Instructions per frame of the loop: the difference between a run of
// `manyFrames` and one of `fewFrames`, so the program's start and end drop
// out; 0 when either run failed.
inline double CallgrindInstructionsPerFrame(const char* loop, int fewFrames, int manyFrames) {
    const double few = CallgrindInstructions(loop, fewFrames);
    const double many = CallgrindInstructions(loop, manyFrames);
    if (few <= 0 || many <= few) return 0;
    return (many - few) / (manyFrames - fewFrames);
}

}  // namespace vandrel::bench
