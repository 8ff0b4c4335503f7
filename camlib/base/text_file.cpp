/*
 * Scans a text file for the first line starting with a key and cuts the value out of it.
 */
#include "base/text_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace vandrel {
namespace {

struct FileCloser {
    // unique_ptr skips its deleter for null, so a failed fopen never reaches fclose.
    void operator()(FILE* f) const { fclose(f); }
};

std::string ValueOf(const char* line) {
    const char* colon = strchr(line, ':');
    if (!colon) return {};
    // "size : 12 kB: x" gives "12 kB"; trailing spaces stay, and tabs are not skipped.
    const char* begin = colon + 1;
    while (*begin == ' ') ++begin;
    const char* end = begin;
    while (*end && *end != ':' && *end != '\n' && *end != '\r') ++end;
    return std::string(begin, end);
}

}  // namespace

std::string ReadTextFile(const char* path, const char* key) {
    std::unique_ptr<FILE, FileCloser> file(fopen(path, "r"));
    if (!file) return {};
    const size_t keyLength = strlen(key);
    char line[256];
    while (fgets(line, sizeof line, file.get())) {
        if (line[0] == '\0' || line[0] == '\n') continue;
        // This is a prefix match, and the first hit ends the search even if its value is empty.
        if (strncmp(line, key, keyLength) == 0) return ValueOf(line);
    }
    return {};
}

}  // namespace vandrel
