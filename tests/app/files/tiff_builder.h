/*
 * Collects blobs and directory entries in memory, already encoded in the file's byte order, and
 * lays the whole file out when the bytes are asked for. A blob's offset is final as soon as it is
 * returned, because blobs follow the 8-byte header directly; add a blob before the entry that
 * points at it. The entry methods return the builder, so calls can be chained. Building changes no
 * state, so the same builder can be written, extended and written again.
 */
#pragma once
// Writes small TIFF files for the reader's tests: a header, the data blobs
// given, the entries' out-of-line values and one image directory, in either
// byte order. Entries are written in the order given, lies included.
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace tifftest {

class TiffBuilder {
  public:
    explicit TiffBuilder(bool bigEndian = false) : m_big(bigEndian) {}

    // Appends bytes after the header; their file offset.
    uint32_t blob(const std::vector<uint8_t>& bytes);
    TiffBuilder& shorts(uint16_t tag, const std::vector<uint16_t>& values);
    TiffBuilder& longs(uint16_t tag, const std::vector<uint32_t>& values);
    // Without the terminator the count is just the text's length, which gives a string that does
    // not end in a zero byte.
    TiffBuilder& ascii(uint16_t tag, const std::string& text, bool terminate = true);
    // Numerators and denominators alternate, so {300, 1} is one rational of eight bytes with count
    // 1.
    TiffBuilder& rationals(uint16_t tag, const std::vector<uint32_t>& pairs);
    // An entry exactly as given: type, count and the four value bytes taken
    // as one number in the file's order.
    TiffBuilder& raw(uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
    TiffBuilder& nextIfd(uint32_t offset) {
        m_next = offset;
        return *this;
    }

    std::vector<uint8_t> bytes() const;
    void write(const std::string& path) const;

    // Numbers in the file's order.
    std::vector<uint8_t> u16(const std::vector<uint16_t>& values) const;
    std::vector<uint8_t> u32(const std::vector<uint32_t>& values) const;

  private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        std::vector<uint8_t> values;  // in file order; out of line when above 4 bytes
        bool literal = false;         // `values` are the four value bytes as they stand
    };
    bool m_big;
    std::vector<uint8_t> m_blobs;
    std::vector<Entry> m_entries;
    // Zero ends the chain of directories.
    uint32_t m_next = 0;
};

inline std::vector<uint8_t> TiffBuilder::u16(const std::vector<uint16_t>& values) const {
    std::vector<uint8_t> out;
    for (uint16_t v : values) {
        const uint8_t hi = static_cast<uint8_t>(v >> 8), lo = static_cast<uint8_t>(v);
        // Both branches name the list type because a bare braced list cannot be an operand of the
        // conditional operator. 0x0102 becomes 01 02 in big-endian order and 02 01 in
        // little-endian.
        out.insert(out.end(), m_big ? std::initializer_list<uint8_t>{hi, lo}
                                    : std::initializer_list<uint8_t>{lo, hi});
    }
    return out;
}

inline std::vector<uint8_t> TiffBuilder::u32(const std::vector<uint32_t>& values) const {
    std::vector<uint8_t> out;
    for (uint32_t v : values) {
        for (int i = 0; i < 4; ++i) {
            // The shifts run 24, 16, 8, 0 for big-endian and 0, 8, 16, 24 for little-endian.
            const int shift = m_big ? 24 - 8 * i : 8 * i;
            out.push_back(static_cast<uint8_t>(v >> shift));
        }
    }
    return out;
}

inline uint32_t TiffBuilder::blob(const std::vector<uint8_t>& bytes) {
    // The first blob starts at 8; after one of 5 bytes the next starts at 13, as blobs are not
    // padded.
    const uint32_t offset = static_cast<uint32_t>(8 + m_blobs.size());
    m_blobs.insert(m_blobs.end(), bytes.begin(), bytes.end());
    return offset;
}

inline TiffBuilder& TiffBuilder::shorts(uint16_t tag, const std::vector<uint16_t>& values) {
    m_entries.push_back({tag, 3, static_cast<uint32_t>(values.size()), u16(values)});
    return *this;
}

inline TiffBuilder& TiffBuilder::longs(uint16_t tag, const std::vector<uint32_t>& values) {
    m_entries.push_back({tag, 4, static_cast<uint32_t>(values.size()), u32(values)});
    return *this;
}

inline TiffBuilder& TiffBuilder::ascii(uint16_t tag, const std::string& text, bool terminate) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (terminate) bytes.push_back(0);
    m_entries.push_back({tag, 2, static_cast<uint32_t>(bytes.size()), bytes});
    return *this;
}

inline TiffBuilder& TiffBuilder::rationals(uint16_t tag, const std::vector<uint32_t>& pairs) {
    m_entries.push_back({tag, 5, static_cast<uint32_t>(pairs.size() / 2), u32(pairs)});
    // A rational never sits inline, however small.
    m_entries.back().literal = false;
    return *this;
}

inline TiffBuilder& TiffBuilder::raw(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    // The literal flag keeps the number in the entry whatever type and count claim. For a
    // big-endian file a single short 7 must be passed as 0x00070000, since inline values start at
    // the field's first byte.
    m_entries.push_back({tag, type, count, u32({value}), true});
    return *this;
}

inline std::vector<uint8_t> TiffBuilder::bytes() const {
    std::vector<uint8_t> out =
        m_big ? std::vector<uint8_t>{'M', 'M'} : std::vector<uint8_t>{'I', 'I'};
    const std::vector<uint8_t> magic = u16({42});
    out.insert(out.end(), magic.begin(), magic.end());
    // Layout: header, blobs, out-of-line values, the directory.
    std::vector<uint8_t> values;
    std::vector<uint32_t> valueOffsets;
    const uint32_t valuesStart = static_cast<uint32_t>(8 + m_blobs.size());
    for (const Entry& e : m_entries) {
        // Any non-empty rational exceeds four bytes anyway; the type test matters for an empty
        // list, which still gets an offset.
        const bool outOfLine = !e.literal && (e.values.size() > 4 || e.type == 5);
        // Zero can mark an inline value because real offsets start at 8 or later.
        valueOffsets.push_back(outOfLine ? static_cast<uint32_t>(valuesStart + values.size()) : 0);
        if (outOfLine) {
            values.insert(values.end(), e.values.begin(), e.values.end());
            // A 5-byte string takes 6 bytes here, while its entry's count stays 5.
            if (values.size() % 2) values.push_back(0);
        }
    }
    // The header holds this offset, so the values are gathered before anything after the magic
    // number is written. With no blobs and one 5-byte string it is 8 + 6 = 14.
    const uint32_t ifd = static_cast<uint32_t>(valuesStart + values.size());
    const std::vector<uint8_t> ifdOffset = u32({ifd});
    out.insert(out.end(), ifdOffset.begin(), ifdOffset.end());
    out.insert(out.end(), m_blobs.begin(), m_blobs.end());
    out.insert(out.end(), values.begin(), values.end());
    const std::vector<uint8_t> count = u16({static_cast<uint16_t>(m_entries.size())});
    out.insert(out.end(), count.begin(), count.end());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        std::vector<uint8_t> head = u16({e.tag, e.type});
        const std::vector<uint8_t> n = u32({e.count});
        head.insert(head.end(), n.begin(), n.end());
        std::vector<uint8_t> field = valueOffsets[i] != 0 ? u32({valueOffsets[i]}) : e.values;
        // Short values are filled up with zeros at the end in both byte orders: a single short 3
        // gives 03 00 00 00 or 00 03 00 00.
        field.resize(4, 0);
        head.insert(head.end(), field.begin(), field.end());
        out.insert(out.end(), head.begin(), head.end());
    }
    const std::vector<uint8_t> next = u32({m_next});
    out.insert(out.end(), next.begin(), next.end());
    return out;
}

inline void TiffBuilder::write(const std::string& path) const {
    const std::vector<uint8_t> content = bytes();
    // Binary mode keeps bytes equal to a newline from being translated on Windows. The temporary
    // stream closes at the end of the statement, so the file can be read once this returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), content.size());
}

}  // namespace tifftest
