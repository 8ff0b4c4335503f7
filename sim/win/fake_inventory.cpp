/*
 * Answers inventory queries from two lists the test fills: a set of DOS names and a sequence of
 * class and path pairs. Interface queries are journaled, DOS name lookups are not.
 */
#include "sim/win/fake_inventory.h"

#include "sim/win/fake_powrprof.h"
#include "win/utf16.h"

namespace vandrel::winsim {

void FakeInventory::AddDosName(const win::WideString& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    dosNames_.insert(name);
}

void FakeInventory::AddInterface(const win::Guid& interfaceClass, const win::WideString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    interfaces_.emplace_back(interfaceClass, path);
}

bool FakeInventory::DosNameResolves(const win::WCHAR* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return dosNames_.count(name ? name : VWTEXT("")) != 0;
}

std::vector<win::WideString> FakeInventory::InterfacePaths(const win::Guid& interfaceClass) {
    journal_.Add("inventory.interfaces " + GuidText(interfaceClass));
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<win::WideString> paths;
    // Walks the pairs in the order they were added, so a class's paths keep that order, and a path
    // added twice is listed twice.
    for (const auto& [id, path] : interfaces_)
        if (id == interfaceClass) paths.push_back(path);
    return paths;
}

}  // namespace vandrel::winsim
