/*
 * Asks sysconf for the online processors; its -1 on failure becomes 1.
 */
#include <unistd.h>

#include "base/processors.h"

namespace vandrel {

uint32_t OnlineProcessorCount() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<uint32_t>(n) : 1;
}

}  // namespace vandrel
