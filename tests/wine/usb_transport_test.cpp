// The Windows USB transport and guide port on a system without cameras: a
// camera of either form finds no device and stays closed, a driver identifier
// that does not parse opens nothing, and the guide port finds no port.
#include <gtest/gtest.h>
#include <windows.h>

#include "usb/cusb.h"
#include "vandrelcam.h"
#include "win/usb_handle_table.h"

namespace vandrel {
namespace {

class WindowsUsbTransport : public ::testing::Test {
  protected:
    void SetUp() override { win::CreateProcessUsbHandleTable(); }
    void TearDown() override { win::DestroyProcessUsbHandleTable(); }
};

TEST_F(WindowsUsbTransport, CamerasWithoutDevicesStayClosed) {
    struct Row {
        const char* id;
        HRESULT expected;  // 0: any failure
    } rows[] = {
        {"0-1234", 0},
        {"\\\\?\\usb#vid_0547&pid_1234#6&2a3b&0&1", 0},
        {"0-1234\\..\\x", static_cast<HRESULT>(0x80070002)},
        {"\\\\?\\usb#vid_0547&pid_1234#a\\b", static_cast<HRESULT>(0x80070002)},
    };
    for (const Row& row : rows) {
        CUsb device(nullptr, 4096, 2, nullptr, nullptr, row.id, 4, 0);
        const HRESULT hr = device.NewHandle();
        if (row.expected)
            EXPECT_EQ(hr, row.expected) << row.id;
        else
            EXPECT_LT(hr, 0) << row.id;
        EXPECT_FALSE(device.Linked()) << row.id;
        uint8_t byte = 0;
        EXPECT_EQ(device.VenReq({kDirIn, 0x81, 0, 0}, &byte, 1, nullptr),
                  static_cast<HRESULT>(0x8000FFFF))
            << row.id;
    }
}

TEST_F(WindowsUsbTransport, GuidePortWithoutCamerasOrAdapter) {
    EXPECT_EQ(DllST4Connect(1), 0);
    EXPECT_EQ(DllST4PlusGuide(0, 1000), static_cast<HRESULT>(0x8000FFFF));
    EXPECT_EQ(DllST4PlusGuideState(), 0);
    EXPECT_EQ(DllST4Connect(0), 1);
    EXPECT_EQ(HandleST4PlusGuide(nullptr, 0, 1000), E_INVALIDARG);
}

}  // namespace
}  // namespace vandrel
