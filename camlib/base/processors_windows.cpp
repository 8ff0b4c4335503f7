#include <pthread.h>

#include "base/processors.h"

namespace vandrel {

uint32_t OnlineProcessorCount() {
    // The thread library's count of the processors this process may run on.
    const int n = pthread_num_processors_np();
    return n > 0 ? static_cast<uint32_t>(n) : 1;
}

}  // namespace vandrel
