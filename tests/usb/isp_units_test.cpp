// The camera image-processor units as register traffic: switches, white
// balance, colour matrix, windows, gamma blocks and the level-range block.
#include <memory>
#include <vector>

#include "settings/implcfg.h"
#include "usb/ccmos.h"
#include "usb/usb_protocol.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

namespace proto = usbproto;
using usbsim::RegisterSpace;
using usbsim::RegisterWrite;

using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;

// Calls the image-processor methods of a camera object and compares the register traffic that the
// simulated camera recorded. Each test opens a device through the fixture, makes its calls and
// reads the journal back, either as single register writes or as blocks unpacked into register and
// value pairs. Pair lists are compared in order, so a changed write sequence fails just as a
// changed value does. The journal accumulates, so it has to be cleared between steps that are
// checked separately.
Pairs WritesOf(const usbsim::Device& cam) {
    Pairs out;
    for (const RegisterWrite& w : cam.RegisterWrites()) out.push_back({w.reg, w.value});
    return out;
}

// The (register, value) pairs of one 0xDA block as sent.
Pairs BlockPairs(const usbsim::JournalEntry& e) {
    Pairs out;
    // Four bytes make one pair, register first, both little-endian; an incomplete group at the end
    // is ignored.
    for (size_t i = 0; i + 4 <= e.data.size(); i += 4)
        out.push_back({static_cast<uint16_t>(e.data[i] | e.data[i + 1] << 8),
                       static_cast<uint16_t>(e.data[i + 2] | e.data[i + 3] << 8)});
    return out;
}

// A model whose level-range block carries two extra words.
class ExtraWordsCmos : public CCmos {
  public:
    using CCmos::CCmos;
    // Each word is sent as two pairs, high half first: 0x12345678 becomes 0x1234 in 0x4400 and
    // 0x5678 in 0x4200. Passing the width through shows which width the caller supplies, 1000 for
    // the whole resolution.
    void CalcLevelRangeExtra(const DeviceRect&, uint32_t out[2], uint32_t width) override {
        out[0] = 0x12345678;
        out[1] = width;
    }
};

class IspUnits : public test::UsbTest {
  protected:
    // Plugs the camera, opens it as a D and clears the journal, so that tests see only the traffic
    // of their own calls. Naming a subclass as D lets a test override hooks of the device.
    template <class D = CCmos>
    std::unique_ptr<D> Open(const OrvixcamModelInfo* model = nullptr) {
        cam = usbsim::Plug(test::Spec(1, 2, 0x1001));
        test::DeviceShape shape;
        shape.model = model;
        auto device = test::OpenDevice<D>(test::Spec(1, 2, 0x1001), shape);
        cam.ClearJournal();
        return device;
    }
    usbsim::Device cam;
};

TEST_F(IspUnits, MatrixElementsBecomeTruncatedTimes1023) {
    auto device = Open();
    ASSERT_TRUE(device);
    // Products lose their fraction towards zero and are sent as 16-bit two's complement: -0.5 *
    // 1023 = -511.5 becomes -511, or 0xFE01, and 0.0009 gives 0. 40.0 would give 40920, above the
    // signed 16-bit maximum, so it is held at 0x7FFF.
    const double matrix[9] = {1.0, -0.5, 0.0, 2.5, -1.0, 0.0009, 40.0, -40.0, 0.999};
    ASSERT_EQ(device->IspSetMatrix(matrix), S_OK);
    const Pairs want = {{0x6000, 1023},   {0x6200, 0xFE01}, {0x6400, 0},
                        {0x6600, 2557},   {0x6800, 0xFC01}, {0x6A00, 0},
                        {0x6C00, 0x7FFF}, {0x6E00, 0x8000}, {0x7000, 1021}};
    EXPECT_EQ(WritesOf(cam), want) << "out-of-range elements saturate";
}

TEST_F(IspUnits, SwitchesAndWhiteBalance) {
    auto device = Open();
    ASSERT_TRUE(device);
    ASSERT_EQ(device->IspSetup(1), S_OK);
    const int32_t gains[3] = {300, 256, 512};
    ASSERT_EQ(device->IspSetWB(gains), S_OK);
    ASSERT_EQ(device->IspEnWB(), S_OK);
    ASSERT_EQ(device->IspEnMatrix(), S_OK);
    const Pairs want = {{0xF200, 1},   {0xFA00, 1},   {0xF400, 1}, {0xF600, 2}, {0xD400, 300},
                        {0xD600, 256}, {0xD800, 512}, {0xFC00, 1}, {0xF800, 1}};
    EXPECT_EQ(WritesOf(cam), want);

    cam.ClearJournal();
    Implcfg settings("test", "");
    settings.ispSwitch = -1;
    CCmos withSettings(nullptr, 0x10000, 1, nullptr, &settings,
                       test::IdOf(test::Spec(1, 2, 0x1001)).c_str(), 4, 0);
    device.reset();  // one handle to the camera at a time
    ASSERT_EQ(withSettings.bOpenUSB(false), S_OK);
    // Opening may write registers too, and the check below looks at the first recorded write.
    cam.ClearJournal();
    ASSERT_EQ(withSettings.IspSetup(0), S_OK);
    EXPECT_EQ(WritesOf(cam).at(0), (std::pair<uint16_t, uint16_t>{0xF200, 0}))
        << "the settings switch the processor off";
}

TEST_F(IspUnits, WindowsAreSingleWritesOnOldProcessorsAndOneBlockOnNewOnes) {
    auto device = Open();
    ASSERT_TRUE(device);
    // The first two arguments are sent divided by 4, as 25 and 50, and the last two unchanged. The
    // registers take them in the order first, third, second, fourth.
    const Pairs ae = {{0x7200, 100 >> 2}, {0x7400, 300}, {0x7600, 200 >> 2}, {0x7800, 400}};
    const Pairs awb = {{0x3200, 100 >> 2}, {0x3400, 300}, {0x3600, 200 >> 2}, {0x3800, 400}};
    device->SetIspVersion(50);
    ASSERT_EQ(device->IspSetAERect(100, 200, 300, 400), S_OK);
    ASSERT_EQ(device->IspSetAWBRect(100, 200, 300, 400), S_OK);
    EXPECT_EQ(cam.Requests(proto::kReqWriteReg).size(), 8u);
    Pairs both = ae;
    both.insert(both.end(), awb.begin(), awb.end());
    EXPECT_EQ(WritesOf(cam), both);

    cam.ClearJournal();
    device->SetIspVersion(51);
    ASSERT_EQ(device->IspSetAERect(100, 200, 300, 400), S_OK);
    const auto blocks = cam.Requests(proto::kReqPairBlock);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].length, 16);
    EXPECT_EQ(BlockPairs(blocks[0]), ae);

    cam.ClearJournal();
    const uint16_t offsets[3] = {1, 2, 3};
    device->IspSetBB(offsets);
    device->IspSetABBRect(1, 2, 3, 4);
    EXPECT_TRUE(cam.Journal().empty()) << "black balance only logs on USB cameras";
}

TEST_F(IspUnits, GammaGoesIn2048ByteBlocksAddressedByDepth) {
    struct Row {
        uint32_t depth;
        std::vector<uint16_t> addresses;
        uint16_t lastLength;
    };
    std::vector<uint16_t> sixteen;
    for (uint16_t a = 0x2200; a <= 0x223F; ++a) sixteen.push_back(a);
    // Entries are two bytes each. Depth 12 has 4096 entries, or 8192 bytes, hence four blocks with
    // addresses 0x200 apart; depth 16 needs 64 blocks with addresses 1 apart; depth 8 fits in one
    // block of 512 bytes.
    const Row rows[] = {
        {12, {0x2200, 0x2400, 0x2600, 0x2800}, 2048},
        {16, sixteen, 2048},
        {8, {0x2200}, 512},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.depth);
        // Every row plugs the same camera again, so the bus has to be emptied first.
        usbsim::Reset();
        auto device = Open();
        ASSERT_TRUE(device);
        std::vector<uint16_t> table(size_t{1} << row.depth);
        // Neighbouring entries differ, which exposes a block that starts at the wrong place. Entry
        // 1024 is 7169, or 0x1C01, so its two bytes differ as well.
        for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint16_t>(i * 7 + 1);
        ASSERT_EQ(device->IspSetGamma(table.data(), row.depth), S_OK);
        const auto sent = cam.Requests(proto::kReqGamma);
        std::vector<uint16_t> addresses;
        for (const auto& e : sent) addresses.push_back(e.index);
        EXPECT_EQ(addresses, row.addresses);
        EXPECT_EQ(sent.back().length, row.lastLength);
        // The second block starts with entry 1024, little-endian.
        if (sent.size() > 1) {
            EXPECT_EQ(sent[1].data[0], static_cast<uint8_t>(table[1024] & 0xFF));
            EXPECT_EQ(sent[1].data[1], static_cast<uint8_t>(table[1024] >> 8));
        }
    }
}

TEST_F(IspUnits, GammaStopsAtTheFirstFailedBlockAndSaysSo) {
    auto device = Open();
    ASSERT_TRUE(device);
    std::vector<uint16_t> table(4096, 1);
    // The first gamma request passes and the second stalls. The journal includes the failed
    // request, so two entries out of four blocks prove that sending stopped there.
    cam.Inject({usbsim::ControlFault::kStall, proto::kReqGamma, 1, 1});
    EXPECT_EQ(device->IspSetGamma(table.data(), 12), E_FAIL);
    EXPECT_EQ(cam.Requests(proto::kReqGamma).size(), 2u);
    EXPECT_EQ(device->IspSetGamma(table.data(), 17), E_INVALIDARG);
}

TEST_F(IspUnits, MonochromeLevelRangeBlock) {
    OrvixcamModelInfo mono{};
    mono.flag = MF_MONO;
    mono.res[0] = {1000, 800};
    auto device = Open<ExtraWordsCmos>(&mono);
    ASSERT_TRUE(device);
    const uint16_t low[4] = {1, 2, 3, 4};
    const uint16_t high[4] = {5, 6, 7, 8};
    ASSERT_EQ(device->bWriteLevelRange(-1, nullptr, low, high), S_OK);
    const auto blocks = cam.Requests(proto::kReqPairBlock);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].length, 68);
    // The 17 pairs make up the 68 bytes. The level -1 is sent as 0xFFFF, and a monochrome model
    // repeats the fourth low and high value, 4 and 8, in all four places.
    const Pairs want = {{0x4E00, 0xFFFF}, {0x4A00, 4},      {0x4A00, 4},      {0x4A00, 4},
                        {0x4A00, 4},      {0x4C00, 8},      {0x4C00, 8},      {0x4C00, 8},
                        {0x4C00, 8},      {0x3C00, 0},      {0x3E00, 0},      {0x3800, 1000},
                        {0x3A00, 800},    {0x4400, 0x1234}, {0x4200, 0x5678}, {0x4800, 0},
                        {0x4600, 1000}};
    EXPECT_EQ(BlockPairs(blocks[0]), want) << "whole resolution when no window is stored";

    cam.ClearJournal();
    // The edges are left, top, right and bottom. Left 5 becomes 8 and right 999 becomes 996, so
    // the width is 988; top and bottom are not aligned, and the height is 600 - 2 = 598.
    const DeviceRect window{5, 2, 999, 600};
    ASSERT_EQ(device->bWriteLevelRange(3, &window, nullptr, nullptr), S_OK);
    const Pairs got = BlockPairs(cam.Requests(proto::kReqPairBlock).at(0));
    ASSERT_EQ(got.size(), 17u);
    EXPECT_EQ(got[0].second, 3);
    EXPECT_EQ(got[1].second, 0) << "no levels given";
    EXPECT_EQ(got[9].second, 8) << "left raised to a multiple of 4";
    EXPECT_EQ(got[10].second, 2);
    EXPECT_EQ(got[11].second, 996 - 8) << "right lowered to a multiple of 4";
    EXPECT_EQ(got[12].second, 598);

    cam.ClearJournal();
    // Without a window argument the stored region now replaces the full resolution: 416 - 16 = 400
    // wide and 308 - 8 = 300 high.
    device->SetRegionRect({16, 8, 416, 308});
    ASSERT_EQ(device->bWriteLevelRange(0, nullptr, nullptr, nullptr), S_OK);
    const Pairs stored = BlockPairs(cam.Requests(proto::kReqPairBlock).at(0));
    EXPECT_EQ(stored[9].second, 16) << "the stored region";
    EXPECT_EQ(stored[11].second, 400);
    EXPECT_EQ(stored[12].second, 300);

    cam.ClearJournal();
    ASSERT_EQ(device->bEnableLevelRange(1), S_OK);
    EXPECT_EQ(BlockPairs(cam.Requests(proto::kReqPairBlock).at(0)), (Pairs{{0x4000, 1}}));
}

TEST_F(IspUnits, ColourLevelsInterleaveLowAndHigh) {
    OrvixcamModelInfo colour{};
    colour.res[0] = {640, 480};
    auto device = Open(&colour);
    ASSERT_TRUE(device);
    const uint16_t low[4] = {1, 2, 3, 4};
    const uint16_t high[4] = {5, 6, 7, 8};
    ASSERT_EQ(device->bWriteLevelRange(0, nullptr, low, high), S_OK);
    const Pairs got = BlockPairs(cam.Requests(proto::kReqPairBlock).at(0));
    ASSERT_EQ(got.size(), 17u);
    // Unlike the monochrome case, all four channels keep their own levels, each low value directly
    // followed by its high value.
    const uint16_t levels[8] = {1, 5, 2, 6, 3, 7, 4, 8};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(got[1 + i].second, levels[i]) << i;
    EXPECT_EQ(got[1].first, 0) << "colour models bring their own registers";
}

TEST_F(IspUnits, NewProcessorsAreAboveVersion55) {
    auto device = Open();
    ASSERT_TRUE(device);
    // This limit is separate from the one for windows, which already go out as a block at version
    // 51.
    device->SetIspVersion(55);
    EXPECT_FALSE(device->IsNewIsp());
    device->SetIspVersion(56);
    EXPECT_TRUE(device->IsNewIsp());
}

}  // namespace
}  // namespace vandrel
