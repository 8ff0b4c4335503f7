#pragma once
// What the running kernel allows, found once at load and read by the rooms
// that act on it.

namespace vandrel {

// Zero-copy USB transfers (device memory mapped into the process): kernels
// newer than 4.5. False until the load-time check has run, so test programs,
// which skip it, use ordinary buffers.
extern bool g_zeroCopySupported;

}  // namespace vandrel
