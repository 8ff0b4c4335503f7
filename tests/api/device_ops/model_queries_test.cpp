// Answers from the model's row, on the simulated Model09 (two preview
// resolutions: 1280 x 960 at 30 frames per second unbinned, 640 x 480 at 60
// binned 2 x 2), and for a camera whose model has no row.
#include <algorithm>

#include "api/models/model_table.h"
#include "tests/api/device_ops/device_ops_fixture.h"
#include "tests/api/settings_ops/settings_ops_fixture.h"

namespace vandrel {
namespace {

using ModelQueries = test::SettingsOpsTest;

// Compares what the camera answers about its model with the model table's row. Most tests call
// Open(), which supplies both the handle `h` for the exported functions and Camera() for direct
// calls, so it has to come first; a RowChange passed to it alters the row for that test. Calls
// that only the internal interface offers go through the reference fetched here. The last test
// uses the other fixture, whose model is not in the table, to pin down the fallback answers.
IInternal& Internal(BaseImpl& camera) {
    void* found = nullptr;
    EXPECT_EQ(camera.QueryInterface(kIidIInternal, &found), S_OK);
    return *static_cast<IInternal*>(found);
}

TEST_F(ModelQueries, FrameRatesComeFromTheResolutionRows) {
    Open();
    IInternal& internal = Internal(Camera());
    struct Case {
        uint32_t index;
        HRESULT rate;
    } cases[] = {{0, 30}, {1, 60}, {2, 30}, {99, 30}};  // beyond the count: the first row
    for (const Case& c : cases) EXPECT_EQ(internal.get_MaxFrameRate(c.index), c.rate) << c.index;
    // Without an index the current resolution counts. That is row 0 after opening, hence 30, and
    // the switch to row 1 below makes the same call answer 60.
    EXPECT_EQ(internal.get_MaxFrameRate(), 30);
    ASSERT_EQ(Vandrelcam_put_eSize(h, 1), S_OK);
    EXPECT_EQ(internal.get_MaxFrameRate(), 60) << "the current resolution";
}

TEST_F(ModelQueries, PixelSizesCarryTheBinningOfTheirResolution) {
    Open();
    const float pixel = Camera().ModelInfo()->xpixsz;
    float w = 0, h2 = 0;
    ASSERT_EQ(Vandrelcam_get_PixelSize(h, 1, &w, &h2), S_OK);
    // Row 1 is binned 2 x 2, so one output pixel covers two sensor pixels each way and both sizes
    // double.
    EXPECT_FLOAT_EQ(w, pixel * 2);
    EXPECT_FLOAT_EQ(h2, Camera().ModelInfo()->ypixsz * 2);
    w = 0;
    EXPECT_EQ(Vandrelcam_get_PixelSize(h, 0, &w, nullptr), S_OK) << "one output is enough";
    EXPECT_FLOAT_EQ(w, pixel);
    EXPECT_EQ(Vandrelcam_get_PixelSize(h, 0, nullptr, nullptr), E_POINTER);
    // An index beyond the rows is an error here, whereas get_MaxFrameRate falls back to the first
    // row for the same index 2.
    EXPECT_EQ(Vandrelcam_get_PixelSize(h, 2, &w, &h2), E_INVALIDARG);
}

TEST_F(ModelQueries, TheRowsDefaultsAndLimits) {
    Open();
    const ModelEntry* row = Models().EntryOf(Camera().ModelInfo());
    // The row is dereferenced below, so the test has to stop here if none is found.
    ASSERT_NE(row, nullptr);
    uint32_t gains[3] = {};
    double matrix[9] = {};
    ASSERT_EQ(Camera().get_DefaultWBGain(gains), S_OK);
    EXPECT_TRUE(std::equal(gains, gains + 3, row->wbGains));
    ASSERT_EQ(Camera().get_DefaultColorMatrix(matrix), S_OK);
    EXPECT_TRUE(std::equal(matrix, matrix + 9, row->colorMatrix));
    EXPECT_STREQ(Camera().get_ModelExtra(), row->designation);
    EXPECT_TRUE(Camera().get_ModelLimit());
    uint64_t flags = 0;
    EXPECT_EQ(Camera().get_ModelFlags(&flags), S_OK);
    EXPECT_EQ(flags, row->info.flag);
    EXPECT_EQ(Camera().get_ModelFlags(nullptr), E_POINTER);
    // The addresses are compared, not the contents: the host gets a pointer into the table itself,
    // not to a copy.
    EXPECT_EQ(Vandrelcam_query_Model(h), &row->info);
}

TEST_F(ModelQueries, ARowWithoutAnAnalogueGainRangeHasNoGainLimit) {
    test::RowChange change;
    change.noAnalogueGain = true;
    Open(change);
    EXPECT_FALSE(Camera().get_ModelLimit());
}

TEST_F(ModelQueries, TheDeviceTableListsThePixelFormatsOfTheDevice) {
    Open();
    const std::vector<uint8_t> codes = Camera().Pipeline()->DevicePixelFormats();
    ASSERT_FALSE(codes.empty());
    int32_t out = 0;
    // Index -1 asks for the number of entries and 0 to count - 1 for one format code each. The
    // count itself and -2 are both refused below.
    ASSERT_EQ(Camera().get_DeviceTableByte(-1, &out), S_OK);
    EXPECT_EQ(out, static_cast<int32_t>(codes.size()));
    int32_t supported = 0;
    ASSERT_EQ(Camera().get_PixelFormatSupport(-1, &supported), S_OK);
    EXPECT_EQ(out, supported) << "the formats first open marked supported";
    for (size_t i = 0; i < codes.size(); ++i) {
        ASSERT_EQ(Camera().get_DeviceTableByte(static_cast<int32_t>(i), &out), S_OK);
        EXPECT_EQ(out, codes[i]);
    }
    EXPECT_EQ(Camera().get_DeviceTableByte(static_cast<int32_t>(codes.size()), &out), E_INVALIDARG);
    EXPECT_EQ(Camera().get_DeviceTableByte(-2, &out), E_INVALIDARG);
    EXPECT_EQ(Camera().get_DeviceTableByte(0, nullptr), E_POINTER);
}

TEST_F(ModelQueries, TheFocusMotorIsDescribedOnlyOnModelsWithOne) {
    Open();
    OrvixcamFocusMotor motor{};
    EXPECT_EQ(Vandrelcam_get_FocusMotor(h, &motor), E_NOTIMPL);
    Vandrelcam_Close(h);
    // The closed handle is dropped before Open() brings up a camera with the changed row.
    h = nullptr;
    test::RowChange change;
    change.add = MF_FOCUSMOTOR;
    Open(change);
    // A value other than 0 is planted so that the 0 read afterwards shows that the call filled in
    // the structure.
    motor.maxpos = 5;
    EXPECT_EQ(Vandrelcam_get_FocusMotor(h, &motor), S_OK);
    EXPECT_EQ(motor.maxpos, 0);
    EXPECT_EQ(Vandrelcam_get_FocusMotor(h, nullptr), E_POINTER);
}

using RowlessModel = test::DeviceOpsTest;

TEST_F(RowlessModel, AModelOfNoRowAnswersTheRowlessWay) {
    Model();
    BaseImpl& camera = BuildUsb();
    void* found = nullptr;
    ASSERT_EQ(camera.QueryInterface(kIidIInternal, &found), S_OK);
    // 25 is the fixed answer for a model without a row; it is not taken from any resolution.
    EXPECT_EQ(static_cast<IInternal*>(found)->get_MaxFrameRate(0), 25);
    // The gains can stay uninitialised because the call is expected to refuse and they are not
    // read.
    uint32_t gains[3];
    EXPECT_EQ(camera.get_DefaultWBGain(gains), E_NOTIMPL);
    EXPECT_EQ(camera.get_ModelExtra(), nullptr);
    EXPECT_FALSE(camera.get_ModelLimit());
    int32_t out = 0;
    EXPECT_EQ(camera.get_DeviceTableByte(-1, &out), E_NOTIMPL) << "the device lists no formats";
}

}  // namespace
}  // namespace vandrel
