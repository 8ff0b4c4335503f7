/*
 * Takes the processor count from the Win32 service object, raising zero to 1.
 */
#include <algorithm>

#include "base/processors.h"
#include "win/win32/win32_services.h"

namespace vandrel {

uint32_t OnlineProcessorCount() {
    return std::max<uint32_t>(win::Win32SystemInfo().ProcessorCount(), 1);
}

}  // namespace vandrel
