#pragma once
// How a stored preset table's model name relates to the camera's own.
#include <string>

namespace vandrel {

// 0 equal; -8 equal once a trailing "@WBRGB" is removed from each; -7 equal
// once, in addition, "(USB2.0)" and then "(USB3.0)" are removed; -6 otherwise.
int CompareModelName(const std::string& stored, const std::string& current);

// Removes `suffix` from the end of `text` when `text` is longer and ends with it.
void StripModelSuffix(std::string& text, const char* suffix);

// The source with "(USB2.0)" and then "(USB3.0)" stripped from its end.
std::string StripUsbSuffixes(const std::string& source);

}  // namespace vandrel
