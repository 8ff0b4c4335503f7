// The page lists of the filter and of its pins.
#include "dshow/filter/page_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_camera.h"

namespace vandrel::dshow {
namespace {

using test::FakeCamera;

// Compares the property pages offered for a camera, and for a pin's resolution list, with the
// expected class names. The filter tests set the fake camera's answers and check the whole list in
// order, while the pin test walks a table of pin, count and stills flag. Names copies the C
// strings into std::string so that comparing two lists compares text and not pointers. Page names
// are also looked up with PageClsid, which ties the lists to the classes the server has.
std::vector<std::string> Names(const std::vector<const char*>& pages) {
    return {pages.begin(), pages.end()};
}

TEST(FilterPages, MonochromeCameraWithoutCoolingOrBandwidthHasEight) {
    FakeCamera camera;
    // Leaves out the colour page, which would otherwise stand third.
    camera.mono = true;
    EXPECT_EQ(Names(FilterPageClasses(camera, true)),
              (std::vector<std::string>{"CExposurePropertyPage", "CRoiPropertyPage",
                                        "CHistogramPropertyPage", "CSpeedPropertyPage",
                                        "CAdvancedPropertyPage", "CMisc2PropertyPage",
                                        "CPresetPropertyPage", "CGlobalPropertyPage"}));
}

TEST(FilterPages, ColourCoolingAndBandwidthAddOrSwapPages) {
    FakeCamera camera;
    camera.tecResult = S_OK;
    camera.options = {{0x2E, 90}};
    // The value is bit 33 alone, above the 32-bit range, so the flag has to be kept in 64 bits all
    // the way.
    camera.model.flag = 0x200000000ull;  // a bit-depth choice
    // Against the eight pages of the monochrome camera, colour and cooling are added, while the
    // speed and Misc2 pages give their places to the precise and bit-depth pages: ten in all.
    EXPECT_EQ(Names(FilterPageClasses(camera, false)),
              (std::vector<std::string>{"CExposurePropertyPage", "CRoiPropertyPage",
                                        "CColorRgbPropertyPage", "CHistogramPropertyPage",
                                        "CPrecisePropertyPage", "CCoolingPropertyPage",
                                        "CAdvancedPropertyPage", "CMisc5BitDepthPropertyPage",
                                        "CPresetPropertyPage", "CGlobalPropertyPage"}));
    // The cooler is now missing, but the fan's answer below is enough to keep the cooling page.
    camera.tecResult = E_NOTIMPL;
    camera.fanResult = E_POINTER;  // anything but "not implemented" counts
    camera.modeResult = E_NOTIMPL;
    camera.deviceFormats = {0, 4};
    const auto pages = Names(FilterPageClasses(camera, true));
    // Stops the test here if the list is short, since the lines below index into it.
    ASSERT_EQ(pages.size(), 10u);
    EXPECT_EQ(pages[2], "CColorTemptintPropertyPage");
    EXPECT_EQ(pages[5], "CCoolingPropertyPage");
    EXPECT_EQ(pages[7], "CMisc4BitDepthPropertyPage");  // flag bit 33 wins
    // Only the flag changes, so position 7 moving to the format page shows that the bit-depth
    // choice goes before the formats.
    camera.model.flag = 0;
    EXPECT_EQ(Names(FilterPageClasses(camera, true))[7], "CMisc4FormatPropertyPage");
    // Every page named has a class of the server.
    for (const std::string& page : pages) EXPECT_NE(PageClsid(page.c_str()), nullptr) << page;
}

TEST(ResolutionPages, ByCountAndStills) {
    struct Case {
        PinKind pin;
        int count;
        bool stills;
        const char* page;
    };
    // For two or three sizes the preview page depends on the stills flag: 2 gives CSize20 without
    // stills and CSize22 with them. The still pin gets CSize22 for 2 even when the flag is false.
    // A count of 1 has a page for the preview pin but none for the still pin.
    const Case cases[] = {
        {PinKind::kPreview, 1, true, "CSize10PropertyPage"},
        {PinKind::kPreview, 2, false, "CSize20PropertyPage"},
        {PinKind::kPreview, 2, true, "CSize22PropertyPage"},
        {PinKind::kPreview, 3, false, "CSize30PropertyPage"},
        {PinKind::kPreview, 3, true, "CSize33PropertyPage"},
        {PinKind::kPreview, 4, false, "CSize40PropertyPage"},
        {PinKind::kPreview, 8, true, "CSize88PropertyPage"},
        {PinKind::kStill, 2, false, "CSize22PropertyPage"},
        {PinKind::kStill, 3, true, "CSize33PropertyPage"},
        {PinKind::kStill, 4, true, "CSize40PropertyPage"},
        {PinKind::kStill, 8, true, "CSize88PropertyPage"},
        // Unlisted counts offer no page.
        {PinKind::kStill, 1, true, nullptr},
        {PinKind::kPreview, 5, true, nullptr},
        {PinKind::kPreview, 9, false, nullptr},
        {PinKind::kPreview, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        const char* page = ResolutionPageClass(c.pin, c.count, c.stills);
        if (!c.page) {
            EXPECT_EQ(page, nullptr) << c.count;
            // Rows without a page end here, so a null name never reaches PageClsid below.
            continue;
        }
        ASSERT_NE(page, nullptr) << c.count;
        EXPECT_STREQ(page, c.page);
        EXPECT_NE(PageClsid(page), nullptr);
    }
    // An unknown name gives null, which is what makes the non-null checks above mean something.
    EXPECT_EQ(PageClsid("CNoSuchPage"), nullptr);
}

}  // namespace
}  // namespace vandrel::dshow
