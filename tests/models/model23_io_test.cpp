// Model23's input/output-line unit (CIoUsb) on the simulated camera, whose
// I/O registers read back what was written: the type table's reads and
// writes, the tick conversions, the stored delays, line values and inverter
// bits, the refusals, and the serial line.
#include "model23_fixture.h"

namespace vandrel::test::m23 {
namespace {

class Model23Io : public Model23Test {
  protected:
    void SetUp() override {
        Model23Test::SetUp();
        Open();
    }
    int32_t ReadType(uint32_t line, uint32_t type, HRESULT expected = S_OK) {
        int32_t out = -1;
        EXPECT_EQ(device->IoDispatch(line, type, 0, &out), expected) << "type " << type;
        return out;
    }
    HRESULT WriteType(uint32_t line, uint32_t type, int32_t value) {
        return device->IoDispatch(line, type, value, nullptr);
    }
};

// Type 16 turns microseconds into ticks of 49.005 per µs and rewrites all
// four delays; type 15 reads the current source's pair back in µs.
TEST_F(Model23Io, DelaysAreTicksOfTheCurrentSourceAndAllFourAreRewritten) {
    EXPECT_EQ(WriteType(0, 16, 100), S_OK);
    EXPECT_EQ(device->Delay(3), 4900) << "source 5 uses the fourth delay";
    EXPECT_EQ(Journal(), (M23Steps{W(0xEC11, 0), W(0xEC12, 0), W(0xEC13, 0), W(0xEC14, 0),
                                   W(0xEC15, 0), W(0xEC16, 0), W(0xEC17, 0), W(0xEC18, 4900)}));
    EXPECT_EQ(ReadType(0, 15), 100);

    // Source 1 uses the second delay; sources 3 and 4 their mapping.
    ASSERT_EQ(WriteType(0, 14, 1), S_OK);
    ASSERT_EQ(WriteType(0, 16, 2000), S_OK);
    EXPECT_EQ(device->Delay(1), 98010);
    EXPECT_EQ(ReadType(0, 15), 2000);
    ASSERT_EQ(WriteType(0, 30, 2), S_OK);
    ASSERT_EQ(WriteType(0, 14, 4), S_OK);
    ASSERT_EQ(WriteType(0, 16, 10), S_OK);
    EXPECT_EQ(device->Delay(2), 490);

    // Source 6 has no delay: nothing is stored, all four are written again.
    ASSERT_EQ(WriteType(0, 14, 6), S_OK);
    cam.ClearJournal();
    EXPECT_EQ(WriteType(0, 16, 777), S_OK);
    EXPECT_EQ(Journal().size(), 8u);
    EXPECT_EQ(device->Delay(0), 0);
    EXPECT_EQ(device->Delay(1), 98010);
    EXPECT_EQ(device->Delay(2), 490);
    EXPECT_EQ(device->Delay(3), 4900);
    EXPECT_EQ(ReadType(0, 15), 0);
}

TEST_F(Model23Io, LineModesDirectionsAndFormats) {
    // Supported modes and formats by line (the lines 2 and 3 go both ways).
    const int32_t modes[5] = {1, 2, 3, 3, 1};
    const int32_t formats[5] = {5, 5, 2, 2, 0};
    for (uint32_t line = 0; line < 5; ++line) {
        EXPECT_EQ(ReadType(line, 1), modes[line]) << line;
        EXPECT_EQ(ReadType(line, 5), formats[line]) << line;
    }
    // Direction: line 1 is an output, lines 2 and 3 follow 0xEA04's bits.
    EXPECT_EQ(WriteType(1, 4, 1), S_FALSE) << "line 1: nothing sent";
    EXPECT_TRUE(Journal().empty());
    ASSERT_EQ(WriteType(2, 4, 1), S_OK);
    EXPECT_EQ(ReadType(2, 3), 1);
    EXPECT_EQ(ReadType(3, 3), 0);
    ASSERT_EQ(WriteType(3, 4, 1), S_OK);
    EXPECT_EQ(ReadType(2, 3), 1) << "line 2's bit kept";
    EXPECT_EQ(ReadType(3, 3), 1);
    EXPECT_EQ(ReadType(1, 3), 1);
    EXPECT_EQ(ReadType(0, 3), 0);
}

TEST_F(Model23Io, InvertersLineValuesAndPulseWidths) {
    // Inverter bits start at 1 (not inverted reads 1); a write stores value xor 1.
    ASSERT_EQ(WriteType(2, 8, 1), S_OK);
    EXPECT_EQ(Journal().back(), W(0xEC22, 1 + 0 + 4));
    EXPECT_EQ(ReadType(1, 7), 0);
    EXPECT_EQ(ReadType(2, 7), 1);

    // Type 12 keeps one value per line 0, 2, 3 and writes all three.
    cam.ClearJournal();
    ASSERT_EQ(WriteType(0, 12, 10), S_OK);
    ASSERT_EQ(WriteType(3, 12, 30), S_OK);
    ASSERT_EQ(WriteType(1, 12, 99), S_OK);
    EXPECT_EQ(Journal(),
              (M23Steps{W(0xEC0B, 10), W(0xEC0D, 0), W(0xEC0F, 0), W(0xEC0B, 10), W(0xEC0D, 0),
                        W(0xEC0F, 30), W(0xEC0B, 10), W(0xEC0D, 0), W(0xEC0F, 30)}));
    EXPECT_EQ(ReadType(3, 11), 30);
    EXPECT_EQ(ReadType(1, 11), 0);

    // Type 32 only on lines 1 to 3.
    EXPECT_EQ(WriteType(0, 32, 3), E_INVALIDARG);
    ASSERT_EQ(WriteType(2, 32, 3), S_OK);
    EXPECT_EQ(ReadType(2, 31), 3);
    EXPECT_EQ(ReadType(0, 31), 0);
}

TEST_F(Model23Io, CountersWidthsAndFrameCounts) {
    // The counter select chooses which pair type 36 fills and 35 reads.
    ASSERT_EQ(WriteType(0, 34, 1), S_OK);
    EXPECT_EQ(ReadType(0, 33), 1);
    cam.ClearJournal();
    ASSERT_EQ(WriteType(0, 36, 1000), S_OK);
    EXPECT_EQ(Journal(), (M23Steps{W(0xEC20, 0), W(0xEC21, 49005), W(0xEC1C, 0), W(0xEC1D, 0)}));
    EXPECT_EQ(ReadType(0, 35), 1000);
    ASSERT_EQ(WriteType(0, 34, 0), S_OK);
    ASSERT_EQ(WriteType(0, 36, 2000000), S_OK);
    EXPECT_EQ(ReadType(0, 35), 2000000) << "a tick count over two registers";
    ASSERT_EQ(WriteType(0, 38, 50), S_OK);
    EXPECT_EQ(ReadType(0, 37), 50);

    // Frames per trigger and the type 22 value refuse 0.
    EXPECT_EQ(WriteType(0, 18, 0), E_INVALIDARG);
    EXPECT_EQ(WriteType(0, 22, 0), E_INVALIDARG);
    ASSERT_EQ(WriteType(0, 18, 4), S_OK);
    EXPECT_EQ(ReadType(0, 17), 4);
    cam.ClearJournal();
    ASSERT_EQ(WriteType(0, 24, 0), S_OK);
    EXPECT_EQ(Journal(), (M23Steps{W(0xEC27, 0), W(0xEC27, 1), W(0xEC27, 0)}));
}

TEST_F(Model23Io, FlagsPlainRegistersInputsAndUnknownTypes) {
    cam.ClearJournal();
    ASSERT_EQ(WriteType(0, 46, 1), S_OK);
    ASSERT_EQ(WriteType(0, 48, 7), S_OK);
    ASSERT_EQ(WriteType(0, 58, 0), S_OK);
    ASSERT_EQ(WriteType(0, 42, 1), S_OK);
    ASSERT_EQ(WriteType(0, 40, 6), S_OK);
    EXPECT_EQ(Journal(), (M23Steps{W(0xEC57, 1), W(0xEC59, 0), W(0xEC61, 1), W(0xEC70, 0),
                                   W(0xEC04, 0), W(0xEC56, 1), W(0xEC23, 6)}));
    EXPECT_EQ(ReadType(0, 39), 6);
    EXPECT_EQ(ReadType(0, 41), 1);

    // Type 55's answer is its result; type 60 reads the input levels.
    ASSERT_EQ(WriteType(0, 56, 9), S_OK);
    int32_t out = -1;
    EXPECT_EQ(device->IoDispatch(0, 55, 0, &out), 9);
    EXPECT_EQ(out, -1) << "left alone";
    cam.Access([&](usbsim::CameraCore&) { sim->SetInputLevels(0b101); });
    const int32_t levels[4] = {1, -1, 0, 1};
    for (uint32_t line : {0u, 2u, 3u}) {
        out = -1;
        EXPECT_EQ(device->IoDispatch(line, 60, 0, &out), S_OK);
        EXPECT_EQ(out, levels[line]) << line;
    }
    EXPECT_EQ(device->IoDispatch(1, 60, 0, &out), E_INVALIDARG);
    EXPECT_EQ(device->IoDispatch(4, 60, 0, &out), E_INVALIDARG);

    // Types the unit lacks and types above 60.
    for (uint32_t type : {2u, 6u, 23u, 57u, 61u, 200u}) ReadType(0, type, E_NOTIMPL);
    EXPECT_EQ(device->IoDispatch(0, 9, 0, nullptr), E_POINTER);
    EXPECT_FALSE(device->IoCapability());
}

TEST_F(Model23Io, SerialLine) {
    const uint8_t bytes[] = {0x41, 0x42, 0x43};
    EXPECT_EQ(device->IoUartWrite(bytes, 3), 3);
    EXPECT_EQ(Journal(), (M23Steps{W(0xEC58, 0x41), W(0xEC58, 0x42), W(0xEC58, 0x43)}));
    cam.Access([&](usbsim::CameraCore&) { sim->SetUartData(0x1234); });
    uint16_t word = 0;
    EXPECT_EQ(device->IoUartRead(&word), 2);
    EXPECT_EQ(word, 0x1234);
}

}  // namespace
}  // namespace vandrel::test::m23
