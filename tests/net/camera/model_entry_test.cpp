// The model-table row a discovered network camera receives: built from its
// description with the fallbacks for absent parameters, shared by every
// camera of one model name, and completed by the bit-depth rule.
#include <gtest/gtest.h>

#include "api/models/model_table.h"
#include "net/net_model_record.h"
#include "pipeline/pixel_formats.h"
#include "sim/net/description_codec.h"

namespace nettest {
namespace {

// Finds the internal table entry behind a public model pointer. ASSERT macros cannot be used in a
// function that returns a value, so an unknown pointer is recorded as a failure and an empty entry
// is returned, which lets the caller's remaining checks run without a null reference.
const vandrel::ModelEntry& EntryOf(const OrvixcamModelInfo* info) {
    const vandrel::ModelEntry* entry = vandrel::Models().EntryOf(info);
    EXPECT_NE(entry, nullptr);
    // Static because the function returns a reference, which must outlive the call.
    static const vandrel::ModelEntry none{};
    return entry ? *entry : none;
}

// Sets feature flags but leaves out the parameters that go with them, so each value checked here
// must come from a fallback and not from the description.
TEST(NetworkModelEntry, AbsentParametersTakeTheirFallbacks) {
    vandrel::GDesc d = netsim::MinimalDescription("EntryFallbacks");
    d.flags |= MF_TEC | MF_BINSKIP;
    // Assigning replaces the whole list, so the gain and speed parameters of the minimal
    // description go as well.
    d.paras = {{11, 10, 1000000, 20000}};  // no gain, cooler, bin/skip or HDR parameter
    const OrvixcamModelInfo* info = vandrel::NetModelRecord(d);
    ASSERT_NE(info, nullptr);
    const vandrel::ModelEntry& e = EntryOf(info);
    EXPECT_EQ(e.gainMin, 100);
    EXPECT_EQ(e.gainMax, 100);
    EXPECT_EQ(e.gainDefault, 100);
    EXPECT_EQ(e.defaults.deftectarget, 100u);
    EXPECT_EQ(e.defaults.deftec, 1);
    EXPECT_EQ(e.defaults.defskip, 1);
    EXPECT_EQ(e.defaults.defHdrK, 1);
    EXPECT_EQ(e.defaults.defHdrB, 0);
    EXPECT_EQ(e.defaults.defHdrThreshold, 0);
    EXPECT_EQ(info->maxspeed, 0u) << "no speed parameter";
    EXPECT_EQ(e.factory, nullptr) << "opened only as a network camera";
}

// The counterpart of the fallback test: the added parameters carry values that differ from the
// fallbacks, so a row that ignored them would be noticed.
TEST(NetworkModelEntry, DescribedValuesFillTheRow) {
    vandrel::GDesc d = netsim::MinimalDescription("EntryDescribed");
    d.oem = "Shown Name";
    d.flags |= MF_TEC;
    d.paras.push_back({0x101E, -400, 300, -150});
    // The default of 0 differs from the fallback of 1 that `deftec` takes when this parameter is
    // absent.
    d.paras.push_back({0x101D, 0, 1, 0});
    d.paras.push_back({0x101C, 0, 5, 2});
    const OrvixcamModelInfo* info = vandrel::NetModelRecord(d);
    ASSERT_NE(info, nullptr);
    const vandrel::ModelEntry& e = EntryOf(info);
    EXPECT_STREQ(info->name, "Shown Name") << "the OEM text names the row";
    EXPECT_EQ(info->preview, 2u);
    EXPECT_EQ(info->res[1].width, 320u);
    EXPECT_EQ(info->maxspeed, 4u);
    EXPECT_EQ(info->maxfanspeed, 5u);
    EXPECT_EQ(e.gainMin, 100);
    EXPECT_EQ(e.gainMax, 500);
    EXPECT_EQ(e.defaults.defspeed, 2);
    // The row stores the target unsigned, so -150 is kept as 4294967146 and a reader has to cast
    // it back to a signed type.
    EXPECT_EQ(e.defaults.deftectarget, static_cast<uint32_t>(-150));
    EXPECT_EQ(e.defaults.deftec, 0);
    EXPECT_EQ(e.defaults.deffanspeed, 2);
    EXPECT_EQ(e.sensorWidth, 640u);
    EXPECT_EQ(e.sensorBitDepth, 16) << "the RAW16 flag";
}

TEST(NetworkModelEntry, OneRowPerModelName) {
    const vandrel::GDesc first = netsim::MinimalDescription("EntryShared");
    vandrel::GDesc second = first;
    // Only the model name decides which row is used; a different key does not lead to a second
    // row.
    second.key = "another";
    second.paras.push_back({12, 50, 60, 55});  // differs, but the row is reused unchanged
    const OrvixcamModelInfo* a = vandrel::NetModelRecord(first);
    const OrvixcamModelInfo* b = vandrel::NetModelRecord(second);
    ASSERT_NE(a, nullptr);
    // Compares addresses, not contents: both descriptions must yield the very same row.
    EXPECT_EQ(a, b);
    // The minimum is still the 100 of the first description, not the 50 of the second.
    EXPECT_EQ(EntryOf(a).gainMin, 100);
    const OrvixcamModelInfo* other =
        vandrel::NetModelRecord(netsim::MinimalDescription("EntrySharedOther"));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);
    // The pointer difference counts table slots. It is 1 only while no other new name is
    // registered between the two calls.
    EXPECT_EQ(vandrel::Models().EntryOf(other) - vandrel::Models().EntryOf(a), 1)
        << "a new name takes the next free slot";
}

// Each row has its own model name, since a repeated name would return the earlier row. The cases
// give 12 bits with the depth flag, 8 without it and 16 when the HDR format is listed, even though
// the 12-bit flag is set. The precise frame rate flag raises the top speed from 4 to 9.
TEST(NetworkModelEntry, BitDepthAndPreciseSpeed) {
    struct Row {
        const char* model;
        uint64_t flags;
        std::vector<uint8_t> formats;
        uint8_t depth;
        uint32_t maxspeed;
    } rows[] = {
        {"EntryDepth12", 0x1 | MF_DEPTH12, {}, 12, 4},
        {"EntryDepth8", 0x1, {}, 8, 4},
        {"EntryForced", 0x1 | MF_DEPTH12, {vandrel::kFormatHdr12hl}, 16, 4},
        {"EntryPrecise", 0x1 | MF_PRECISE_FRAMERATE, {}, 8, 9},
    };
    for (const Row& r : rows) {
        vandrel::GDesc d = netsim::MinimalDescription(r.model);
        // Assigned rather than added, because the minimal description's RAW16 flag would otherwise
        // force 16 bits in each case. The constant is bit 45, beyond 32 bits, so the truncation
        // checked below has something to cut off.
        d.flags = r.flags | 0x200000000000;
        d.fmtList = r.formats;
        const OrvixcamModelInfo* info = vandrel::NetModelRecord(d);
        ASSERT_NE(info, nullptr) << r.model;
        EXPECT_EQ(EntryOf(info).sensorBitDepth, r.depth) << r.model;
        EXPECT_EQ(info->maxspeed, r.maxspeed) << r.model;
        // The older structure keeps the low 32 bits, so bit 45 is set in `info->flag` and missing
        // here.
        EXPECT_EQ(EntryOf(info).legacy.flag, static_cast<uint32_t>(info->flag)) << r.model;
    }
}

}  // namespace
}  // namespace nettest
