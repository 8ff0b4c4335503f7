/*
 * Gets the calling thread's id from the kernel by raw system call.
 */
#include <sys/syscall.h>
#include <unistd.h>

#include "base/clock.h"

namespace vandrel {

uint32_t CurrentThreadId() {
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

}  // namespace vandrel
