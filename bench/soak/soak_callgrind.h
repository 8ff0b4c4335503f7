#pragma once
// Instructions per frame counted by callgrind: the program starts itself
// under valgrind with one of these loops, twice with different frame counts,
// and takes the difference, so the open, the start and the exit cancel out.
namespace vandrel::bench {

// "--callgrind-frames": frames pulled from the streaming camera.
// "--callgrind-copy": the same frame's bytes copied, the reference.
bool IsCallgrindLoop(const char* argument);
int RunCallgrindLoop(const char* argument, int frames);

// Instructions per frame of a loop, or 0 when valgrind did not run.
double CallgrindInstructionsPerFrame(const char* loop);
constexpr const char* kFrameLoop = "--callgrind-frames";
constexpr const char* kCopyLoop = "--callgrind-copy";

}  // namespace vandrel::bench
