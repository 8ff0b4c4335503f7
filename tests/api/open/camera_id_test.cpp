/*
 * Checks how a camera id given to open is taken apart. NormalizeId reduces an id to the part that
 * names the camera, while SplitOpenId also builds the parameter string that the open works with.
 * Both cut at the first semicolon and drop one leading open marker, but keep the ~ and # prefixes,
 * which IsNetworkId relies on to recognise network cameras. The cases are plain tables of input
 * and expected text and need no device.
 */
#include "api/open/camera_id.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

// A null id counts as an empty one. Only the first character is examined for a marker, so a second
// @ stays part of the id.
TEST(NormalizeId, DropsOpenMarkersAndParametersKeepsNetworkPrefixes) {
    struct Case {
        const char* id;
        const char* normalized;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"zx-1-2-1351-4097", "zx-1-2-1351-4097"},
        {"@zx-1-2-1351-4097;wb=rgb", "zx-1-2-1351-4097"},
        {"$zx-1-2-1351-4097", "zx-1-2-1351-4097"},
        {"!zx-1", "zx-1"},
        {"%zx-1", "zx-1"},
        {"&zx-1", "zx-1"},
        {"*zx-1", "zx-1"},
        {"@@zx-1", "@zx-1"},  // one character only
        {"~a1b2", "~a1b2"},
        {"#192.168.1.20;eeprom", "#192.168.1.20"},
        {"#192.168.1.20", "#192.168.1.20"},
        {";only=params", ""},
        {"zx-1-2-3-4;a;b", "zx-1-2-3-4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeId(c.id), c.normalized) << (c.id ? c.id : "(null)");
}

// The defaults come first and the id's own text is appended unchanged: ";wb=rgb" gives
// "wb=temptint;ae=true;wb=rgb", with wb present twice. @ switches the default to wb=rgb, and $
// also turns ae off. hadParams reports only text from the id itself, so a marker alone leaves it
// false.
TEST(SplitOpenId, MarkersChooseTheDefaultParametersAndTheIdsOwnFollow) {
    struct Case {
        const char* id;
        const char* camera;
        const char* params;
        bool hadParams;
    } cases[] = {
        {"zx-1-2-1351-4097", "zx-1-2-1351-4097", "wb=temptint;ae=true", false},
        {"@zx-1-2-1351-4097", "zx-1-2-1351-4097", "wb=rgb;ae=true", false},
        {"$zx-1-2-0-4097;eeprom;god=1", "zx-1-2-0-4097", "wb=rgb;ae=false;eeprom;god=1", true},
        {";wb=rgb", "", "wb=temptint;ae=true;wb=rgb", true},
        {"~key;zerocopy=0", "~key", "wb=temptint;ae=true;zerocopy=0", true},
        {"#10.0.0.2", "#10.0.0.2", "wb=temptint;ae=true", false},
    };
    for (const Case& c : cases) {
        const OpenRequest r = SplitOpenId(c.id);
        EXPECT_EQ(r.id, c.camera) << c.id;
        EXPECT_EQ(r.params, c.params) << c.id;
        EXPECT_EQ(r.hadParams, c.hadParams) << c.id;
    }
    EXPECT_TRUE(IsNetworkId("~k"));
    EXPECT_TRUE(IsNetworkId("#1.2.3.4"));
    EXPECT_FALSE(IsNetworkId("zx-1-1-1-1"));
    EXPECT_FALSE(IsNetworkId(""));
}

}  // namespace
}  // namespace vandrel
