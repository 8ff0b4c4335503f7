#pragma once
// Reads the public header as text, for checks over its declarations and
// constant definitions as a whole.
#include <cctype>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vandrel {
namespace test {

// The header with its comments blanked out.
inline std::string PublicHeaderCode() {
    std::ifstream in(VANDRELCAM_HEADER_PATH);
    std::stringstream text;
    text << in.rdbuf();
    std::string code = text.str();
    for (size_t at = 0; (at = code.find("/*", at)) != std::string::npos;) {
        const size_t end = code.find("*/", at + 2);
        const size_t stop = end == std::string::npos ? code.size() : end + 2;
        for (size_t i = at; i < stop; ++i)
            if (code[i] != '\n') code[i] = ' ';
        at = stop;
    }
    return code;
}

// Names of the functions declared with VANDRELCAM_API (or, asked for, with
// VANDRELCAM_WINDOWS_API: the Windows builds' own), in header order.
inline std::vector<std::string> DeclaredExports(const char* api = "VANDRELCAM_API") {
    const std::string code = PublicHeaderCode();
    const std::string marker = std::string("\n") + api + " ";
    std::vector<std::string> names;
    for (size_t at = code.find(marker); at != std::string::npos; at = code.find(marker, at + 1)) {
        size_t paren = code.find('(', at);
        if (paren == std::string::npos) break;
        size_t end = paren;
        while (end > at && std::isspace(static_cast<unsigned char>(code[end - 1]))) --end;
        size_t begin = end;
        while (begin > at && (std::isalnum(static_cast<unsigned char>(code[begin - 1])) ||
                              code[begin - 1] == '_'))
            --begin;
        names.push_back(code.substr(begin, end - begin));
    }
    return names;
}

// Every "#define <prefix>NAME <number>" of the header, as (NAME, value).
inline std::vector<std::pair<std::string, uint64_t>> DefinedNumbers(const std::string& prefix) {
    const std::regex line("^#define (" + prefix +
                          "\\w+) \\(?(-?(0x[0-9A-Fa-f]+|[0-9]+))[uUlL]*\\)?");
    std::vector<std::pair<std::string, uint64_t>> found;
    std::istringstream code(PublicHeaderCode());
    std::smatch m;
    for (std::string text; std::getline(code, text);)
        if (std::regex_search(text, m, line))
            found.emplace_back(m[1].str().substr(prefix.size()),
                               static_cast<uint64_t>(std::stoll(m[2].str(), nullptr, 0)));
    return found;
}

}  // namespace test
}  // namespace vandrel
