/*
 * Copies a UTF-8 identifier unchanged and remembers whether it was null.
 */
#include "api/exports/id_argument.h"

namespace vandrel {

// A std::string must not be built from null, so "" stands in.
IdArgument::IdArgument(const char* id) : text_(id ? id : ""), null_(id == nullptr) {}

}  // namespace vandrel
