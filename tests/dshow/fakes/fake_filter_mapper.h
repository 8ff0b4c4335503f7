#pragma once
// The system's filter mapper as a fake over the fake registry: a
// registration writes the category's instance key as the system's mapper
// does ("CLSID", "FriendlyName", "FilterData"), an unregistration deletes it
// (0x80070002 when it is missing). Every call is recorded; registrations and
// the mapper's creation can be made to fail.
#include <memory>
#include <string>
#include <vector>

#include "dshow/base/filter_mapper.h"
#include "sim/win/fake_registry.h"

namespace vandrel::dshow::test {

struct MapperCall {
    bool registration = false;
    win::Guid clsid{};
    win::Guid category{};
    win::WideString name;      // the friendly name of a registration
    win::WideString instance;  // empty: none given
    FilterRecord record{};
};

class FakeMapperFactory final : public FilterMapperFactory {
  public:
    explicit FakeMapperFactory(winsim::FakeRegistry& registry) : registry_(registry) {}

    HRESULT Create(std::unique_ptr<FilterMapper>* mapper) override;

    // What the next creations answer (a failure makes no mapper).
    HRESULT createResult = 0;
    // What registrations answer (after writing nothing, for a failure).
    HRESULT registerResult = 0;
    std::vector<MapperCall> calls;
    int creations = 0;

    size_t Registrations() const;
    size_t Unregistrations() const;

  private:
    winsim::FakeRegistry& registry_;
};

// The instance key's path under HKEY_CLASSES_ROOT as the mapper names it.
win::WideString InstancePath(const win::Guid& category, const win::WideString& instance);

}  // namespace vandrel::dshow::test
