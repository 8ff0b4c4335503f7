#pragma once
// The filter-mapper seam: the system's filter mapper (IFilterMapper2) as a
// server uses it, registering a filter with its registration record into a
// category and unregistering an instance of it. The mapper writes the
// instance key (its "CLSID", "FriendlyName" and "FilterData"); a server adds
// its own values beside them through the registry seam.
#include <cstdint>
#include <memory>

#include "win/win_types.h"

namespace vandrel::dshow {

using win::HRESULT;

// REG_PINFLAG_B_* bits.
constexpr uint32_t kPinFlagZero = 0x1;
constexpr uint32_t kPinFlagRenderer = 0x2;
constexpr uint32_t kPinFlagMany = 0x4;
constexpr uint32_t kPinFlagOutput = 0x8;

// MERIT_DO_NOT_USE: the filter is never picked by intelligent connect.
constexpr uint32_t kMeritDoNotUse = 0x200000;

// A filter's registration record, as the mapper takes it (REGFILTER2 of
// version 1 or 2) for the filters of this layer: one pin with one media
// type.
struct FilterRecord {
    uint32_t version = 0;  // 1 or 2
    uint32_t merit = 0;
    // The one pin.
    const win::WCHAR* pinName = nullptr;  // version 1
    uint32_t pinFlags = 0;
    uint32_t pinInstances = 0;  // version 2
    win::Guid majorType{};
    win::Guid subType{};
    const win::Guid* pinCategory = nullptr;  // version 2; null: none
};

class FilterMapper {
  public:
    virtual ~FilterMapper() = default;
    // `instance` null: the mapper names the instance after the CLSID's text.
    virtual HRESULT RegisterFilter(const win::Guid& clsid, const win::WCHAR* name,
                                   const win::Guid& category, const win::WCHAR* instance,
                                   const FilterRecord& record) = 0;
    virtual HRESULT UnregisterFilter(const win::Guid& category, const win::WCHAR* instance,
                                     const win::Guid& clsid) = 0;
};

// Makes a mapper (CoCreateInstance of CLSID_FilterMapper2): the failure's
// code leaves `*mapper` empty.
class FilterMapperFactory {
  public:
    virtual ~FilterMapperFactory() = default;
    virtual HRESULT Create(std::unique_ptr<FilterMapper>* mapper) = 0;
};

}  // namespace vandrel::dshow
