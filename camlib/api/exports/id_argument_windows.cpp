/*
 * Converts a wide identifier to UTF-8 and remembers whether it was null.
 */
#include "api/exports/id_argument.h"
#include "win/utf16.h"

namespace vandrel {

IdArgument::IdArgument(const wchar_t* id)
    : text_(id ? win::NarrowUtf8(id) : std::string()), null_(id == nullptr) {}

}  // namespace vandrel
