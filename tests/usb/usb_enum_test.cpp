// Low-level enumeration of the connected cameras.
#include <string>
#include <vector>

#include "usb/usb_enum.h"
#include "usb_fixture.h"

namespace vandrel {
namespace {

// A stand-in for the model table: rows with product ids, in table order.
struct FakeRow {
    uint16_t productId;
    std::string name;
    OrvixcamModelInfo model{};
};

// The lookup captures the rows by reference and hands out pointers to their names and models, so
// the vector must outlive the lookup and any record that keeps a model pointer.
UsbModelLookup LookupOver(const std::vector<FakeRow>& rows) {
    return [&rows](uint16_t vendorId, uint16_t productId, std::vector<UsbModelRow>& out) {
        // Keeps out the foreign device, whose product id 0x1001 would otherwise match two rows.
        if (vendorId != 0x0547) return;
        for (const FakeRow& row : rows)
            if (row.productId == productId) out.push_back({row.name.c_str(), &row.model});
    };
}

using UsbEnum = test::UsbTest;

TEST_F(UsbEnum, OneRecordPerDeviceAndMatchingRowInListOrder) {
    const std::vector<FakeRow> rows = {{0x1001, "Cam A"},
                                       {0x2002, "Cam B"},
                                       {0x1001, "Cam A twin"},
                                       {0x3003, std::string(80, 'L')}};
    usbsim::Plug(test::Spec(3, 17, 0x2002));
    usbsim::Plug(test::Spec(1, 2, 0x1001));
    usbsim::PlugSpec foreign = test::Spec(1, 4, 0x1001);
    foreign.vendorId = 0x1234;
    usbsim::Plug(foreign);
    usbsim::Plug(test::Spec(2, 200, 0x9999));  // no row
    usbsim::Plug(test::Spec(1, 5, 0x3003));

    std::vector<OrvixcamDeviceV2> list;
    EnumUsb(list, LookupOver(rows));
    // One record for 0x2002, two for the 0x1001 camera with its two rows, none for the foreign or
    // the unlisted device, and one for 0x3003.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_STREQ(list[0].displayname, "Cam B");
    // The id holds bus, address, vendor and product in decimal: 0x0547 is 1351 and 0x2002 is 8194.
    // Rows matching the same device therefore share one id.
    EXPECT_STREQ(list[0].id, "zx-3-17-1351-8194");
    EXPECT_EQ(list[0].model, &rows[1].model);
    EXPECT_STREQ(list[1].displayname, "Cam A");
    EXPECT_STREQ(list[1].id, "zx-1-2-1351-4097");
    EXPECT_STREQ(list[2].displayname, "Cam A twin");
    EXPECT_STREQ(list[2].id, "zx-1-2-1351-4097");
    EXPECT_EQ(std::string(list[3].displayname), std::string(63, 'L')) << "at most 63 characters";
    EXPECT_EQ(usbsim::Stats().liveContexts, 0u) << "the enumeration's context is ended";
}

TEST_F(UsbEnum, TheListHoldsAtMostOneHundredTwentyEight) {
    const std::vector<FakeRow> rows = {{0x1001, "Cam"}};
    // Plugs 130 devices, two more than the list may hold.
    for (uint8_t address = 1; address <= 130; ++address)
        usbsim::Plug(test::Spec(1, address, 0x1001));
    std::vector<OrvixcamDeviceV2> list;
    EnumUsb(list, LookupOver(rows));
    EXPECT_EQ(list.size(), static_cast<size_t>(VANDRELCAM_MAX));
}

TEST_F(UsbEnum, AFailedInitAppendsNothing) {
    const std::vector<FakeRow> rows = {{0x1001, "Cam"}};
    usbsim::Plug(test::Spec(1, 2, 0x1001));
    usbsim::FailInit(LIBUSB_ERROR_NO_MEM);
    // The entry already present must survive, which shows that a failed call neither clears the
    // list nor adds to it.
    std::vector<OrvixcamDeviceV2> list(1);
    EnumUsb(list, LookupOver(rows));
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace vandrel
