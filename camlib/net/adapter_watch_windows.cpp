// The Windows tree has no routing notifications the engine listens to: the
// watch does not open, and the engine's watcher thread ends at once. The
// adapters are those found when the engine starts.
#include "net/adapter_watch.h"

namespace vandrel {

UdpSocket OpenRouteWatch() { return UdpSocket(); }

unsigned CountAdapterChanges(const uint8_t*, size_t) { return 0; }

unsigned DrainRouteWatch(int) { return 0; }

}  // namespace vandrel
