#pragma once
// A scripted camera with one preview resolution, `Width` x `Height`, always
// chosen and read out whole: what a filter needs to open on a camera whose
// other answers a test scripts in `Base`.
#include <cstdint>

#include "api/camera/camera_interfaces.h"

namespace vandrel::dshow::test {

template <class Base, uint32_t Width = 64, uint32_t Height = 48>
class OneResolutionCamera : public Base {
  public:
    using Base::Base;
    HRESULT get_ResolutionNumber() override { return 1; }
    HRESULT get_Resolution(uint32_t index, uint32_t* width, uint32_t* height) override {
        if (index > 0) return E_INVALIDARG;
        if (width) *width = Width;
        if (height) *height = Height;
        return S_OK;
    }
    HRESULT get_eSize(uint32_t* index) override {
        *index = 0;
        return S_OK;
    }
    HRESULT get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) override {
        if (x) *x = 0;
        if (y) *y = 0;
        return get_Resolution(0, width, height);
    }
};

}  // namespace vandrel::dshow::test
