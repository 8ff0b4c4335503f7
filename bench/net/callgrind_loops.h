#pragma once
// Instructions per packet of the frame baskets, counted by callgrind: the
// program starts itself under valgrind with one of these loops, twice with
// different frame counts, and takes the difference (so set-up cancels out).
namespace vandrel::bench {

// "--callgrind-reassembly": each 1920x1080 RAW8 packet copied into a slot
// (the receive's own copy) and handed to the baskets. "--callgrind-copy":
// the copy alone, the reference.
bool IsCallgrindLoop(const char* argument);
int RunCallgrindLoop(const char* argument, int frames);

}  // namespace vandrel::bench
