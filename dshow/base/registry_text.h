#pragma once
// REG_SZ values of the server's keys: written with their terminator (the
// length counts it), read as text up to the first terminator.
#include "win/registry.h"

namespace vandrel::dshow {

// False when the value is missing, of another type, or cannot be read.
bool ReadRegistryText(win::Registry& registry, win::RegKey key, const win::WCHAR* name,
                      win::WideString* text);
win::LONG WriteRegistryText(win::Registry& registry, win::RegKey key, const win::WCHAR* name,
                            win::WideView text);

}  // namespace vandrel::dshow
