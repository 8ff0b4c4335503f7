/*
 * Grades how closely two model names match by stripping known suffixes from copies, step by step,
 * until they are equal or no step is left.
 */
#include "settings/model_name.h"

#include <cstring>

namespace vandrel {

void StripModelSuffix(std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    // Strictly longer, so a name that is nothing but the suffix is kept. One call removes one
    // occurrence.
    if (text.size() > length && text.compare(text.size() - length, length, suffix) == 0) {
        text.erase(text.size() - length);
    }
}

std::string StripUsbSuffixes(const std::string& source) {
    std::string text = source;
    // The order matters: "X(USB3.0)(USB2.0)" becomes "X", but "X(USB2.0)(USB3.0)" keeps its
    // "(USB2.0)".
    StripModelSuffix(text, "(USB2.0)");
    StripModelSuffix(text, "(USB3.0)");
    return text;
}

int CompareModelName(const std::string& stored, const std::string& current) {
    if (stored == current) return 0;
    std::string a = stored;
    std::string b = current;
    StripModelSuffix(a, "@WBRGB");
    StripModelSuffix(b, "@WBRGB");
    if (a == b) return -8;
    if (StripUsbSuffixes(a) == StripUsbSuffixes(b)) return -7;
    return -6;
}

}  // namespace vandrel
