// The model table: registration rules, lookups, the 38 registered rows and
// the two exports as the loaded library answers them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "api/models/lens_table.h"
#include "api/models/model_table.h"
#include "usb/model_ids.h"

namespace vandrel {
namespace {

constexpr ResolutionRow kTwoRes[] = {{640, 480, 30, 1, 1}, {320, 240, 60, 2, 1}};
constexpr ResolutionRow kOneRes[] = {{1280, 1024, 15, 1, 1}};

// The table stays in one heap object, so pointers to its rows remain valid for as long as the
// caller keeps the returned pointer.
std::unique_ptr<ModelTable> RegisteredTable() {
    auto table = std::make_unique<ModelTable>();
    RegisterModelRows(*table);
    return table;
}

// A USB 3 model and its USB 2 twin share one designation, so the name's "(USB2.0)" part tells them
// apart. The result points into the table and is null when the model has no such row.
const ModelEntry* FindRow(const ModelTable& table, const char* designation, bool twin) {
    for (size_t i = 0; i < table.Count(); ++i) {
        const ModelEntry& e = table.Slot(i);
        const bool isTwin = std::strstr(e.info.name, "(USB2.0)") != nullptr;
        if (std::strcmp(e.designation, designation) == 0 && isTwin == twin) return &e;
    }
    return nullptr;
}

uint64_t Bits(std::initializer_list<unsigned> bits) {
    uint64_t flags = 0;
    // The shift is done on a 64-bit one because the rows use bits above 31, such as 50.
    for (unsigned b : bits) flags |= uint64_t{1} << b;
    return flags;
}

TEST(ModelRegistration, UsbVariantAndStillCountRules) {
    auto table = std::make_unique<ModelTable>();
    // With the second argument true, MF_USB3 is exchanged for MF_USB3_ON_USB2; the next row passes
    // true without MF_USB3 and comes back unchanged.
    ModelEntry* usb3 = table->RegisterModel("A(USB2.0)", true, MF_SENSOR0 | MF_USB3, 2, 2, kTwoRes);
    ASSERT_TRUE(usb3);
    EXPECT_EQ(usb3->info.flag, MF_SENSOR0 | MF_USB3_ON_USB2);
    ModelEntry* usb2 = table->RegisterModel("B", true, MF_SENSOR0 | MF_BINSKIP, 2, 2, kTwoRes);
    EXPECT_EQ(usb2->info.flag, MF_SENSOR0 | MF_BINSKIP) << "a USB 2 model keeps its flags";
    // One still resolution is asked for here, yet the row ends up with 0 because it has a single
    // preview resolution.
    ModelEntry* single = table->RegisterModel("C", false, MF_SENSOR0, 1, 1, kOneRes);
    EXPECT_EQ(single->info.still, 0u) << "one preview resolution: no still resolutions";
    EXPECT_EQ(usb2->info.still, 2u);
    EXPECT_EQ(usb2->info.res[1].width, 320u);
    EXPECT_EQ(usb2->info.res[1].height, 240u);
    EXPECT_EQ(usb2->info.res[2].width, 0u) << "only the preview-count rows are copied";
    // This compares addresses: the row keeps a pointer to the caller's array, so that array must
    // outlive the table. The arrays in this test have static storage.
    EXPECT_EQ(usb2->resolutions, kTwoRes);

    EXPECT_EQ(table->Count(), 3u);
    // All() lists pointers to the info part of the rows in order of registration and ends with a
    // null, which callers use to find the end.
    const OrvixcamModelInfo* const* all = table->All();
    EXPECT_EQ(all[0], &usb3->info);
    EXPECT_EQ(all[1], &usb2->info);
    EXPECT_EQ(all[2], &single->info);
    EXPECT_EQ(all[3], nullptr);
}

TEST(ModelRegistration, ImpliedFlagsBitDepthAndLegacyRecord) {
    auto table = std::make_unique<ModelTable>();
    ModelEntry* e = table->RegisterModel(
        "HDR", false, MF_SENSOR0 | MF_HDR | MF_DDR | MF_DEPTH12 | MF_RAW8_DEFAULT, 2, 2, kTwoRes);
    // Registration adds MF_DDR_ALIAS and MF_CG, which the caller did not pass.
    const uint64_t expected =
        MF_SENSOR0 | MF_HDR | MF_DDR | MF_DEPTH12 | MF_RAW8_DEFAULT | MF_DDR_ALIAS | MF_CG;
    EXPECT_EQ(e->info.flag, expected);
    // The legacy record has a 32-bit flag field, so flags from bit 32 up are lost there. It is
    // filled after the implied flags are added; filled earlier it would miss them.
    EXPECT_EQ(e->legacy.flag, static_cast<uint32_t>(expected)) << "low 32 bits after the additions";
    EXPECT_STREQ(e->legacy.name, "HDR");
    EXPECT_EQ(e->legacy.preview, 2u);
    EXPECT_EQ(e->legacy.res[1].width, 320u);
    EXPECT_EQ(e->sensorBitDepth, 12);
    EXPECT_EQ(e->defaults.defpixelformat, 0);

    // MF_SENSOR_ALT is not passed in, so its presence shows that registration derives it from the
    // other flags.
    ModelEntry* alt = table->RegisterModel("ALT", false, MF_SENSOR2 | MF_GMCY8, 2, 2, kTwoRes);
    EXPECT_TRUE(alt->info.flag & MF_SENSOR_ALT);
    EXPECT_EQ(alt->defaults.defpixelformat, 9) << "GMCY8 without RAW8";

    struct DepthCase {
        uint64_t flags;
        uint8_t depth;
    };
    // The deepest flag wins when several are set: MF_DEPTH14 with MF_DEPTH12 gives 14. Without a
    // depth flag the row has 8 bits, while MF_FOCUSMOTOR and MF_AE_HW_RECT each bring 12 on their
    // own.
    const DepthCase cases[] = {{0, 8},
                               {MF_DEPTH10, 10},
                               {MF_DEPTH11, 11},
                               {MF_DEPTH12, 12},
                               {MF_FOCUSMOTOR, 12},
                               {MF_AE_HW_RECT, 12},
                               {MF_DEPTH14 | MF_DEPTH12, 14},
                               {MF_DEPTH16 | MF_DEPTH14, 16}};
    for (const DepthCase& c : cases) {
        // The same name is registered again for each case and gets a new row, so names need not be
        // unique in the table.
        ModelEntry* row = table->RegisterModel("depth", false, c.flags, 2, 2, kTwoRes);
        EXPECT_EQ(row->sensorBitDepth, c.depth) << std::hex << c.flags;
    }

    // A network camera description: depth 16 and no conversion-gain bit.
    ModelEntry net;
    net.info.flag = MF_HDR | MF_DDR;
    net.info.preview = 1;
    // This entry never enters a table; the call works on a bare description. With true as its
    // second argument the depth is 16 without any depth flag, and MF_HDR | MF_DDR gains only
    // MF_DDR_ALIAS, where a registered row also gains MF_CG. The call also fills info.res from the
    // given rows.
    SetModelBitDepth(net, true, kOneRes);
    EXPECT_EQ(net.sensorBitDepth, 16);
    EXPECT_EQ(net.info.flag, MF_HDR | MF_DDR | MF_DDR_ALIAS);
    EXPECT_EQ(net.info.res[0].width, 1280u);
}

TEST(ModelRegistration, AFullTableRefusesMoreRows) {
    auto table = std::make_unique<ModelTable>();
    for (size_t i = 0; i < kModelSlots; ++i)
        ASSERT_TRUE(table->RegisterModel("row", false, MF_SENSOR0, 1, 0, kOneRes));
    // A full table answers with null and leaves the count alone, so callers have to check the
    // result before they use the row.
    EXPECT_EQ(table->RegisterModel("one too many", false, MF_SENSOR0, 1, 0, kOneRes), nullptr);
    EXPECT_EQ(table->Count(), kModelSlots);
}

TEST(ModelLookup, VendorAndProductIdRules) {
    auto table = RegisteredTable();
    const uint16_t pid = modelids::Identity(modelids::kModel02).usb3[0];
    const ModelEntry* row = table->Match(kModelVendorId, pid);
    ASSERT_TRUE(row);
    EXPECT_STREQ(row->designation, "Model02");
    EXPECT_EQ(table->Match(0, pid), row) << "vendor id 0 matches on the open road";
    // GetModel hands out the info part of the row that Match finds, but under a stricter vendor
    // rule: Match takes vendor id 0 as a wildcard, GetModel does not.
    EXPECT_EQ(table->GetModel(kModelVendorId, pid), &row->info);
    EXPECT_EQ(table->GetModel(0, pid), nullptr) << "the export wants the vendor id exactly";
    EXPECT_EQ(table->Match(0x1234, pid), nullptr);
    EXPECT_EQ(table->Match(kModelVendorId, 0), nullptr) << "product id 0 never matches";
    EXPECT_EQ(table->Match(0, 0), nullptr);
    // EntryOf goes back from an info pointer to its row by address. A struct outside the table
    // gives null, whatever it contains.
    EXPECT_EQ(table->EntryOf(&row->info), row);
    OrvixcamModelInfo elsewhere{};
    EXPECT_EQ(table->EntryOf(&elsewhere), nullptr);

    // A default-constructed entry has zero ids, so vendor 0 with product 0 would hit free slots if
    // product id 0 were not refused.
    ModelEntry free;
    EXPECT_FALSE(MatchModelEntry(0, 0, free)) << "a free slot's ids are 0";
}

TEST(ModelRows, ThirtyEightRowsAccessoryFirstTwinsAfterTheirUsb3Rows) {
    auto table = RegisteredTable();
    ASSERT_EQ(table->Count(), 38u);
    EXPECT_EQ(table->All()[38], nullptr);

    const ModelEntry& first = table->Slot(0);
    EXPECT_STREQ(first.designation, "Model36");
    EXPECT_EQ(first.info.flag, MF_LIGHT_DEVICE);
    EXPECT_EQ(first.info.preview, 0u);
    EXPECT_EQ(first.info.maxspeed, 0u);
    EXPECT_EQ(first.info.xpixsz, 0.0f);

    // The set spans the whole table, so an id shared by two models, or by a model and a twin, is
    // caught.
    std::set<uint16_t> ids;
    size_t twins = 0;
    for (size_t i = 0; i < table->Count(); ++i) {
        const ModelEntry& e = table->Slot(i);
        SCOPED_TRACE(e.info.name);
        for (uint16_t id : e.productIds) {
            // Zero marks an unused place in the fixed-size id array and may repeat.
            if (id == 0) continue;
            EXPECT_TRUE(ids.insert(id).second) << "product id used twice: " << id;
        }
        EXPECT_NE(e.productIds[0], 0);
        // Getting this very row back proves that no earlier row claims the same id.
        EXPECT_EQ(table->Match(kModelVendorId, e.productIds[0]), &e);
        if (e.info.flag & MF_USB3) {
            // A USB 3 row must not be the last one, since its twin is read from the next slot.
            ASSERT_LT(i + 1, table->Count());
            const ModelEntry& twin = table->Slot(i + 1);
            EXPECT_EQ(std::string(twin.info.name), std::string(e.info.name) + "(USB2.0)");
            EXPECT_EQ(twin.info.flag, (e.info.flag & ~MF_USB3) | MF_USB3_ON_USB2);
            EXPECT_STREQ(twin.designation, e.designation);
            // A twin's id is the USB 3 id with kUsb2TwinBit set. Unused places stay 0; setting the
            // bit there would turn an empty place into an id that can match.
            for (size_t k = 0; k < kProductIdsPerRow; ++k)
                EXPECT_EQ(twin.productIds[k],
                          e.productIds[k] ? e.productIds[k] | modelids::kUsb2TwinBit : 0);
            ++twins;
        }
        // Accessories have no sensor, so the sensor, speed and gain rules below do not apply to
        // them.
        if (e.info.flag & MF_ACCESSORY) continue;
        EXPECT_TRUE(e.info.flag & MF_SENSOR0);
        EXPECT_TRUE(e.info.flag & MF_RAW8_DEFAULT);
        EXPECT_EQ(e.defaults.defpixelformat, 0);
        // The still list equals the preview list, except that a model with a single preview
        // resolution has none.
        EXPECT_EQ(e.info.still, e.info.preview > 1 ? e.info.preview : 0u);
        EXPECT_EQ(e.defaults.defspeed, e.info.maxspeed);
        EXPECT_EQ(e.aeSettleCount, 3u);
        EXPECT_EQ(e.defaults.deftectarget, 100u);
        EXPECT_EQ(e.sensorWidth, e.info.res[0].width);
        EXPECT_EQ(e.sensorHeight, e.info.res[0].height);
        // Only Model23 has input/output lines.
        EXPECT_EQ(e.info.ioctrol, std::string(e.designation) == "Model23" ? 4u : 0u);
        EXPECT_TRUE(e.gainMax == 300 || e.gainMax == 500 || e.gainMax == 5000);
        EXPECT_LE(e.gainMin, e.gainDefault);
        for (uint32_t r = 0; r < e.info.preview; ++r) {
            EXPECT_EQ(e.resolutions[r].pixelDivisor, 1);
            EXPECT_EQ(e.legacy.res[r].width, e.info.res[r].width);
        }
        if (!(e.info.flag & MF_MONO)) {
            // Each row of the 3 by 3 matrix sums to about 1, so equal red, green and blue come out
            // equal and grey stays grey. The margin of 0.02 leaves room for rounded coefficients.
            for (int row = 0; row < 3; ++row) {
                const double* m = e.colorMatrix + 3 * row;
                EXPECT_NEAR(m[0] + m[1] + m[2], 1.0, 0.02);
            }
            EXPECT_EQ(e.wbGains[0], 256u);
        }
    }
    EXPECT_EQ(twins, 11u) << "eight family A models and three Sony-sensor models";
}

TEST(ModelRows, TellingRows) {
    auto table = RegisteredTable();
    struct Telling {
        const char* designation;
        bool twin;
        uint64_t flags;
        uint32_t maxSpeed, preview, still;
        float pixel;
    };
    // The flags are written as bit numbers on purpose of comparison: a renumbered MF_ constant
    // would slip past checks that use the names but fails here. The two Model01 rows differ only
    // in bit 6, MF_USB3, which becomes bit 8, MF_USB3_ON_USB2, in the twin.
    const Telling rows[] = {
        {"Model01", false, Bits({0, 5, 6, 24, 31}), 3, 3, 3, 1.4f},
        {"Model01", true, Bits({0, 5, 8, 24, 31}), 3, 3, 3, 1.4f},
        {"Model25", false, Bits({0, 4, 31}), 1, 1, 0, 5.2f},
        {"Model22", false, Bits({0, 3, 6, 7, 10, 13, 16, 17, 19, 21, 24, 25, 31}), 3, 4, 4, 2.4f},
        {"Model23", false, Bits({0, 3, 6, 7, 10, 13, 16, 17, 19, 24, 25, 31, 18, 36, 38, 39, 42}),
         9, 3, 3, 2.4f},
        {"Model36", false, Bits({50}), 0, 0, 0, 0.0f},
    };
    for (const Telling& t : rows) {
        SCOPED_TRACE(std::string(t.designation) + (t.twin ? " twin" : ""));
        const ModelEntry* e = FindRow(*table, t.designation, t.twin);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->info.flag, t.flags);
        EXPECT_EQ(e->info.maxspeed, t.maxSpeed);
        EXPECT_EQ(e->info.preview, t.preview);
        EXPECT_EQ(e->info.still, t.still);
        EXPECT_FLOAT_EQ(e->info.xpixsz, t.pixel);
    }
    const ModelEntry* m01 = FindRow(*table, "Model01", false);
    EXPECT_EQ(m01->gainMin, 100);
    EXPECT_EQ(m01->gainMax, 300);
    EXPECT_NE(m01->productIds[1], 0) << "two product ids: the A and B variants";
    const ModelEntry* m25 = FindRow(*table, "Model25", false);
    // Model25 is a mono model, so its matrix and white balance gains stay zero; the colour rows
    // have matrix rows summing to 1 and a first gain of 256.
    for (double c : m25->colorMatrix) EXPECT_EQ(c, 0.0);
    EXPECT_EQ(m25->wbGains[0], 0u);
    const ModelEntry* m22 = FindRow(*table, "Model22", false);
    EXPECT_EQ(m22->info.maxfanspeed, 1u);
    EXPECT_EQ(m22->defaults.deftec, 1);
    EXPECT_EQ(m22->heaterMax, 0u);
    EXPECT_EQ(FindRow(*table, "Model23", false)->heaterMax, 4u);
    EXPECT_EQ(FindRow(*table, "Model09", true), nullptr) << "Model09 is a USB 2 model";
}

TEST(ModelRows, DefaultsByKey) {
    auto table = RegisteredTable();
    const ModelEntry* m22 = FindRow(*table, "Model22", false);
    EXPECT_EQ(ModelDefault(*m22, "defspeed"), 3);
    EXPECT_EQ(ModelDefault(*m22, "deftec"), 1);
    EXPECT_EQ(ModelDefault(*m22, "deftectarget"), 100);
    EXPECT_EQ(ModelDefault(*m22, "defres"), 0);
    // Keys must match exactly: a capital letter or a missing "def" prefix is refused. E_INVALIDARG
    // is negative, so it cannot be mistaken for the defaults checked above.
    EXPECT_EQ(ModelDefault(*m22, "defSpeed"), E_INVALIDARG);
    EXPECT_EQ(ModelDefault(*m22, "speed"), E_INVALIDARG);
}

TEST(LensTable, TwoLensesThenTheEndRow) {
    InitLensTable();
    const auto& lenses = LensTable();
    // The count includes the closing row with id 0, so two lenses make three rows.
    ASSERT_EQ(lenses.size(), 3u);
    EXPECT_EQ(lenses.back().id, 0);
    const LensEntry* prime = FindLens(241);
    ASSERT_TRUE(prime);
    EXPECT_STREQ(prime->name, "Canon EF 50mm f/1.2L USM");
    EXPECT_EQ(prime->paramA, 45);
    EXPECT_EQ(prime->paramB, 255);
    ASSERT_EQ(prime->focalLengths.size(), 1u);
    const LensEntry* zoom = FindLens(36912);
    ASSERT_TRUE(zoom);
    EXPECT_STREQ(zoom->name, "Canon EF-S 18-135mm f/3.5-5.6 IS USM");
    EXPECT_EQ(zoom->paramA, 42);
    EXPECT_EQ(zoom->paramB, 272);
    std::vector<int32_t> focal;
    for (const auto& f : zoom->focalLengths) focal.push_back(f.focalLengthMm);
    EXPECT_EQ(focal, (std::vector<int32_t>{18, 24, 35, 50, 85, 135}));
    EXPECT_TRUE(FindFocalLength(*zoom, 85));
    // Only listed focal lengths are found: 70 lies between 50 and 85 but is not rounded to either.
    EXPECT_FALSE(FindFocalLength(*zoom, 70));
    // The end row has id 0 too, so the lookup has to stop before it and not report it as a lens.
    EXPECT_FALSE(FindLens(0));
    EXPECT_FALSE(FindLens(7));
}

// The shared library registers its rows while it loads.
TEST(ModelExports, TheLoadedLibraryListsItsRows) {
    // The library fills a table of its own, separate from those the other tests build, so the
    // exports are resolved from this handle.
    void* lib = dlopen(VANDRELCAM_SO_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(lib) << dlerror();
    using AllFn = const OrvixcamModelInfo* const* (*)();
    using GetFn = const OrvixcamModelInfo* (*)(unsigned short, unsigned short);
    auto all = reinterpret_cast<AllFn>(dlsym(lib, "Vandrelcam_all_Model"));
    auto get = reinterpret_cast<GetFn>(dlsym(lib, "Vandrelcam_get_Model"));
    ASSERT_TRUE(all && get);
    const OrvixcamModelInfo* const* rows = all();
    size_t n = 0;
    while (rows[n]) ++n;
    EXPECT_EQ(n, 38u);
    EXPECT_EQ(rows[0]->flag, MF_LIGHT_DEVICE);
    // The second USB 2 id of the model must lead to the twin row, whose name ends in "(USB2.0)".
    const uint16_t pid = modelids::Identity(modelids::kModel01).usb2[1];
    const OrvixcamModelInfo* m01 = get(0x0547, pid);
    ASSERT_TRUE(m01);
    EXPECT_STREQ(m01->name, "Vandrel XC1350(USB2.0)");
    EXPECT_EQ(get(0, pid), nullptr);
    EXPECT_EQ(get(0x0547, 0), nullptr);
    // The rows read above belong to the library, so it is closed only after the last of them has
    // been used.
    dlclose(lib);
}

}  // namespace
}  // namespace vandrel
