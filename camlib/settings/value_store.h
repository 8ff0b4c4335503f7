#pragma once
// A store that keeps each setting as a value of its own, named by the
// setting's whole key: the registry of the Windows builds. Values enter the
// settings tree one by one, when a read first finds the tree without them;
// the tree goes back as a whole at `dump`. Its operations may be called from
// more than one thread at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vandrelcam.h"

namespace vandrel {

class ValueStore {
  public:
    virtual ~ValueStore() = default;
    // The 32 bits of a numeric value; nothing when it is missing, of another
    // type, or not exactly 4 bytes long.
    virtual std::optional<uint32_t> ReadWord(const std::string& name) = 0;
    // The bytes of a blob value (any length, 0 included); nothing when it is
    // missing, of another type or cannot be read.
    virtual std::optional<std::vector<uint8_t>> ReadBlob(const std::string& name) = 0;
    // 0, or the write's failure as an HRESULT.
    virtual HRESULT WriteWord(const std::string& name, uint32_t value) = 0;
    virtual HRESULT WriteBlob(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
};

// The store of one camera, opened (created when missing) from its model's
// name and the storage path given with the "registry" open parameter (empty
// for the default); null when none can be had (the opener logs why).
using ValueStoreOpener =
    std::function<std::unique_ptr<ValueStore>(const char* modelName, const std::string& path)>;

// The registry store, installed by the Windows library at load (null takes it
// away). Without one, "registry" is no storage key of the open parameters, as
// on Linux.
void InstallRegistryStore(ValueStoreOpener opener);
// The store of a camera through the installed opener; null when none is
// installed or it gives none.
std::unique_ptr<ValueStore> OpenRegistryStore(const char* modelName, const std::string& path);
bool RegistryStoreInstalled();

}  // namespace vandrel
