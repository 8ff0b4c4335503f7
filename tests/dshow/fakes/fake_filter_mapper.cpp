/*
 * Hands out mappers that share one call list and one registry, both reached by reference, so the
 * factory and the registry must outlive each mapper. A call is logged in the factory first and
 * only then touches the registry. Registering and unregistering build the key with the same
 * InstancePath, which is how a deletion finds what a registration wrote.
 */
#include "fake_filter_mapper.h"

#include "dshow/base/guid_text.h"

namespace vandrel::dshow::test {
namespace {

constexpr HRESULT kFileNotFound = win::HResultFromWin32(win::kErrorFileNotFound);

class FakeMapper final : public FilterMapper {
  public:
    FakeMapper(FakeMapperFactory& owner, winsim::FakeRegistry& registry)
        : owner_(owner), registry_(registry) {}

    HRESULT RegisterFilter(const win::Guid& clsid, const win::WCHAR* name,
                           const win::Guid& category, const win::WCHAR* instance,
                           const FilterRecord& record) override {
        MapperCall call{
            true,  clsid, category, name ? name : VWTEXT(""), instance ? instance : VWTEXT(""),
            record};
        // Logged before the scripted result is looked at, so a failed registration still counts in
        // Registrations().
        owner_.calls.push_back(call);
        if (owner_.registerResult < 0) return owner_.registerResult;
        // Without an instance name the filter's own CLSID text names the key; UnregisterFilter
        // must fall back the same way.
        const win::WideString path = InstancePath(category, instance ? instance : GuidText(clsid));
        registry_.PutString(win::RegRoot::kClassesRoot, path, VWTEXT("CLSID"), GuidText(clsid));
        registry_.PutString(win::RegRoot::kClassesRoot, path, VWTEXT("FriendlyName"), call.name);
        // Some bytes of the record, as the system packs its own.
        std::vector<win::BYTE> data = {static_cast<win::BYTE>(record.version), 0, 0, 0};
        // The merit goes in low byte first: 0x00600000 appends 00 00 60 00 after the four version
        // bytes.
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<win::BYTE>(record.merit >> 8 * i));
        registry_.Put(win::RegRoot::kClassesRoot, path, VWTEXT("FilterData"), win::kRegBinary,
                      data);
        return owner_.registerResult;
    }
    HRESULT UnregisterFilter(const win::Guid& category, const win::WCHAR* instance,
                             const win::Guid& clsid) override {
        owner_.calls.push_back(
            MapperCall{false, clsid, category, {}, instance ? instance : VWTEXT(""), {}});
        const win::WideString path = InstancePath(category, instance ? instance : GuidText(clsid));
        return registry_.DeleteTree(win::RegRoot::kClassesRoot, path.c_str()) == win::kErrorSuccess
                   ? 0
                   : kFileNotFound;
    }

  private:
    FakeMapperFactory& owner_;
    winsim::FakeRegistry& registry_;
};

}  // namespace

win::WideString InstancePath(const win::Guid& category, const win::WideString& instance) {
    return win::WideString(VWTEXT("CLSID\\")) + GuidText(category) + VWTEXT("\\Instance\\") +
           instance;
}

HRESULT FakeMapperFactory::Create(std::unique_ptr<FilterMapper>* mapper) {
    ++creations;
    // An earlier mapper is dropped first, so a failed creation leaves the caller with null.
    mapper->reset();
    if (createResult < 0) return createResult;
    *mapper = std::make_unique<FakeMapper>(*this, registry_);
    return 0;
}

size_t FakeMapperFactory::Registrations() const {
    size_t n = 0;
    for (const MapperCall& c : calls) n += c.registration;
    return n;
}

size_t FakeMapperFactory::Unregistrations() const {
    // Each recorded call is one kind or the other, so the rest are unregistrations.
    return calls.size() - Registrations();
}

}  // namespace vandrel::dshow::test
