// The Windows forms of camera identifiers: the scan of a device path, the
// whole WinUSB form an identifier from outside must have, the form of the
// camera driver, and the normalisation of replug and the device-stack dump.
#include <gtest/gtest.h>

#include "win/camera_id_forms.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

WideString W(const char* text) {
    return WidenUtf8(text);
}

TEST(CameraIdForms, DevicePathScanAndTheWholeWinUsbForm) {
    struct Row {
        const char* id;
        std::optional<UsbIds> scanned;  // the list's scan of a path's head
        bool whole;                     // an identifier from outside is taken
    } rows[] = {
        {R"(\\?\usb#vid_0547&pid_1234#6&2b8e6a6&0&2)", UsbIds{0x0547, 0x1234}, true},
        {R"(\\?\USB#VID_0547&PID_AB1C#5&1f&0&3)", UsbIds{0x0547, 0xAB1C}, true},
        {R"(\\?\usb#vid_0547&pid_ab1c#x)", UsbIds{0x0547, 0xAB1C}, true},
        // Other vendors scan but are never cameras.
        {R"(\\?\usb#vid_1234&pid_0001#6&1)", UsbIds{0x1234, 0x0001}, false},
        // Ids of fewer digits scan; the whole form wants four.
        {R"(\\?\usb#vid_547&pid_1234#6&1)", UsbIds{0x0547, 0x1234}, false},
        // A composite device's interface: more after the product id.
        {R"(\\?\usb#vid_0547&pid_1234&mi_00#7&1)", UsbIds{0x0547, 0x1234}, false},
        // The instance text must be there, without separators.
        {R"(\\?\usb#vid_0547&pid_1234)", UsbIds{0x0547, 0x1234}, false},
        {R"(\\?\usb#vid_0547&pid_1234#)", UsbIds{0x0547, 0x1234}, false},
        {R"(\\?\usb#vid_0547&pid_1234#6&1\..\x)", UsbIds{0x0547, 0x1234}, false},
        {R"(\\?\usb#vid_0547&pid_1234#6&1/x)", UsbIds{0x0547, 0x1234}, false},
        {R"(\\?\usb#vid_0547&pid_1234#6&1#{05476310-0000-0000-0000-000000000000})",
         UsbIds{0x0547, 0x1234}, false},
        // Zero ids, mixed case of the literal parts, no prefix at all.
        {R"(\\?\usb#vid_0547&pid_0000#6&1)", std::nullopt, false},
        {R"(\\?\usb#vid_0000&pid_1234#6&1)", std::nullopt, false},
        {R"(\\?\USB#vid_0547&pid_1234#6&1)", std::nullopt, false},
        {R"(\\?\usb#vid_0547&PID_1234#6&1)", std::nullopt, false},
        {R"(\\.\usb#vid_0547&pid_1234#6&1)", std::nullopt, false},
        {"usb#vid_0547&pid_1234#6&1", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const std::optional<UsbIds> scanned = ScanWinUsbPath(W(row.id));
        ASSERT_EQ(scanned.has_value(), row.scanned.has_value());
        if (scanned) {
            EXPECT_EQ(scanned->vendorId, row.scanned->vendorId);
            EXPECT_EQ(scanned->productId, row.scanned->productId);
        }
        const std::optional<UsbIds> whole = ParseWinUsbId(W(row.id));
        EXPECT_EQ(whole.has_value(), row.whole);
        if (whole) {
            EXPECT_EQ(whole->productId, row.scanned->productId);
        }
    }
    EXPECT_EQ(WinUsbInstanceText(W(R"(\\?\usb#vid_0547&pid_1234#6&2b8e6a6&0&2)")),
              W("6&2b8e6a6&0&2"));
    EXPECT_EQ(WinUsbInstanceText(W(R"(\\?\usb#vid_0547&pid_1234)")), W(""));
}

TEST(CameraIdForms, IdentifiersOfTheCameraDriver) {
    struct Row {
        const char* id;
        std::optional<uint16_t> productId;
    } rows[] = {
        {"0-1234", 0x1234},       {"19-0c41", 0x0c41},       {"3-C41", 0x0C41},
        {"7-a", 0x000A},          {"0-0000", std::nullopt},  {"0-12345", std::nullopt},
        {"0-12g4", std::nullopt}, {"-1234", std::nullopt},   {"0-", std::nullopt},
        {"01234", std::nullopt},  {" 0-1234", std::nullopt}, {"0-1234;ini=x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(ParseDriverId(W(row.id)), row.productId) << row.id;
    EXPECT_EQ(DriverId(19, 0x0c41), W("19-0c41"));
    EXPECT_EQ(DriverId(0, 0xAB), W("0-00ab"));
    EXPECT_EQ(DriverDosName(3, 0x1234), W("orvixcam-3-1234"));
}

TEST(CameraIdForms, NormalisationDropsOneMarkerAndTheParameters) {
    struct Row {
        const char* id;
        const char* normalized;
    } rows[] = {
        {"$3-1234;registry", "3-1234"},
        {"@3-1234", "3-1234"},
        {"!3-1234", "3-1234"},
        {"#3-1234", "3-1234"},
        {"%3-1234", "3-1234"},
        {"&3-1234", "3-1234"},
        {"*3-1234", "3-1234"},
        {"$$3-1234", "$3-1234"},
        {"~SIMKEY", "~SIMKEY"},
        {R"(\\?\usb#vid_0547&pid_1234#6&1;wb=rgb)", R"(\\?\usb#vid_0547&pid_1234#6&1)"},
        {";registry", ""},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NormalizeDeviceId(W(row.id)), W(row.normalized)) << row.id;
    EXPECT_TRUE(IsWinUsbPath(W(R"(\\?\USB#VID_0547&PID_1234#1)")));
    EXPECT_FALSE(IsWinUsbPath(W("3-1234")));
}

}  // namespace
}  // namespace vandrel::win
