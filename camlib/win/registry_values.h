#pragma once
// Typed reads of registry values with the library's type and size rules.
#include <optional>

#include "win/registry.h"

namespace vandrel::win {

// A REG_DWORD value of exactly 4 bytes; empty for a missing value or one of
// another type or size.
std::optional<DWORD> ReadRegDword(Registry& registry, RegKey key, const WCHAR* name);

// A REG_SZ value of at most `maxBytes` bytes (terminating NULs dropped);
// empty text for a missing, longer or other-typed value.
WideString ReadRegString(Registry& registry, RegKey key, const WCHAR* name, DWORD maxBytes);

}  // namespace vandrel::win
