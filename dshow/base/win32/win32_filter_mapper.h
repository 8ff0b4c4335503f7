#pragma once
// The system's filter mapper behind the filter-mapper seam: CLSID_FilterMapper2
// made in-process, its IFilterMapper2 taking the layer's registration records.
#if defined(_WIN32)
#include "dshow/base/filter_mapper.h"

namespace vandrel::dshow {

class Win32FilterMapperFactory final : public FilterMapperFactory {
  public:
    HRESULT Create(std::unique_ptr<FilterMapper>* mapper) override;
};

}  // namespace vandrel::dshow
#endif
