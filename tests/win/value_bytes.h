#pragma once
// Registry value data written out byte by byte in the tests.
#include <initializer_list>
#include <vector>

#include "win/win_types.h"

namespace vandrel::win::test {

inline std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> out;
    for (int v : values) out.push_back(static_cast<BYTE>(v));
    return out;
}

// A REG_DWORD's four bytes, least significant first.
inline std::vector<BYTE> Word(uint32_t value) {
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

}  // namespace vandrel::win::test
