// The public header: what C and C++ hosts see of the records, the export
// declarations as a whole and the consistency of its constant tables.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "header_text.h"
#include "layout_probes.h"
#include "vandrelcam.h"

namespace vandrel {
namespace {

// The stringised type or member name becomes the probe's label, and the trailing comma lets the
// list macro place its entries side by side. The C units define the same two macros, so matching
// entries carry matching text.
#define PROBE_SIZE(type) {#type, sizeof(type)},
#define PROBE_FIELD(type, field) {#type "." #field, offsetof(type, field)},
const VandrelLayoutProbe kCppProbes[] = {VANDREL_LAYOUT_PROBES(PROBE_SIZE, PROBE_FIELD)};

// Both C units build their table from the same probe list as kCppProbes, so entry i stands for the
// same type or member in each and the tables can be compared by index.
TEST(PublicHeader, CHostsSeeTheSameRecordLayoutAsCpp) {
    struct View {
        const char* name;
        size_t (*probes)(const VandrelLayoutProbe**);
    } views[] = {{"C99", vandrel_c99_layout}, {"C11", vandrel_c11_layout}};
    for (const View& view : views) {
        const VandrelLayoutProbe* c = nullptr;
        const size_t count = view.probes(&c);
        // This has to end the test on a mismatch: count bounds the loop that indexes kCppProbes,
        // and a longer C table would lead it past the end.
        ASSERT_EQ(count, std::size(kCppProbes)) << view.name;
        for (size_t i = 0; i < count; ++i) {
            EXPECT_STREQ(c[i].what, kCppProbes[i].what);
            EXPECT_EQ(c[i].value, kCppProbes[i].value) << view.name << " " << c[i].what;
        }
    }
}

// The pulls hand out the first 24 or 40 bytes of the 64-byte record.
TEST(PublicHeader, ShortFrameInformationFormsArePrefixesOfTheFullRecord) {
    OrvixcamFrameInfo full;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&full);
    // As 7 is odd, i * 7 + 1 repeats no byte value within 256 positions: byte 0 is 1, byte 1 is 8,
    // byte 63 is 442 - 256 = 186. A member read from a shifted offset therefore shows a different
    // value.
    for (size_t i = 0; i < sizeof full; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);

    OrvixcamFrameInfoV2 v2;
    std::memcpy(&v2, &full, sizeof v2);
    EXPECT_EQ(v2.width, full.width);
    EXPECT_EQ(v2.height, full.height);
    EXPECT_EQ(v2.flag, full.flag);
    EXPECT_EQ(v2.seq, full.seq);
    EXPECT_EQ(v2.timestamp, full.timestamp);

    OrvixcamFrameInfoV3 v3;
    std::memcpy(&v3, &full, sizeof v3);
    EXPECT_EQ(v3.timestamp, full.timestamp);
    EXPECT_EQ(v3.shutterseq, full.shutterseq);
    EXPECT_EQ(v3.expotime, full.expotime);
    EXPECT_EQ(v3.expogain, full.expogain);
    EXPECT_EQ(v3.blacklevel, full.blacklevel);
    // Equality also rules out tail padding in V3: the full record's next member starts exactly
    // where the shorter record stops.
    EXPECT_EQ(offsetof(OrvixcamFrameInfo, brightness), sizeof v3)
        << "V3 ends before the camera values";
    EXPECT_EQ(offsetof(OrvixcamFrameInfo, shutterseq), sizeof v2);
}

// The legacy enumeration copies name and identifier record by record.
TEST(PublicHeader, LegacyRecordsShareTheLayoutOfTheirCurrentForms) {
    EXPECT_EQ(offsetof(OrvixcamDeviceLegacy, id), offsetof(OrvixcamDeviceV2, id));
    EXPECT_EQ(offsetof(OrvixcamDeviceLegacy, model), offsetof(OrvixcamDeviceV2, model));
    EXPECT_EQ(sizeof(OrvixcamDeviceLegacy), sizeof(OrvixcamDeviceV2));
    EXPECT_EQ(sizeof(OrvixcamModelLegacy::res), sizeof(OrvixcamModelInfo::res));
}

// 236 exports of every build and the 11 of the Windows section (the guide
// port's two handle forms are named Handle*).
TEST(PublicHeader, DeclaresEachExportOnce) {
    const std::vector<std::string> names = test::AllDeclaredExports();
    // The set drops repeated names, so a size below the vector's reveals a double declaration even
    // if the total happens to be right.
    const std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(names.size(), 236u + 11u);
    EXPECT_EQ(unique.size(), names.size()) << "an export declared twice";
    for (const std::string& name : names)
        EXPECT_TRUE(name.rfind("Vandrelcam_", 0) == 0 || name.rfind("Dll", 0) == 0 ||
                    name.rfind("Handle", 0) == 0)
            << name;
}

// Runs nm on the built library and keeps the third column, the symbol name, of each defined
// dynamic symbol. If the pipe cannot be opened the result is an empty set, which the caller must
// treat as a failure.
std::set<std::string> LibrarySymbols() {
    const std::string command = std::string("nm -D --defined-only ") + VANDRELCAM_SO_PATH;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::set<std::string> symbols;
    char line[512];
    char name[400];
    // Suppressed %*s fields do not count towards sscanf's result, so 1 means that a third column
    // was present. The width 399 leaves room for the terminator in name.
    while (pipe && fgets(line, sizeof line, pipe.get()))
        if (sscanf(line, "%*s %*s %399s", name) == 1) symbols.insert(name);
    return symbols;
}

TEST(PublicHeader, EveryExportOfTheLibraryIsDeclared) {
    const std::vector<std::string> names = test::DeclaredExports();
    const std::set<std::string> declared(names.begin(), names.end());
    const std::set<std::string> exported = LibrarySymbols();
    // Without this check a failed nm run would pass, because the loop below would have nothing to
    // compare.
    ASSERT_FALSE(exported.empty());
    for (const std::string& symbol : exported) EXPECT_EQ(declared.count(symbol), 1u) << symbol;
}

TEST(PublicHeader, ConstantTablesHaveNoDuplicateValues) {
    for (const char* prefix : {"VANDRELCAM_OPTION_", "VANDRELCAM_EVENT_",
                               "VANDRELCAM_IOCONTROLTYPE_", "VANDRELCAM_PIXELFORMAT_", "MF_"}) {
        // A fresh map for each prefix: values must differ within one table, but two tables may use
        // the same number.
        std::map<uint64_t, std::string> seen;
        const auto numbers = test::DefinedNumbers(prefix);
        // Guards against a prefix that matches nothing, for which the duplicate check would pass
        // without testing a value.
        EXPECT_GT(numbers.size(), 10u) << prefix;
        for (const auto& [name, value] : numbers)
            EXPECT_TRUE(seen.emplace(value, name).second)
                << prefix << name << " repeats " << prefix << seen[value];
    }
}

TEST(PublicHeader, OptionIdsAreSingleIdsOrFamilies) {
    const std::set<uint64_t> familyBytes = {0x01, 0x02, 0x04, 0x10};
    for (const auto& [name, id] : test::DefinedNumbers("VANDRELCAM_OPTION_")) {
        if (name == "BLACKLEVEL_PRIVATE") {
            EXPECT_EQ(id & 0xFFFFFF, static_cast<uint64_t>(VANDRELCAM_OPTION_BLACKLEVEL));
        } else if (id >= 0x01000000) {
            // The part above the low 24 bits names the family, for example 0x02000000 >> 24 =
            // 0x02. The low bits must be zero so that a host can OR an index into them, as the C
            // unit does with VANDRELCAM_OPTION_MOTOR_POS | 3u.
            EXPECT_EQ(familyBytes.count(id >> 24), 1u) << name;
            EXPECT_EQ(id & 0xFFFFFF, 0u) << name << ": a family id leaves the index bits free";
        } else {
            EXPECT_TRUE(id <= 0x69 || id == 0x1001 || id == 0x1002) << name;
        }
    }
}

TEST(PublicHeader, IoControlReadTypesAreOddAndWriteTypesEven) {
    for (const auto& [name, type] : test::DefinedNumbers("VANDRELCAM_IOCONTROLTYPE_")) {
        const bool read = name.rfind("GET_", 0) == 0;
        ASSERT_TRUE(read || name.rfind("SET_", 0) == 0) << name;
        if (type == VANDRELCAM_IOCONTROLTYPE_GET_INPUTSTATE) continue;  // the one even read
        // Compares two truth values, so an odd SET_ type fails just as an even GET_ type does.
        EXPECT_EQ(type % 2 == 1, read) << name;
    }
}

TEST(PublicHeader, ModelFlagsAreSingleBitsAndTheGateMasksAgree) {
    for (const auto& [name, flag] : test::DefinedNumbers("MF_")) {
        if (name == "NETWORK") continue;  // a 4-bit field
        EXPECT_EQ(std::bitset<64>(flag).count(), 1u) << "MF_" << name;
    }
    // Masks the option and open Parts test by value.
    EXPECT_EQ(MF_ACCESSORY, 0x6100000000000ULL);
    // 0x1E is binary 11110 and sits above 44 zero bits, so the field covers bits 45 to 48;
    // shifting it down by 45 gives 0xF.
    EXPECT_EQ(MF_NETWORK, 0x1E00000000000ULL);
    EXPECT_EQ(MF_NETWORK >> 45, 0xFULL);
    EXPECT_EQ(MF_SENSOR2 | MF_HW_ROI | MF_MONO, 0x1CULL);
    EXPECT_EQ(MF_TRIGGER_SOFT | MF_TRIGGER_EXT, 0x180000ULL);
}

TEST(PublicHeader, PixelFormatsAreTheIndicesZeroToCount) {
    const auto formats = test::DefinedNumbers("VANDRELCAM_PIXELFORMAT_");
    std::set<uint64_t> indices;
    for (const auto& [name, index] : formats)
        if (name != "COUNT") indices.insert(index);
    // Distinct integers with the right count, a minimum of 0 and a maximum of count - 1 leave no
    // gap: four values from 0 to 3 can only be 0, 1, 2, 3. The assertion comes first because begin
    // and rbegin must not be dereferenced on an empty set.
    ASSERT_EQ(indices.size(), static_cast<size_t>(VANDRELCAM_PIXELFORMAT_COUNT));
    EXPECT_EQ(*indices.begin(), 0u);
    EXPECT_EQ(*indices.rbegin(), VANDRELCAM_PIXELFORMAT_COUNT - 1u);
}

TEST(PublicHeader, FourCCsHoldTheFirstLetterInTheLowestByte) {
    // G is 0x47, B is 0x42 and R is 0x52. Read from the lowest byte upwards, 0x47524247 gives 47
    // 42 52 47, which is G, B, R, G.
    EXPECT_EQ(VANDRELCAM_FOURCC_GBRG, 0x47524247u);
    EXPECT_EQ(VANDRELCAM_FOURCC_RGGB, 0x42474752u);
    EXPECT_EQ(VANDRELCAM_FOURCC_BGGR, 0x52474742u);
    EXPECT_EQ(VANDRELCAM_FOURCC_GRBG, 0x47425247u);
    EXPECT_EQ(VANDRELCAM_FOURCC_YYYY, 0x59595959u);
}

TEST(PublicHeader, CorrectionCaptureCountsFillTheLowByte) {
    // The count 16 is 0x10 in the low byte. The 0xFF in the top byte sets the sign bit, which
    // makes the value negative as an int.
    EXPECT_EQ(VANDRELCAM_CORRECTION_AVERAGE(16), static_cast<int>(0xFF000010u));
    EXPECT_EQ(VANDRELCAM_CORRECTION_AVERAGE(255), static_cast<int>(0xFF0000FFu));
    EXPECT_LT(VANDRELCAM_CORRECTION_AVERAGE(1), 0) << "a status value, not a frame count";
}

}  // namespace
}  // namespace vandrel
