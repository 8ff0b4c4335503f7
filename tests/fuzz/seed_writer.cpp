// Writes the seed corpora of the fuzz targets from the library's own writers
// and the test writers of its formats:  fuzz_seed_writer <tests/fuzz folder>
// The seeds are committed; run it again only when a format changes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/defect_area_builder.h"
#include "control/field_file.h"
#include "net/net_protocol.h"
#include "settings/implcfg.h"
#include "settings/settings_memory.h"
#include "settings/stored_presets.h"
#include "sim/net/description_codec.h"
#include "support/update_files.h"
#include "tests/net/ring_block_builder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds sample inputs for the fuzz targets and writes each one to the target's corpus folder
// under this root. Each of the functions ending in Seeds makes valid or near-valid data with the
// library's writers or the test builders and hands the bytes to Seed. Formats that can only be
// written to a file go through a temporary file that is read back and removed. Where a target
// takes its options from a leading byte, that byte is put in front by hand and must follow the
// target's own decoding.
fs::path g_root;

// Makes the folder when it is missing and replaces a file of the same name, so a second run
// refreshes the seeds instead of adding to them.
void Seed(const char* target, const std::string& name, const Bytes& bytes) {
    const fs::path dir = g_root / target / "corpus";
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}
void SeedText(const char* target, const std::string& name, const std::string& text) {
    Seed(target, name, Bytes(text.begin(), text.end()));
}
Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Settings memory kept in a vector that grows with the writes, so that the image a dump leaves can
// be saved as a seed.
class RecordingMemory : public vandrel::SettingsMemory {
  public:
    int32_t ReadMemory(uint32_t address, void* buffer, uint32_t length) override {
        // Bytes beyond the written part read as 0xFF, as in erased memory, so a read succeeds in
        // full at any address.
        for (uint32_t i = 0; i < length; ++i)
            static_cast<uint8_t*>(buffer)[i] =
                address + i < bytes.size() ? bytes[address + i] : 0xFF;
        return static_cast<int32_t>(length);
    }
    int32_t WriteMemory(uint32_t address, const void* data, uint32_t length) override {
        // A write past the end fills the gap with 0xFF: 4 bytes written at address 16 of an empty
        // memory leave 20 bytes, the first 16 of them 0xFF.
        if (bytes.size() < address + length) bytes.resize(address + length, 0xFF);
        std::copy_n(static_cast<const uint8_t*>(data), length, bytes.begin() + address);
        return 0;
    }
    // Reports 128 KiB, while the vector ends at the highest byte written, which keeps the seeds
    // small.
    uint32_t MemorySize() const override { return 0x20000; }
    Bytes bytes;
};

// Varies both the numbers and the text length with n: for 3 the values are 3000 and 103, and the
// text has 24 letters.
void FillTree(vandrel::Implcfg& cfg, int n) {
    cfg.putInt<int32_t>("expotime", 1000 * n);
    cfg.putInt<int32_t>("again", 100 + n);
    cfg.putText("pgt", std::string(static_cast<size_t>(n) * 8, 'a'));
}

void SettingsSeeds() {
    for (int n = 1; n <= 3; ++n) {
        RecordingMemory memory;
        vandrel::Implcfg cfg("Model06", "eeprom=0");
        FillTree(cfg, n);
        cfg.dump(&memory);
        Seed("settings_image", "image" + std::to_string(n), memory.bytes);
    }
    for (const char* kind : {"ini", "json"}) {
        const std::string path = (fs::temp_directory_path() / "vandrel-seed.").string() + kind;
        const std::string params = std::string(kind) + "=" + path;
        {
            // The inner scope destroys cfg before the file is read and removed, so its destructor
            // cannot touch the path afterwards.
            vandrel::Implcfg cfg("Model06", params.c_str());
            FillTree(cfg, 2);
            cfg.writeFile(path.c_str());
        }
        Bytes bytes = FileBytes(path);
        // The target tests bit 0 of this byte, 1 for JSON and 0 for INI, and takes only the bytes
        // after it as the file.
        bytes.insert(bytes.begin(), kind[0] == 'j' ? 1 : 0);  // the target's format byte
        Seed("settings_file", kind, bytes);
        fs::remove(path);
    }
}

void PresetSeeds() {
    // The target tries each blob under both model keys, so one blob is packed for each.
    for (bool rgb : {false, true}) {
        char key[vandrel::kModelKeyBytes];
        vandrel::BuildModelKey("Model06", rgb, key);
        std::vector<vandrel::PresetRecord> records(rgb ? 3 : 1);
        // The bytes run on from r * 7, wrapping at 256, so record 1 starts at 7 and record 2 at
        // 14, and records that changed places would not compare equal.
        for (size_t r = 0; r < records.size(); ++r)
            for (size_t i = 0; i < vandrel::kPresetRecordBytes; ++i)
                records[r].bytes[i] = static_cast<uint8_t>(r * 7 + i);
        Seed("presets", rgb ? "rgb" : "temptint", vandrel::PackPresets(records, key));
    }
}

void FieldSeeds() {
    for (vandrel::FieldKind kind : vandrel::kFieldKinds) {
        const std::string path = (fs::temp_directory_path() / "vandrel-seed.field").string();
        vandrel::FieldFileHeader header;
        std::copy_n(vandrel::FieldSignature(kind), vandrel::kFieldSignatureBytes, header.signature);
        header.width = 8;
        header.height = 4;
        header.bitDepth = kind == vandrel::FieldKind::kFlat ? 8 : 12;
        // An 8 by 4 frame has 32 samples, and above 8 bits each takes two bytes, which makes the
        // 64 bytes of a plane. The two fill values tell the planes apart.
        Bytes a(64, 0x40), b(64, 0x20);
        const vandrel::FieldFilePlane planes[] = {{a.data(), a.size()}, {b.data(), b.size()}};
        vandrel::WriteFieldFile(path.c_str(), header, planes, 2);
        Seed("field_file", "kind" + std::to_string(static_cast<int>(kind)), FileBytes(path));
        fs::remove(path);
    }
}

void DefectSeeds() {
    using vandrel::test::DefectArea;
    using vandrel::test::DefectTableBytes;
    const Bytes one = DefectArea(DefectTableBytes({{{10, 3}, {11, 3}, {40, 9}}}),
                                 vandrel::test::ProductionRecord());
    // The target takes 1 + (byte & 7) as the list count and bit 3 as the record check, so 0x08
    // means one list with the check on. The area above carries a production record for it.
    Bytes seed{0x08};  // one list, the record checked
    seed.insert(seed.end(), one.begin(), one.end());
    Seed("defect_table", "one_list", seed);
    const Bytes three = DefectArea(DefectTableBytes({{{1, 1}}, {{2, 2}, {5, 2}}, {{7, 300}}}));
    // 1 + 2 gives three lists, and bit 3 is clear because this area is built without a production
    // record.
    seed = {0x02};  // three lists
    seed.insert(seed.end(), three.begin(), three.end());
    Seed("defect_table", "three_lists", seed);
}

void UpdateSeeds() {
    using namespace vandrel::test;
    const FpgaImageFile fpga = BuildFpgaImage();
    Seed("update_file", "fpga_image", fpga.bytes);
    // Puts 16 zero bytes in front of the body made from the header text and the images.
    auto file = [](const std::string& header, const Bytes& images) {
        Bytes bytes(16, 0);
        const Bytes body = MakeUpdateBody(header, images);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    };
    // The last number of an image line is the size of the image bytes passed with it, 64 here, so
    // the two must be changed together.
    Seed("update_file", "firmware",
         file("MODEL: Model06\nFIRMWARE: 1.2.3 0 64\n", PatternBytes(64, 1)));
    Seed("update_file", "fpga",
         file("MODEL: Model06, Model09\nHARDWARE: 1.0 2.5\nFPGA: 1.0 0 " +
                  std::to_string(fpga.bytes.size()) + "\n",
              fpga.bytes));
    Seed("update_file", "gige",
         file("MODEL: Model06\nGIGE: 1\nIIC: 0\nFIRMWARE: 2.0.0 0 32\n", PatternBytes(32, 2)));
}

// Four leading bytes, then each word with its low byte first: 0x1001 becomes 01 10 00 00. Four
// words make a datagram of 20 bytes.
Bytes Datagram(uint8_t type, std::initializer_list<uint32_t> words) {
    Bytes d{vandrel::netproto::kMagic0, vandrel::netproto::kMagic1, 1, type};
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return d;
}

void NetSeeds() {
    namespace np = vandrel::netproto;
    Seed("net_command", "result", Datagram(np::kResult, {1, 0x1001, 0, 5}));
    Seed("net_command", "notify", Datagram(np::kNotify, {2, 0x1002, 77, 0}));
    Seed("net_command", "event", Datagram(np::kEvent, {3, 0x81, 1, 0}));
    Seed("net_command", "open", Datagram(np::kOpen, {0, 0}));
    Seed("net_description", "minimal", netsim::EncodeBody(netsim::MinimalDescription()));
    Seed("net_description", "mono", netsim::EncodeBody(netsim::BrokenDescription(15)));
    Seed("net_stream", "zeros", Bytes(64, 0));
    Bytes ramp(512);
    // 37 is odd, so each run of 256 bytes holds every byte value once, in scattered order.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 37);
    Seed("net_stream", "ramp", ramp);
    // A whole IPv4 packet of a stream data packet: its header sum is right,
    // which mutation alone would seldom find.
    Bytes data(16 + 64, 0x5A);
    // Bytes 0, 1 and 4 to 15 are set here and below; bytes 2 and 3 keep the 0x5A fill, like the 64
    // bytes of payload.
    data[0] = 'X', data[1] = 'W';
    np::PutU32(&data[4], 7);
    np::PutU32(&data[8], 0);
    np::PutU32(&data[12], 1);
    // The flow holds addresses and ports in network byte order, hence the conversions.
    const vandrel::UdpFlow flow{htonl(0x0A4E0002), htonl(0x0A4E0001), htons(42001), htons(50000)};
    Seed("net_stream", "ipv4_data", nettest::UdpPacket(flow, data.data(), data.size()));
}

void IdSeeds() {
    // Covers a bare identifier, both leading markers, parameter lists and the network form. The
    // file names come from std::hash, whose values belong to the standard library in use, so the
    // same text can get another name elsewhere.
    for (const char* id : {"zx-1-20-1351-4097", "@zx-1-20-1351-4097;wb=rgb",
                           "$zx-1-20-1351-4097;ae=false;cpulatency=-1",
                           "zx-1-20-1351-4097;eeprom=256;zerocopy=0;god=1;disableaf=1",
                           "zx-1-20-1351-4097;ini=/nonexistent;json", "tcp-127.0.0.2-MAC"})
        SeedText("open_id", "id" + std::to_string(std::hash<std::string>{}(id) % 100000), id);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <tests/fuzz folder>\n", argv[0]);
        return 2;
    }
    // Has to be set before the first writer runs, because Seed builds its paths from it.
    g_root = argv[1];
    IdSeeds();
    SettingsSeeds();
    PresetSeeds();
    FieldSeeds();
    DefectSeeds();
    UpdateSeeds();
    NetSeeds();
    return 0;
}
