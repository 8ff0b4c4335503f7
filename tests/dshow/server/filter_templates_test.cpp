// The server's class table: 44 templates in the factory's order, the
// per-camera CLSIDs by their one digit, the pages' names and classes, and
// the two registration records.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dshow/base/guid_text.h"
#include "dshow/server/filter_guids.h"
#include "dshow/server/filter_records.h"
#include "dshow/server/filter_templates.h"
#include "win/utf16.h"

namespace vandrel::dshow {
namespace {

// Checks the server's template table and its two registration records against literal values. The
// two Text helpers turn GUIDs and wide names into UTF-8, so a failed expectation prints readable
// text. The first test walks the filters at entries 0 to 16, the second samples the pages from 17
// on and then looks at the whole table, and the third reads the records. Positions are part of the
// contract here: inserting or moving a template breaks the literal indexes.
std::string Text(const win::Guid& guid) {
    return win::NarrowUtf8(GuidText(guid));
}
std::string Text(const win::WCHAR* text) {
    return win::NarrowUtf8(text);
}

TEST(FilterTemplates, TheFiltersComeFirstWithTheirSlotDigit) {
    const auto& t = FilterTemplates();
    // Asserted rather than expected, because the fixed indexes below would run past a shorter
    // table.
    ASSERT_EQ(t.size(), 44u);
    EXPECT_EQ(Text(t[0].clsid), "{EA6387A5-60C7-41D3-B058-8D90580A7BE1}");
    EXPECT_EQ(t[0].kind, TemplateKind::kGenericFilter);
    EXPECT_EQ(Text(t[1].clsid), "{8A09A751-A475-4A68-8E30-6D9788F0A357}");
    // Entry i holds slot i - 1 as one hex digit, the fourth from the end of the last group: entry
    // 1 ends in F0A357, entry 11 (slot 10) in FAA357 and entry 16 (slot 15) in FFA357.
    EXPECT_EQ(Text(t[11].clsid), "{8A09A751-A475-4A68-8E30-6D9788FAA357}");
    EXPECT_EQ(Text(t[16].clsid), "{8A09A751-A475-4A68-8E30-6D9788FFA357}");
    for (size_t i = 0; i <= 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(t[i].name), "VandrelCam");
        EXPECT_TRUE(t[i].HasSetupRecord());
        // The generic filter at entry 0 gets -1, for no camera slot, and entry 16 gets 15.
        EXPECT_EQ(t[i].cameraSlot, static_cast<int8_t>(i) - 1);
        if (i > 0) {
            EXPECT_EQ(t[i].kind, TemplateKind::kCameraFilter);
            EXPECT_EQ(CameraFilterClsid(static_cast<uint8_t>(i - 1)), t[i].clsid);
        }
    }
}

TEST(FilterTemplates, ThePagesFollowInTheirOrder) {
    const auto& t = FilterTemplates();
    struct Page {
        size_t entry;
        const char* name;
        const char* clsid;
        const char* pageClass;
    };
    const Page pages[] = {
        {17, "VandrelCamSize10Page", "{FF24C393-90B8-4B93-902F-26ED543F4D08}",
         "CSize10PropertyPage"},
        {23, "VandrelCamSize88Page", "{017B6921-A8FD-4AE5-BD63-17A683B87B11}",
         "CSize88PropertyPage"},
        {29, "VandrelCamColorTemptintPage", "{C8B25F5E-240C-4B57-BDB9-6F260E113A93}",
         "CColorTemptintPropertyPage"},
        {39, "VandrelCamROIPage", "{CBF28142-805A-4C2A-9768-3904066BB15E}", "CRoiPropertyPage"},
        {43, "VandrelCamPrecisePage", "{2D710A2B-3646-40DC-BFCD-84DA75799F8E}",
         "CPrecisePropertyPage"},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.entry);
        EXPECT_EQ(Text(t[p.entry].name), p.name);
        EXPECT_EQ(Text(t[p.entry].clsid), p.clsid);
        EXPECT_STREQ(t[p.entry].pageClass, p.pageClass);
    }
    std::set<std::string> clsids;
    for (size_t i = 17; i < t.size(); ++i) {
        EXPECT_EQ(t[i].kind, TemplateKind::kPropertyPage) << i;
        EXPECT_FALSE(t[i].HasSetupRecord()) << i;
    }
    // The set drops duplicates, so 44 texts left from 44 entries prove that filters and pages
    // share no CLSID.
    for (const FilterTemplate& entry : t) clsids.insert(Text(entry.clsid));
    EXPECT_EQ(clsids.size(), 44u) << "every class its own CLSID";
    // Comparing addresses shows that the lookup returns the table's own entry, not an equal one
    // elsewhere.
    EXPECT_EQ(FindTemplate(t[30].clsid), &t[30]);
    EXPECT_EQ(FindTemplate(kLegacyFilterClsid), nullptr);
}

TEST(FilterRecords, SetupAndDeviceRecords) {
    const FilterRecord& setup = FilterSetupRecord();
    EXPECT_EQ(setup.version, 1u);
    EXPECT_EQ(setup.merit, 0x200000u);
    EXPECT_EQ(Text(setup.pinName), "Preview");
    EXPECT_EQ(setup.pinFlags, kPinFlagOutput) << "output, not rendered, zero or many";
    EXPECT_EQ(setup.majorType, kMediaTypeVideo);
    EXPECT_EQ(setup.subType, kMediaSubtypeRgb24);
    const FilterRecord& device = DeviceRegistrationRecord();
    EXPECT_EQ(device.version, 2u);
    EXPECT_EQ(device.merit, 0x200000u);
    EXPECT_EQ(device.pinFlags, kPinFlagOutput);
    EXPECT_EQ(device.pinInstances, 1u);
    ASSERT_NE(device.pinCategory, nullptr);
    EXPECT_EQ(Text(*device.pinCategory), "{FB6C4281-0353-11D1-905F-0000C0CC16BA}");
}

}  // namespace
}  // namespace vandrel::dshow
