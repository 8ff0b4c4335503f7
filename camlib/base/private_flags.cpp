/*
 * Defines the one process-wide flag word; it starts with no bit set.
 */
#include "base/private_flags.h"

namespace vandrel {

std::atomic<uint32_t> g_privateFlags{0};

}  // namespace vandrel
