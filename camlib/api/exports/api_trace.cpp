/*
 * Formats a call's arguments into a stack buffer, then passes them to logPrint with a name derived
 * from the tag.
 */
#include "api/exports/api_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "api/library/identity.h"

namespace vandrel {

void logApiCall(const char* tag, const char* argFormat, ...) {
    char args[2048];
    va_list list;
    va_start(list, argFormat);
    // vsnprintf cuts longer argument text at 2047 characters and still terminates it.
    vsnprintf(args, sizeof args, argFormat, list);
    va_end(list);
    if (const char* underscore = strchr(tag, '_'))
        logPrint("%s%s: arg = (%s)", kLibraryPrefix, underscore, args);
    else
        logPrint("%s: arg = (%s)", tag, args);
}

}  // namespace vandrel
