// The pipeline-adapter side of the family A direct models: open once, the
// frame read's sizes and endpoint, the frame trailer, the common bodies, and
// the construction constants and linear tables.
#include <algorithm>

#include "family_a_fixture.h"
#include "models/driver/linear_tables.h"
#include "usb/usb_protocol.h"

namespace vandrel::test {
namespace {

using modelids::Model;
using usbsim::JournalKind;

// The journal is taken once into a local, so both iterators belong to the same sequence.
size_t Count(const usbsim::Device& cam, JournalKind kind) {
    const auto journal = cam.Journal();
    return static_cast<size_t>(std::count_if(journal.begin(), journal.end(),
                                             [&](const auto& e) { return e.kind == kind; }));
}

// OpenModel has already opened the device and cleared the journal, so any entry found at the end
// could come only from the second Open.
TEST_F(FamilyATest, OpenDeviceOpensOnce) {
    Driver& d = OpenModel(Model::kModel02, false);
    EXPECT_EQ(d.Device().OpenResult(), S_OK);
    EXPECT_EQ(d.Open(), S_OK);
    EXPECT_TRUE(cam.Journal().empty()) << "the second call does nothing";
}

// Built by hand because OpenModel expects its open to succeed.
TEST_F(FamilyATest, AFailedOpenIsKeptAndNotRetried) {
    row = &Row(Model::kModel06, false);
    spec = PlugModel(Model::kModel06, false);
    // The fault must be in place before Open runs.
    cam.FailOpen(LIBUSB_ERROR_ACCESS);
    id = IdOf(spec);
    driver = MakeDriver(Model::kModel06, id.c_str(), &row->info, pipeline);
    pipeline.device = &driver->Device();
    const HRESULT first = driver->Open();
    EXPECT_LT(first, 0);
    // With the fault removed a retry would succeed, so getting `first` again shows that the stored
    // result is returned.
    cam.FailOpen(0);
    EXPECT_EQ(driver->Open(), first);
    EXPECT_EQ(driver->Device().OpenResult(), first);
    // The journal was not cleared in this test, so zero also means that the failed first attempt
    // left no kOpen entry.
    EXPECT_EQ(Count(cam, JournalKind::kOpen), 0u) << "no second attempt";
}

// Sets the driver up without OpenModel, which would clear the requests that the open sends and
// this test reads.
TEST_F(FamilyATest, Model09OpensWithTheLegacyStartOnOldFirmware) {
    row = &Row(Model::kModel09, true);
    spec = PlugModel(Model::kModel09, true, false, 2);
    id = IdOf(spec);
    driver = MakeDriver(Model::kModel09, id.c_str(), &row->info, pipeline);
    ASSERT_EQ(driver->Open(), S_OK);
    std::vector<uint16_t> modes;
    for (const auto& e : cam.Requests(usbproto::kReqLegacyStream)) modes.push_back(e.value);
    // The values must come in exactly this order: 1, 0, 1.
    EXPECT_EQ(modes, (std::vector<uint16_t>{1, 0, 1}));

    // The driver goes first, while the simulated camera it holds open still exists; only then is
    // the simulator reset for the next plug.
    driver.reset();
    usbsim::Reset();
    row = &Row(Model::kModel02, false);
    spec = PlugModel(Model::kModel02, false, false, 2);
    id = IdOf(spec);
    driver = MakeDriver(Model::kModel02, id.c_str(), &row->info, pipeline);
    ASSERT_EQ(driver->Open(), S_OK);
    // Model02 on the same revision sends no such request, so the sequence belongs to Model09 and
    // not to old firmware in general.
    EXPECT_TRUE(cam.Requests(usbproto::kReqLegacyStream).empty());
}

// Calls Shape right after the open, with no start, and checks the transfer and frame sizes for the
// given width and height.
TEST_F(FamilyATest, FrameReadSizes) {
    struct Case {
        Model model;
        bool usb2;
        int32_t w, h;
        uint32_t transfer, frame;  // before a start: no trailer yet
    };
    // A transfer is a whole number of lines: 64 for Model04 and Model09, 32 for the others, so
    // 1792 * 32 = 57344 and 1664 * 64 = 106496. Frames are width times height, except that Model04
    // on USB 2 reads extra lines, 4 at height 1272 and 2 at height 2548.
    const Case cases[] = {
        {Model::kModel01, false, 4096, 3286, 32 * 4096, 4096 * 3286},
        {Model::kModel02, false, 1792, 1372, 57344, 1792 * 1372},
        {Model::kModel02, false, 896, 680, 28672, 896 * 680},
        {Model::kModel02, false, 3584, 2746, 114688, 3584 * 2746},
        {Model::kModel04, false, 1664, 1272, 106496, 1664 * 1272},
        {Model::kModel04, false, 3328, 2548, 212992, 3328 * 2548},
        {Model::kModel04, true, 1664, 1272, 106496, 1664 * (1272 + 4)},
        {Model::kModel04, true, 3328, 2548, 212992, 3328 * (2548 + 2)},
        {Model::kModel06, false, 640, 480, 32 * 640, 640 * 480},
        {Model::kModel08, true, 1024, 770, 32 * 1024, 1024 * 770},
        {Model::kModel09, true, 640, 480, 64 * 640, 640 * 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << modelids::Identity(c.model).designation << " " << c.w);
        Driver& d = OpenModel(c.model, c.usb2);
        const FrameReadShape shape = d.Shape(c.w, c.h);
        EXPECT_EQ(shape.transferBytes, c.transfer);
        EXPECT_EQ(shape.frameBytes, c.frame);
        // A single read must never be larger than the transfer size the device announces; Model02
        // and Model04 reach that limit at their full widths.
        EXPECT_LE(shape.transferBytes, d.Device().TransferSize());
        EXPECT_EQ(d.Device().BulkEndpoint(), c.model == Model::kModel09 ? 2 : 1)
            << "Model09 reads from 0x82";
        // Each case plugs its own camera, so the previous driver and simulator state must be gone,
        // in this order.
        driver.reset();
        usbsim::Reset();
    }
}

// A camera of revision 2 or less sends no trailer byte; the start sees it.
TEST_F(FamilyATest, OldCamerasStreamWithoutTheTrailerByte) {
    // The last argument plugs the camera with revision 2 in place of the fixture's default 0x0100.
    Driver& d = OpenModel(Model::kModel02, false, false, 2);
    ASSERT_EQ(d.Start(1), S_OK);
    EXPECT_FALSE(d.Device().FrameTrailer());
    // Exactly 1792 * 1372 = 2458624 bytes; a trailer byte would make it one more.
    EXPECT_EQ(d.Shape(1792, 1372).frameBytes, 1792u * 1372);
    ASSERT_EQ(d.Device().bStartStream(), S_OK);
    EXPECT_TRUE(ReadsExactFrame(1));
    d.Stop();
}

// Uses Model08 to exercise the small adapter methods that need no running stream.
TEST_F(FamilyATest, CommonAdapterBodies) {
    Driver& d = OpenModel(Model::kModel08, false);
    ModelCapabilities caps;
    // A marker value: it must come back unchanged from FillCapabilities.
    caps.blackLevel = 7;
    pipeline.defaultExposure = 94000;
    d.FillCapabilities(caps);
    EXPECT_EQ(caps.maxExposureTime, 5000000u);
    EXPECT_EQ(caps.defaultExposureTime, 94000u);
    EXPECT_EQ(caps.defaultPixelFormat, 0);
    EXPECT_EQ(caps.blackLevel, 7) << "no black-level capability: the caller's value stays";

    ASSERT_EQ(d.SetupIsp(), S_OK);
    EXPECT_EQ(WritesOf(cam).size(), 2u) << "white-balance and colour-matrix units";
    EXPECT_EQ(d.BridgeFlag(), 0);
    uint32_t a = 0, b = 0, c = 0;
    // Each output pointer may be null. The first call leaves out the third and the second leaves
    // out the other two, so both calls together cover null in every position.
    d.TriggerLimits(&a, &b, nullptr);
    d.TriggerLimits(nullptr, nullptr, &c);
    EXPECT_EQ(a, 102u);
    EXPECT_EQ(b, 4000u);
    EXPECT_EQ(c, 8000u);
    EXPECT_EQ(d.LightFrequency(2), S_OK);
    EXPECT_EQ(pipeline.lightFrequency, 2);
}

// Needs no camera, because the constants are looked up by model alone. It also covers Model03,
// Model05 and Model07, for which MakeDriver has no driver.
TEST(FamilyAConstants, PerModelValues) {
    struct Case {
        Model model;
        uint32_t raw, transfer;
        uint8_t endpoint;
        uint32_t transfers, modes, minUs, defaultUs;
        uint8_t bridge, cfa;
        const uint8_t* table;
    };
    // The three rows with bridge 1 go together with 524288-byte transfers, 14 of them, and no
    // linear table. The raw buffer leaves room above the largest frame: Model04's 8490240 bytes
    // exceed even its padded USB 2 frame of 3328 * 2550 = 8486400.
    const Case cases[] = {
        {Model::kModel01, 13464064, 131072, 1, 4, 5, 100, 85000, 0, 0, kLinearModel01},
        {Model::kModel02, 9845760, 114688, 1, 4, 5, 100, 150000, 0, 0, kLinearModel02},
        {Model::kModel03, 10072848, 524288, 1, 14, 3, 200, 70000, 1, 1, nullptr},
        {Model::kModel04, 8490240, 212992, 1, 4, 3, 100, 150000, 0, 0, kLinearModel02},
        {Model::kModel05, 8483584, 524288, 1, 14, 2, 200, 70000, 1, 1, nullptr},
        {Model::kModel06, 4923392, 81920, 1, 4, 5, 50, 70000, 0, 1, kLinearModel06},
        {Model::kModel07, 5041952, 524288, 1, 14, 5, 50, 70000, 1, 1, nullptr},
        {Model::kModel08, 3144192, 65536, 1, 4, 2, 100, 94000, 0, 0, kLinearModel08},
        {Model::kModel09, 1230592, 81920, 2, 4, 2, 400, 85000, 0, 0, kLinearModel01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(modelids::Identity(c.model).designation);
        const FamilyAConstants* k = FamilyAConstantsOf(c.model);
        // Fatal, because the checks below dereference the pointer.
        ASSERT_TRUE(k);
        EXPECT_EQ(k->rawBufferBytes, c.raw);
        EXPECT_EQ(k->transferBytes, c.transfer);
        EXPECT_EQ(k->endpoint, c.endpoint);
        EXPECT_EQ(k->transfers, c.transfers);
        EXPECT_EQ(k->readoutModes, c.modes);
        EXPECT_EQ(k->minExposureUs, c.minUs);
        EXPECT_EQ(k->defaultExposureUs, c.defaultUs);
        EXPECT_EQ(k->bridge, c.bridge);
        EXPECT_EQ(k->colorFilterOrder, c.cfa);
        // Compares addresses, not contents: Model02 and Model04 must point to the very same table,
        // as must Model01 and Model09.
        EXPECT_EQ(k->linearTable, c.table);
    }
    // A model outside the family gets null, so callers of the lookup must be ready for it.
    EXPECT_EQ(FamilyAConstantsOf(Model::kModel10), nullptr);
}

// Checks the 256-entry tables by samples and by shape instead of repeating them in full.
TEST(LinearTables, TellingRowsAndBounds) {
    struct Case {
        const uint8_t* table;
        uint8_t first[12];
        uint8_t at32, at64, at128, at192, at224;
        // The first index from which every entry equals its own index up to 255.
        int identityFrom;
        // Together they bound t[i] - i to the range -below..above. For kLinearModel01 entry 64
        // holds 54, a difference of -10, inside -15..0.
        int below, above;  // largest distance under and over the identity
    };
    const Case cases[] = {
        {kLinearModel01, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, 18, 54, 120, 187, 224, 224, 15, 0},
        {kLinearModel02, {0, 0, 0, 0, 1, 1, 1, 2, 3, 4, 5, 6}, 29, 63, 127, 190, 224, 216, 5, 1},
        {kLinearModel06, {0, 0, 1, 1, 2, 2, 4, 5, 6, 7, 8, 9}, 32, 66, 131, 190, 224, 216, 3, 5},
        {kLinearModel08, {0, 0, 1, 1, 2, 2, 4, 5, 6, 8, 9, 10}, 33, 67, 132, 192, 224, 173, 3, 4},
        {kLinearModel19, {0, 0, 1, 1, 2, 2, 2, 3, 3, 5, 6, 7}, 30, 64, 127, 188, 224, 220, 5, 0},
    };
    for (const Case& c : cases) {
        const uint8_t* t = c.table;
        EXPECT_TRUE(std::equal(c.first, c.first + 12, t));
        EXPECT_EQ(t[32], c.at32);
        EXPECT_EQ(t[64], c.at64);
        EXPECT_EQ(t[128], c.at128);
        EXPECT_EQ(t[192], c.at192);
        EXPECT_EQ(t[224], c.at224);
        // Pins identityFrom from below: for kLinearModel08 entry 172 must differ from 172, while
        // the loop requires equality from 173 on. The value must be at least 1 for this index to
        // exist.
        EXPECT_NE(t[c.identityFrom - 1], c.identityFrom - 1);
        for (int i = 0; i < 256; ++i) {
            if (i > 0) {
                // Equal neighbours are allowed, as in the runs of zeros at the start, but a table
                // may never fall.
                EXPECT_LE(t[i - 1], t[i]) << i;
            }
            if (i >= c.identityFrom) {
                EXPECT_EQ(t[i], i) << i;
            }
            // The byte is promoted to int before the subtraction, so the difference can be
            // negative.
            EXPECT_GE(t[i] - i, -c.below) << i;
            EXPECT_LE(t[i] - i, c.above) << i;
        }
    }
}

}  // namespace
}  // namespace vandrel::test
