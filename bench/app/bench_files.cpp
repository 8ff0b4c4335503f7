/*
 * Makes a scratch folder on the first request for it, and writes, reads and builds benchmark
 * files. BenchPath goes through BenchFolder, whose static RunFolder picks and creates the
 * directory once and deletes it at exit. RgbTiff ties the pieces together: it builds the TIFF
 * bytes in memory, writes them under BenchPath and remembers the path by size.
 */
#include "bench_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

namespace vandrel::bench {

// The folder of this run, removed with everything in it when the program ends.
class RunFolder {
  public:
    RunFolder() : m_path(Make()) {}
    ~RunFolder() {
        std::error_code ignored;
        // Without m_made the path is the shared base folder itself, which must not be deleted. The
        // error_code overload reports failure without throwing out of the destructor.
        if (m_made) std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

  private:
    std::string Make() {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        std::string base =
            tmp && *tmp ? tmp : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        std::string name = base + "/bench-app-XXXXXX";
        // mkdtemp replaces the six X's inside name itself, so name is the real path afterwards.
        m_made = mkdtemp(name.data()) != nullptr;
        return m_made ? name : base;
    }
    // Must stay declared before m_path: members initialise in this order, and Make() sets the flag
    // while m_path is being built. The other way round, this initialiser would put it back to
    // false and the folder would stay behind.
    bool m_made = false;
    std::string m_path;
};

const std::string& BenchFolder() {
    static const RunFolder folder;
    return folder.path();
}

std::string BenchPath(const std::string& name) {
    return BenchFolder() + "/" + name;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also flushes, so
    // a late write error shows here.
    return std::fclose(file) == 0 && ok;
}

size_t ReadWholeFile(const std::string& path, std::vector<uint8_t>& buffer) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size <= 0) {
        std::fclose(file);
        return 0;
    }
    // The buffer never shrinks: after a 100-byte file, a 40-byte one leaves size() at 100, so
    // callers must go by the returned count.
    if (buffer.size() < static_cast<size_t>(size)) buffer.resize(static_cast<size_t>(size));
    const size_t got = std::fread(buffer.data(), 1, static_cast<size_t>(size), file);
    std::fclose(file);
    return got;
}

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> BuildRgbTiff(int width, int height) {
    const uint32_t row = static_cast<uint32_t>(width) * 3;
    std::vector<uint8_t> out{'I', 'I', 42, 0, 0, 0, 0, 0};
    out.reserve(8 + size_t(row) * height + size_t(height) * 8 + 256);
    for (int y = 0; y < height; ++y)
        for (uint32_t i = 0; i < row; ++i) out.push_back(static_cast<uint8_t>(i * 7 + y * 13));
    const uint32_t offsets = static_cast<uint32_t>(out.size());
    // One offset per row, counted from the file start: with width 2 a row is 6 bytes and the
    // strips begin at 8, 14, 20.
    for (int y = 0; y < height; ++y) put32(out, 8 + row * static_cast<uint32_t>(y));
    const uint32_t counts = static_cast<uint32_t>(out.size());
    for (int y = 0; y < height; ++y) put32(out, row);
    const uint32_t bits = static_cast<uint32_t>(out.size());
    put16(out, 8), put16(out, 8), put16(out, 8);
    // The directory must start on an even offset. A 3 x 3 image reaches 65 bytes here and is
    // padded to 66.
    if (out.size() % 2) out.push_back(0);
    const uint32_t ifd = static_cast<uint32_t>(out.size());
    // Fills in the directory offset that the header left as zeros, low byte first.
    out[4] = static_cast<uint8_t>(ifd), out[5] = static_cast<uint8_t>(ifd >> 8);
    out[6] = static_cast<uint8_t>(ifd >> 16), out[7] = static_cast<uint8_t>(ifd >> 24);
    const struct {
        uint16_t tag, type;
        uint32_t count, value;
    } entries[] = {
        {256, 4, 1, uint32_t(width)},
        {257, 4, 1, uint32_t(height)},
        {258, 3, 3, bits},
        {259, 3, 1, 1},
        {262, 3, 1, 2},
        {273, 4, uint32_t(height), offsets},
        {277, 3, 1, 3},
        {278, 4, 1, 1},
        {279, 4, uint32_t(height), counts},
        {284, 3, 1, 1},
    };
    put16(out, static_cast<uint16_t>(std::size(entries)));
    for (const auto& e : entries) {
        put16(out, e.tag), put16(out, e.type), put32(out, e.count), put32(out, e.value);
    }
    put32(out, 0);
    return out;
}

}  // namespace

const std::string& RgbTiff(int width, int height) {
    static std::map<std::pair<int, int>, std::string> made;
    auto it = made.find({width, height});
    if (it != made.end()) return it->second;
    const std::string path =
        BenchPath("rgb_" + std::to_string(width) + "x" + std::to_string(height) + ".tif");
    WriteWholeFile(path, BuildRgbTiff(width, height));
    return made.emplace(std::make_pair(width, height), path).first->second;
}

}  // namespace vandrel::bench
