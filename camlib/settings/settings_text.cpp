/*
 * Converts a property tree to INI or JSON text and back through string streams, leaving the
 * grammar to Boost.PropertyTree, whose exceptions pass to the caller. JSON input first goes
 * through a one-pass nesting scan, because text that is too deep must be refused before the
 * recursive reader sees it.
 */
#include "settings/settings_text.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <sstream>
#include <stdexcept>

namespace vandrel {
namespace {

using boost::property_tree::ptree;

constexpr int kMaxJsonNesting = 64;

// Whether the objects and arrays of a JSON text nest at most `limit` deep.
bool NestingWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string
            // and brackets after it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // The bracket is counted before the test: with a limit of 64 the 64th open level
            // passes and the 65th ends the scan.
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::string TreeToIni(const ptree& tree) {
    std::ostringstream out;
    boost::property_tree::write_ini(out, tree);
    return out.str();
}

std::string TreeToJson(const ptree& tree) {
    std::ostringstream out;
    boost::property_tree::write_json(out, tree, true);
    return out.str();
}

void TreeFromIni(const std::string& text, ptree& tree) {
    std::istringstream in(text);
    boost::property_tree::read_ini(in, tree);
}

void TreeFromJson(const std::string& text, ptree& tree) {
    // The reader recurses per nesting level; a hostile file must not exhaust the stack.
    if (!NestingWithin(text, kMaxJsonNesting)) throw std::runtime_error("JSON nested too deeply");
    std::istringstream in(text);
    boost::property_tree::read_json(in, tree);
}

}  // namespace vandrel
