#pragma once
// The camera object's results as the panels test them: negative is failure.
#include "api/camera/camera_interfaces.h"

namespace vandrel::twain {

constexpr bool Failed(HRESULT result) {
    return result < 0;
}
constexpr bool Succeeded(HRESULT result) {
    return result >= 0;
}

}  // namespace vandrel::twain
