#pragma once
#include <string>

namespace vandrel {

// The value of the first line of a text file that begins with `key`: the text
// after the first ':' up to the next ':' or the line end, leading spaces
// removed. Empty when the file, the line or the value is missing.
std::string ReadTextFile(const char* path, const char* key);

}  // namespace vandrel
