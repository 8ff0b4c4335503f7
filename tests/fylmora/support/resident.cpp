#include "fylmora/support/resident.h"

#include <unistd.h>

#include <fstream>

namespace fylmora::testkit {

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace fylmora::testkit
