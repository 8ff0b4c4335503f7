#include "base/thread_exit.h"

namespace vandrel {

// A library's unload on Linux never holds a lock a thread's exit needs: the
// signal and the thread's return are enough.
void ThreadExit::Attach() {}

void ThreadExit::Leave() {
    left_.Set();
}

bool ThreadExit::WaitFor(uint32_t ms) {
    return left_.WaitFor(ms);
}

}  // namespace vandrel
