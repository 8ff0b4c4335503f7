#pragma once
// Call trace of the C exports: one line per traced call, written only at
// level debug or higher while a log file is open.
#include "base/log.h"

namespace vandrel {

// Writes "<prefix><tag from its first '_'>: arg = (<args>)", or
// "<tag>: arg = (<args>)" when the tag has no '_' (the private exports).
void logApiCall(const char* tag, const char* argFormat, ...)
    __attribute__((format(VANDREL_PRINTF_FORMAT, 2, 3)));

}  // namespace vandrel

#define VTRACE(tag, ...)                                                                  \
    do {                                                                                  \
        if (::vandrel::LogClassOn(::vandrel::kLogClassDebug) && ::vandrel::LogFileOpen()) \
            ::vandrel::logApiCall(tag, __VA_ARGS__);                                      \
    } while (0)
