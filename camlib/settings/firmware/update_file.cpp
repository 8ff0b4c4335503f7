/*
 * Reads an update file into memory, compares its digest and turns the text header at the start of
 * its body into an UpdateHeader. ParseUpdateHeader cuts the text into lines, Tokens cuts a line
 * into words, and ParseLine stores the values of the keys it knows; one bad line refuses the file.
 * UpdateDigestMatches works on the bytes as read, whereas ParseUpdateHeader needs a readable body.
 * MatchesModel and ParseHardwareVersion later help to compare the header with a camera.
 */
#include "settings/firmware/update_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "base/log.h"
#include "settings/firmware/md5.h"

namespace vandrel {
namespace {

bool IsSeparator(char c) {
    return c == ':' || c == ' ' || c == '\t';
}

// Tokens of a header line; a line that begins with a separator has an empty
// first token.
std::vector<std::string> Tokens(const std::string& line) {
    // Runs of separators collapse: "MODEL: A  B" gives "MODEL", "A", "B". With a leading blank the
    // list starts with an empty token, and ParseUpdateHeader skips such a line.
    std::vector<std::string> tokens;
    size_t i = 0;
    if (!line.empty() && IsSeparator(line[0])) tokens.emplace_back();
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) ++i;
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) ++i;
        tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// Only a is converted, so b must be given in capitals.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// A whole decimal number that fits 32 bits; `end` is where it stopped.
bool ParseNumber(const std::string& text, size_t& pos, uint32_t& out) {
    const size_t start = pos;
    uint64_t value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
        // Tested after each digit, so the 64-bit value cannot wrap however long the text is.
        // 4294967295 passes and 4294967296 fails.
        if (value > UINT32_MAX) return false;
        ++pos;
    }
    // Without a digit this stores 0 and the result is false, so callers must look at the result
    // before the value.
    out = static_cast<uint32_t>(value);
    return pos > start;
}

bool ParseWholeNumber(const std::string& text, uint32_t& out) {
    size_t pos = 0;
    return ParseNumber(text, pos, out) && pos == text.size();
}

// "n.n[.n...]" with `minParts` to `maxParts` numbers, the whole text.
bool ParseVersion(const std::string& text, size_t minParts, size_t maxParts,
                  std::array<uint32_t, 4>& out) {
    // Parts that are not given stay 0: "2.5" becomes 2, 5, 0, 0.
    out = {};
    size_t pos = 0, parts = 0;
    for (;;) {
        // The count is tested first, which keeps out[parts] inside the array as long as maxParts
        // is at most 4. "1." fails here, as no digit follows the dot.
        if (parts == maxParts || !ParseNumber(text, pos, out[parts])) return false;
        ++parts;
        if (pos == text.size()) return parts >= minParts;
        if (text[pos] != '.') return false;
        ++pos;
    }
}

// An image of `length` bytes at `offset` lies inside the body (64-bit sums,
// so no term can wrap).
bool InsideBody(uint32_t offset, uint32_t length, size_t bodyLength) {
    // Adding the header area means the offset counts from the end of that area, not from the start
    // of the body.
    return static_cast<uint64_t>(offset) + length + kUpdateHeaderArea <= bodyLength;
}

bool ParseImage(const std::vector<std::string>& t, size_t minParts, size_t maxParts,
                size_t bodyLength, UpdateImage& image) {
    // The line must be the key, version, offset and length, with nothing after them. A length of 0
    // passes here; ParseUpdateHeader later demands one image with a real length.
    if (t.size() != 4 || !ParseVersion(t[1], minParts, maxParts, image.version) ||
        !ParseWholeNumber(t[2], image.offset) || !ParseWholeNumber(t[3], image.length) ||
        !InsideBody(image.offset, image.length, bodyLength))
        return false;
    image.present = true;
    return true;
}

bool SwitchOn(const std::vector<std::string>& t, bool& on) {
    if (t.size() < 2) return false;
    // Just the exact text "1" switches on; another value switches off, and a missing one fails the
    // line. A repeated key overrides the earlier line.
    on = t[1] == "1";
    return true;
}

// One line; false when a recognised key breaks its rule.
bool ParseLine(const std::vector<std::string>& t, size_t bodyLength, UpdateHeader& h) {
    const std::string& key = t[0];
    if (EqualsIgnoringCase(key, "MODEL")) {
        if (t.size() < 2) return false;
        // Models add up over several lines, whereas a second FIRMWARE or FPGA line replaces the
        // first.
        h.models.insert(h.models.end(), t.begin() + 1, t.end());
        ++h.items;
        return true;
    }
    if (EqualsIgnoringCase(key, "FIRMWARE")) {
        // A firmware version has three or four numbers, an FPGA version exactly two.
        if (!ParseImage(t, 3, 4, bodyLength, h.firmware)) return false;
        ++h.items;
        return true;
    }
    if (EqualsIgnoringCase(key, "FPGA")) {
        if (!ParseImage(t, 2, 2, bodyLength, h.fpga)) return false;
        ++h.items;
        return true;
    }
    if (EqualsIgnoringCase(key, "HARDWARE"))
        return t.size() >= 3 && ParseHardwareVersion(t[1], h.hardwareMin) &&
               ParseHardwareVersion(t[2], h.hardwareMax);
    if (EqualsIgnoringCase(key, "GIGE")) return SwitchOn(t, h.gige);
    if (EqualsIgnoringCase(key, "IIC")) return SwitchOn(t, h.iic);
    if (EqualsIgnoringCase(key, "MPFSPI")) return SwitchOn(t, h.mpfspi);
    return true;  // other keys are the file's own business
}

HRESULT Refuse(const char* why) {
    VLOG_ERROR("%s: %s", "update", why);
    return E_INVALIDARG;
}

}  // namespace

HRESULT ReadUpdateFile(const std::string& path, std::vector<uint8_t>& bytes) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Refuse("no such file");
    const auto size = static_cast<uint64_t>(info.st_size);
    // The size is bounded before the buffer is allocated, so a huge file costs no memory.
    if (size < kUpdateMinFileBytes || size > kUpdateMaxFileBytes)
        return Refuse("file too short or too long");
    std::ifstream file(path, std::ios::binary);
    if (!file) return Refuse("file cannot be opened");
    bytes.resize(static_cast<size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // The file may change between stat and the read. A short count shows it shrank, and a byte
    // still waiting shows it grew; either way the buffer is emptied so no partial file is left.
    if (static_cast<uint64_t>(file.gcount()) != size || file.peek() != EOF) {
        bytes.clear();
        return Refuse("file cannot be read whole");
    }
    return S_OK;
}

bool UpdateDigestMatches(const std::vector<uint8_t>& bytes) {
    // Keeps the subtraction below from wrapping, which relies on kUpdateMinFileBytes being no
    // smaller than kUpdateDigestBytes.
    if (bytes.size() < kUpdateMinFileBytes) return false;
    const Md5Digest digest =
        Md5(bytes.data() + kUpdateDigestBytes, bytes.size() - kUpdateDigestBytes);
    return std::memcmp(digest.data(), bytes.data(), kUpdateDigestBytes) == 0;
}

HRESULT ParseUpdateHeader(const uint8_t* body, size_t bodyLength, UpdateHeader& header) {
    // Starts from a blank header, so a reused object carries no models or switches over.
    header = UpdateHeader{};
    // The body must be longer than the header area, which also keeps the search for the zero byte
    // inside it.
    if (bodyLength <= kUpdateHeaderArea) return Refuse("body too short");
    const auto* end = static_cast<const uint8_t*>(std::memchr(body, 0, kUpdateHeaderArea));
    if (!end) return Refuse("header not ended within 1024 bytes");
    const std::string text(reinterpret_cast<const char*>(body), static_cast<size_t>(end - body));

    std::vector<std::string> lines;
    // The piece after the last line feed counts as a line even when empty, so the test for two
    // lines really asks for at least one line feed.
    for (size_t start = 0;;) {
        const size_t lf = text.find('\n', start);
        lines.push_back(
            text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    if (lines.size() < 2) return Refuse("header of one line");

    for (const std::string& line : lines) {
        const std::vector<std::string> tokens = Tokens(line);
        // Passes over blank lines and lines that begin with a separator.
        if (tokens.empty() || tokens[0].empty()) continue;
        if (!ParseLine(tokens, bodyLength, header)) {
            VLOG_ERROR("%s: bad header line \"%s\"", "update", line.c_str());
            return E_INVALIDARG;
        }
    }
    const bool anImage = (header.firmware.present && header.firmware.length) ||
                         (header.fpga.present && header.fpga.length);
    if (header.models.empty() || !anImage) return Refuse("header names no model or no image");
    return S_OK;
}

std::string NormaliseModelName(const std::string& name) {
    std::string out;
    // Blanks go first, so a tag written with blanks inside is still found. "Cam X (USB3.0)" ends
    // as "CamX".
    for (char c : name)
        if (c != ' ') out += c;
    for (const char* tag : {"(USB2.0)", "(USB3.0)"}) {
        for (size_t at; (at = out.find(tag)) != std::string::npos;) out.erase(at, std::strlen(tag));
    }
    return out;
}

bool MatchesModel(const UpdateHeader& header, const std::string& normalisedName) {
    // "*" works just when every listed name is "*". In a list of "*" and "A" it is ignored and
    // only "A" matches. An empty list matches nothing, since the loop below has no name to try.
    const bool everyModel = std::all_of(header.models.begin(), header.models.end(),
                                        [](const std::string& name) { return name == "*"; });
    for (const std::string& name : header.models) {
        // The file's names are compared as written, with case, so they must already be in the form
        // NormaliseModelName produces.
        if (name == "*" ? everyModel : name == normalisedName) return true;
    }
    return false;
}

bool ParseHardwareVersion(const std::string& text, HardwareVersion& out, bool prefixOnly) {
    size_t pos = 0;
    // Parsed into a local, so out keeps its old value when the text is refused.
    HardwareVersion v;
    if (!ParseNumber(text, pos, v.major) || pos == text.size() || text[pos] != '.') return false;
    ++pos;
    if (!ParseNumber(text, pos, v.minor)) return false;
    // With prefixOnly "1.2-b" is read as 1.2; without it the same text is refused.
    if (!prefixOnly && pos != text.size()) return false;
    out = v;
    return true;
}

}  // namespace vandrel
