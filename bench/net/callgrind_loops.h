#pragma once
// Instructions per packet of the receive path's own work, counted by
// callgrind: the program starts itself under valgrind with one of these
// loops, twice with different frame counts, and takes the difference (so
// set-up cancels out).
namespace vandrel::bench {

// "--callgrind-socket-8": each 1920x1080 RAW8 packet copied into a slot (the
// socket receive's own copy) and handed to the baskets; "--callgrind-ring-8":
// each packet read where it lies in blocks laid out as a packet ring's, its
// datagram checked and lent to a slot, and handed to the baskets;
// "--callgrind-copy-8": the copy alone, the bare receive loop's work. "-16":
// the same for RAW16 in 8000-byte packets.
bool IsCallgrindLoop(const char* argument);
int RunCallgrindLoop(const char* argument, int frames);

}  // namespace vandrel::bench
