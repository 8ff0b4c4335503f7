/*
 * Keeps one process-wide opener behind a mutex and uses it to open a camera's store. Installing,
 * opening and asking go through the same object, made on first use, so the order of static
 * initialisation across source files does not matter.
 */
#include "settings/value_store.h"

#include <mutex>

namespace vandrel {
namespace {

struct Installed {
    std::mutex mutex;
    ValueStoreOpener opener;
};

Installed& TheInstalled() {
    static Installed* installed = new Installed;  // cameras may outlive static objects
    return *installed;
}

}  // namespace

void InstallRegistryStore(ValueStoreOpener opener) {
    Installed& installed = TheInstalled();
    std::lock_guard<std::mutex> lock(installed.mutex);
    installed.opener = std::move(opener);
}

std::unique_ptr<ValueStore> OpenRegistryStore(const char* modelName, const std::string& path) {
    ValueStoreOpener opener;
    {
        Installed& installed = TheInstalled();
        std::lock_guard<std::mutex> lock(installed.mutex);
        // The opener is copied under the lock and called after its release, so a slow opener holds
        // up no other thread and may itself use these functions.
        opener = installed.opener;
    }
    return opener ? opener(modelName, path) : nullptr;
}

bool RegistryStoreInstalled() {
    Installed& installed = TheInstalled();
    std::lock_guard<std::mutex> lock(installed.mutex);
    return static_cast<bool>(installed.opener);
}

}  // namespace vandrel
