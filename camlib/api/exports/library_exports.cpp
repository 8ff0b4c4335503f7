// Exports that need no camera handle: identity, application name, log and
// private flags.
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

#include "api/library/identity.h"
#include "base/clock.h"
#include "base/log.h"
#include "vandrelcam.h"

namespace {

// Held by DllAppName while it replaces the name and by AppName while it copies it, so a reader
// cannot see a half-written string.
std::mutex g_appNameMutex;
std::string g_appName;

// Turns the errno of a failed fopen into a result: a problem with the path itself gives
// E_INVALIDARG, and an unlisted error such as EMFILE gives E_FAIL.
HRESULT LogOpenError(int error) {
    switch (error) {
        case ENOENT:
        case EEXIST:
        case EINVAL:
            return E_INVALIDARG;
        case EACCES:
            return E_ACCESSDENIED;
        default:
            return E_FAIL;
    }
}

// Level 1..4 select exactly one of the four level bits; 0 none.
constexpr uint32_t kLevelBitOf[] = {0, vandrel::kFlagLogError, vandrel::kFlagLogDebug,
                                    vandrel::kFlagLogDetail, vandrel::kFlagLogVerbose};

}  // namespace

extern "C" {

VANDRELCAM_API const char* Vandrelcam_Version(void) { return vandrel::kLibraryVersion; }
VANDRELCAM_API const char* DllVersion(void) { return vandrel::kLibraryVersion; }
VANDRELCAM_API const char* DllPrefix(void) { return vandrel::kLibraryPrefix; }
VANDRELCAM_API const char* DllCompany(void) { return vandrel::kCompanyName; }
// Returns the same text as DllCamName.
VANDRELCAM_API const char* DllMmgrName(void) { return vandrel::kCameraName; }
VANDRELCAM_API const char* DllCamName(void) { return vandrel::kCameraName; }

VANDRELCAM_API void DllAppName(const char* name) {
    std::lock_guard<std::mutex> lock(g_appNameMutex);
    // Clearing first makes null and "" both mean no name.
    g_appName.clear();
    if (name && *name) g_appName = name;
}

VANDRELCAM_API HRESULT Vandrelcam_log_Level(uint32_t level) {
    // This bound protects the five-entry table below.
    if (level > 4) return E_INVALIDARG;
    const uint32_t wanted = kLevelBitOf[level];
    // Read before the change, so the result can tell whether there was one. If kFlagLogDebug is
    // the level bit already set, level 2 returns S_FALSE and level 3 returns S_OK.
    const uint32_t before = vandrel::PrivateFlags() & vandrel::kLevelBits;
    vandrel::PutPrivateFlags(wanted, vandrel::kLevelBits);
    return before == wanted ? S_FALSE : S_OK;
}

VANDRELCAM_API HRESULT Vandrelcam_log_File(const char* path) {
    // Tested before fopen, because mode "wt" empties an existing file.
    if (vandrel::LogFileOpen()) return E_UNEXPECTED;
    if (!path) return E_INVALIDARG;
    FILE* file = fopen(path, "wt");
    if (!file) return LogOpenError(errno);
    // Installing can still fail; the file then still belongs to this function and has to be closed
    // here.
    if (!vandrel::InstallLogFile(file, vandrel::ClockGetTime())) {
        fclose(file);
        return E_UNEXPECTED;
    }
    vandrel::PutPrivateFlags(vandrel::kFlagWallClock, 0);
    return S_OK;
}

VANDRELCAM_API uint32_t DllgetPrivateFlag(void) { return vandrel::PrivateFlags(); }

VANDRELCAM_API HRESULT DllputPrivateFlag(uint32_t value, uint32_t mask) {
    vandrel::PutPrivateFlags(value, mask);
    return S_OK;
}

}  // extern "C"

namespace vandrel {

// The copy is made under the lock, so the caller may keep it while the name changes.
std::string AppName() {
    std::lock_guard<std::mutex> lock(g_appNameMutex);
    return g_appName;
}

}  // namespace vandrel
