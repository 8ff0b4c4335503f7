/*
 * Feeds text resources to the module's table from plain files or from texts a test has put in
 * their place. Load records the requested name, fetches the text, parses all of it into a list and
 * only then adds the entries to the table. The parser walks the children of the root with one
 * shared position that each step moves forward, and it accepts just the narrow form the resources
 * use. Attribute values are cut out first, then freed of entities, then decoded from UTF-8.
 */
#include "dshow/mui/mui_file_reader.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace vandrel::mui::testing {
namespace {

std::wstring DecodeUtf8(const std::string& bytes) {
    std::wstring text;
    for (std::size_t at = 0; at < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[at]);
        // The lead byte tells how many bytes follow, and the mask on the next line keeps its
        // payload bits. For C3 A9 one byte follows: C3 & 1F = 3, then 3 << 6 | 29 = E9, which is
        // é.
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        unsigned code = extra == 0 ? lead : lead & (0x3F >> extra);
        // The size check ends a sequence cut off at the end of the text; the step after it then
        // moves past the end and stops the outer loop.
        for (int i = 1; i <= extra && at + i < bytes.size(); ++i) {
            code = (code << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
        }
        text.push_back(static_cast<wchar_t>(code));
        at += 1 + extra;
    }
    return text;
}

std::string DecodeEntities(const std::string& value) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}};
    // The output is never scanned again, so "&amp;lt;" becomes "&lt;" and not "<". An entity that
    // is not in the list is copied character by character.
    std::string text;
    for (std::size_t at = 0; at < value.size();) {
        bool replaced = false;
        for (const auto& [entity, character] : kEntities) {
            if (value.compare(at, std::char_traits<char>::length(entity), entity) == 0) {
                text.push_back(character);
                at += std::char_traits<char>::length(entity);
                replaced = true;
                break;
            }
        }
        if (!replaced) text.push_back(value[at++]);
    }
    return text;
}

// The attributes of one element's opening tag: name="value" pairs.
bool ParseAttributes(const std::string& tag, MuiStrElement& element) {
    std::size_t at = 0;
    while (true) {
        while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at]))) ++at;
        // Blanks after the last attribute are fine, and so is a tag without attributes; its id and
        // val then stay unset.
        if (at >= tag.size()) return true;
        const std::size_t equals = tag.find("=\"", at);
        if (equals == std::string::npos) return false;
        // The first quote ends the value, so a quote inside one has to be written as &quot;. This
        // is why entities are replaced only after the cut.
        const std::size_t close = tag.find('"', equals + 2);
        if (close == std::string::npos) return false;
        const std::string name = tag.substr(at, equals - at);
        const std::wstring value =
            DecodeUtf8(DecodeEntities(tag.substr(equals + 2, close - equals - 2)));
        // Other attribute names are skipped, and a repeated id or val overwrites the earlier one.
        if (name == "id") element.id = value;
        if (name == "val") element.val = value;
        at = close + 1;
    }
}

// The next child of the root at `at`: an element, a comment or text.
bool ParseChild(const std::string& xml, std::size_t& at, std::vector<MuiStrElement>& elements) {
    if (xml.compare(at, 4, "<!--") == 0) {
        const std::size_t end = xml.find("-->", at);
        if (end == std::string::npos) return false;
        // Comments and stray text leave an entry without id and val, so callers can notice
        // children that are not elements.
        elements.push_back({false, {}, {}});
        at = end + 3;
        return true;
    }
    if (xml[at] != '<') {
        const std::size_t next = xml.find('<', at);
        // For blanks alone the search stops at the next '<' itself, or finds nothing, and no entry
        // is made.
        if (xml.find_first_not_of(" \t\r\n", at) < next) elements.push_back({false, {}, {}});
        at = next;
        // Text that runs to the end means the root was never closed.
        return next != std::string::npos;
    }
    const std::size_t end = xml.find("/>", at);
    // Only the self-closing form `<str ... />` is accepted; any other element fails the whole
    // parse.
    if (xml.compare(at, 5, "<str ") != 0 || end == std::string::npos) return false;
    MuiStrElement element;
    if (!ParseAttributes(xml.substr(at + 5, end - at - 5), element)) return false;
    elements.push_back(element);
    at = end + 2;
    return true;
}

}  // namespace

std::string MuiResourceText(const std::string& name) {
    std::string file;
    for (char c : name)
        file.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::ifstream in(std::string(VANDREL_MUI_RESOURCES) + "/" + file + ".xml", std::ios::binary);
    std::ostringstream text;
    // A file that could not be opened contributes no characters, so a missing file and an empty
    // one both give an empty string.
    text << in.rdbuf();
    return text.str();
}

bool ParseMuiText(const std::string& xml, std::vector<MuiStrElement>& elements) {
    const std::string declaration = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // Byte order mark and declaration must match exactly, down to the quotes and the case of
    // "utf-8".
    if (xml.compare(0, declaration.size(), declaration) != 0) return false;
    std::size_t at = xml.find("<mui>", declaration.size());
    if (at == std::string::npos) return false;
    at += 5;
    while (at < xml.size() && xml.compare(at, 6, "</mui>") != 0) {
        // Each successful step moves `at` forward, so the loop ends. On failure the list may
        // already hold the children read so far.
        if (!ParseChild(xml, at, elements)) return false;
    }
    // The position lies inside the text only if the closing tag was found; running off the end is
    // a failure.
    return at < xml.size();
}

bool MuiFileReader::Load(const char* name, MuiMode mode, MuiTextTable& table) {
    // Recorded before anything can fail, so loads() also lists names that have no resource.
    loads_.push_back(name);
    const auto replaced = replaced_.find(name);
    const std::string xml = replaced != replaced_.end() ? replaced->second : MuiResourceText(name);
    std::vector<MuiStrElement> elements;
    // The table is touched only after the whole text has parsed, so a broken resource leaves it as
    // it was.
    if (xml.empty() || !ParseMuiText(xml, elements)) return false;
    for (const MuiStrElement& element : elements) table.AddString(element, mode);
    return true;
}

}  // namespace vandrel::mui::testing
