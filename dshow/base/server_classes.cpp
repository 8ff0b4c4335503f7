/*
 * Registers and unregisters the server's COM classes, in the registry and with the filter mapper.
 * Registration writes the class keys first and then the filter records; unregistration runs the
 * other way round. Both passes stop at the first failure and return it as an HRESULT, and what was
 * done before that point stays done.
 */
#include "dshow/base/server_classes.h"

#include "dshow/base/guid_text.h"
#include "dshow/base/registry_text.h"

namespace vandrel::dshow {

using win::RegKeyHolder;
using win::RegRoot;
using win::WideString;

namespace {

// The mapper reports a missing instance as an HRESULT, so the Win32 code is converted once here
// for that comparison; DeleteTree's result is compared with the plain code.
constexpr HRESULT kFileNotFound = win::HResultFromWin32(win::kErrorFileNotFound);

// CLSID_LegacyAmFilterCategory: the general filter category.
constexpr win::Guid kGeneralFilterCategory{
    0x083863F1, 0x70DE, 0x11D0, {0xBD, 0x40, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};

WideString ClassKey(const win::Guid& clsid) {
    return WideString(VWTEXT("CLSID\\")) + GuidText(clsid);
}

// Returns the first registry error, or zero once both keys and their values are written. The
// holders are local, so the keys are held only for this call.
win::LONG WriteClassKeys(win::Registry& registry, const ServerClass& c, win::WideView module) {
    RegKeyHolder key(registry);
    const WideString path = ClassKey(c.clsid);
    if (const win::LONG error = key.Create(RegRoot::kClassesRoot, path.c_str())) return error;
    // A null value name addresses the key's default value, which here holds the class name and
    // under InprocServer32 the module path.
    if (const win::LONG error = WriteRegistryText(registry, key.get(), nullptr, c.name))
        return error;
    RegKeyHolder server(registry);
    const WideString serverPath = path + VWTEXT("\\InprocServer32");
    if (const win::LONG error = server.Create(RegRoot::kClassesRoot, serverPath.c_str()))
        return error;
    if (const win::LONG error = WriteRegistryText(registry, server.get(), nullptr, module))
        return error;
    return WriteRegistryText(registry, server.get(), VWTEXT("ThreadingModel"), VWTEXT("Both"));
}

}  // namespace

HRESULT RegisterServerClasses(win::Registry& registry, FilterMapperFactory& mappers,
                              const std::vector<ServerClass>& classes, win::WideView modulePath) {
    for (const ServerClass& c : classes)
        if (const win::LONG error = WriteClassKeys(registry, c, modulePath))
            return win::HResultFromWin32(static_cast<win::DWORD>(error));
    // Created at the first class with a setup record and then reused, so a server without filters
    // never asks the factory for a mapper.
    std::unique_ptr<FilterMapper> mapper;
    for (const ServerClass& c : classes) {
        if (!c.setup) continue;
        if (!mapper) {
            // A factory that reports success but gives no mapper is turned into E_FAIL, so the
            // calls below have an object to work on.
            if (const HRESULT hr = mappers.Create(&mapper); hr < 0 || !mapper)
                return hr < 0 ? hr : static_cast<HRESULT>(0x80004005u);
        }
        // The null instance leaves the naming to the mapper; unregistration passes null too, so
        // both address the same instance.
        const HRESULT hr = mapper->RegisterFilter(c.setupClsid, c.setupName, kGeneralFilterCategory,
                                                  nullptr, *c.setup);
        if (hr < 0) return hr;
    }
    return 0;
}

HRESULT UnregisterServerClasses(win::Registry& registry, FilterMapperFactory& mappers,
                                const std::vector<ServerClass>& classes) {
    std::unique_ptr<FilterMapper> mapper;
    for (const ServerClass& c : classes) {
        if (!c.setup) continue;
        if (!mapper) {
            if (const HRESULT hr = mappers.Create(&mapper); hr < 0 || !mapper)
                return hr < 0 ? hr : static_cast<HRESULT>(0x80004005u);
        }
        const HRESULT hr = mapper->UnregisterFilter(kGeneralFilterCategory, nullptr, c.setupClsid);
        // An instance already gone is accepted, which lets unregistration be repeated or finish
        // after a partial registration.
        if (hr < 0 && hr != kFileNotFound) return hr;
    }
    for (const ServerClass& c : classes) {
        const win::LONG error =
            registry.DeleteTree(RegRoot::kClassesRoot, ClassKey(c.clsid).c_str());
        if (error != win::kErrorSuccess && error != static_cast<win::LONG>(win::kErrorFileNotFound))
            return win::HResultFromWin32(static_cast<win::DWORD>(error));
    }
    return 0;
}

}  // namespace vandrel::dshow
