/*
 * Translates the layer's registration records into the structures of the system's IFilterMapper2
 * and passes them on. The factory creates the COM object in-process and hands its reference to a
 * ComFilterMapper, which releases it on destruction. COM must be initialised on the calling thread
 * before Create. Each record describes exactly one pin with one media type.
 */
#if defined(_WIN32)
#include "dshow/base/win32/win32_filter_mapper.h"

#include <strmif.h>
#include <uuids.h>
#include <windows.h>

#include <cstring>

namespace vandrel::dshow {
namespace {

// SystemGuid copies raw bytes between the two types, so a difference in size would read or write
// past one of them.
static_assert(sizeof(win::Guid) == sizeof(GUID), "the seam's GUID is the system's");

GUID SystemGuid(const win::Guid& guid) {
    GUID out;
    std::memcpy(&out, &guid, sizeof out);
    return out;
}

// Holds the mapper's one reference.
class ComFilterMapper final : public FilterMapper {
  public:
    // Takes over the caller's reference without an AddRef; the destructor gives it back.
    explicit ComFilterMapper(IFilterMapper2* mapper) : mapper_(mapper) {}
    ~ComFilterMapper() override { mapper_->Release(); }
    ComFilterMapper(const ComFilterMapper&) = delete;
    ComFilterMapper& operator=(const ComFilterMapper&) = delete;

    HRESULT RegisterFilter(const win::Guid& clsid, const win::WCHAR* name,
                           const win::Guid& category, const win::WCHAR* instance,
                           const FilterRecord& record) override {
        // The registration structures hold pointers to these locals, so they must live until the
        // mapper's call returns.
        const GUID major = SystemGuid(record.majorType);
        const GUID sub = SystemGuid(record.subType);
        const REGPINTYPES type{&major, &sub};
        REGFILTER2 filter{};
        filter.dwVersion = record.version;
        filter.dwMerit = record.merit;
        // The count sits at the same place in both halves of the REGFILTER2 union, so it serves
        // either version.
        filter.cPins = 1;
        REGFILTERPINS pin{};
        REGFILTERPINS2 pin2{};
        // Declared outside the branch because pin2 may point to it until the call at the end.
        GUID pinCategory{};
        // dwVersion tells the mapper which half of the union to read: version 1 takes separate
        // BOOL fields, while the other layout takes the flags word as it is.
        if (record.version == 1) {
            pin.strName = const_cast<LPWSTR>(record.pinName);
            pin.bRendered = (record.pinFlags & kPinFlagRenderer) != 0;
            pin.bOutput = (record.pinFlags & kPinFlagOutput) != 0;
            pin.bZero = (record.pinFlags & kPinFlagZero) != 0;
            pin.bMany = (record.pinFlags & kPinFlagMany) != 0;
            pin.clsConnectsToFilter = &CLSID_NULL;
            pin.nMediaTypes = 1;
            pin.lpMediaType = &type;
            filter.rgPins = &pin;
        } else {
            pin2.dwFlags = record.pinFlags;
            pin2.cInstances = record.pinInstances;
            pin2.nMediaTypes = 1;
            pin2.lpMediaType = &type;
            // Without a category the pointer stays null from the zero initialisation.
            if (record.pinCategory) {
                pinCategory = SystemGuid(*record.pinCategory);
                pin2.clsPinCategory = &pinCategory;
            }
            filter.rgPins2 = &pin2;
        }
        const GUID filterClsid = SystemGuid(clsid);
        const GUID filterCategory = SystemGuid(category);
        // The null is the moniker argument: none is supplied and none is asked back.
        return mapper_->RegisterFilter(filterClsid, name, nullptr, &filterCategory, instance,
                                       &filter);
    }

    HRESULT UnregisterFilter(const win::Guid& category, const win::WCHAR* instance,
                             const win::Guid& clsid) override {
        const GUID filterCategory = SystemGuid(category);
        return mapper_->UnregisterFilter(&filterCategory, instance, SystemGuid(clsid));
    }

  private:
    IFilterMapper2* mapper_;
};

}  // namespace

HRESULT Win32FilterMapperFactory::Create(std::unique_ptr<FilterMapper>* mapper) {
    // Emptied first, so a failure leaves the caller with no mapper rather than an old one.
    mapper->reset();
    IFilterMapper2* made = nullptr;
    const HRESULT hr = ::CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IFilterMapper2, reinterpret_cast<void**>(&made));
    if (FAILED(hr)) return hr;
    if (!made) return E_FAIL;
    *mapper = std::make_unique<ComFilterMapper>(made);
    return S_OK;
}

}  // namespace vandrel::dshow
#endif
