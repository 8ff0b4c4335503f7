// The module's host rules: the lenient hosts by their exact file name, and
// the "AwbRGB" setting's reading.
#include <gtest/gtest.h>

#include <cstring>

#include "dshow/server/host_rules.h"
#include "dshow/server/server_settings.h"
#include "sim/win/fake_registry.h"
#include "win/utf16.h"

namespace vandrel::dshow {
namespace {

// Two table-driven tests of how the server adapts to its surroundings: which host programs count
// as lenient, judged from a path, and when the stored "AwbRGB" value turns the setting on. The
// first needs only strings. The second builds a fake registry for each case and passes it to the
// reader.
TEST(HostRules, LenientHostsByTheirFileNameAlone) {
    struct Case {
        const char* path;
        bool lenient;
    };
    // Case is ignored and either slash ends the folder part. The name must then match as a whole,
    // so a suffix, a prefix or a folder of that name does not count.
    const Case cases[] = {
        {"C:\\Program Files\\National Instruments\\NIMax.exe", true},
        {"C:\\tools\\nimax.EXE", true},
        {"CameraValidator.exe", true},
        {"D:/x/CAMERAVALIDATOR.exe", true},
        {"C:\\tools\\NIMax.exe.bak", false},
        {"C:\\NIMax.exe\\host.exe", false},
        {"C:\\tools\\MyNIMax.exe", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLenientHost(win::WidenUtf8(c.path)), c.lenient) << c.path;
}

TEST(ServerSettings, AwbRgbCountsOnlyAFourByteDword) {
    struct Case {
        const char* what;
        bool present;
        win::DWORD type;
        std::vector<win::BYTE> data;
        bool value;
    };
    // The data is little-endian, so {5, 0, 0, 0} is the number 5, and a nonzero number reads as
    // true. A wrong type or length reads as false even when the first byte is 1.
    const Case cases[] = {
        {"no value", false, 0, {}, false},
        {"0", true, win::kRegDword, {0, 0, 0, 0}, false},
        {"1", true, win::kRegDword, {1, 0, 0, 0}, true},
        {"5 counts as 1", true, win::kRegDword, {5, 0, 0, 0}, true},
        {"a DWORD of two bytes", true, win::kRegDword, {1, 0}, false},
        {"a QWORD", true, win::kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}, false},
        {"binary", true, win::kRegBinary, {1, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // A fresh registry for each case keeps an earlier value from answering for a later one.
        winsim::FakeJournal journal;
        winsim::FakeRegistry registry(journal);
        registry.AddKey(win::RegRoot::kCurrentUser, kServerSettingsKey);
        if (c.present)
            registry.Put(win::RegRoot::kCurrentUser, kServerSettingsKey, VWTEXT("AwbRGB"), c.type,
                         c.data);
        EXPECT_EQ(ReadAwbRgb(registry), c.value) << c.what;
    }
    // Here the key itself is missing, while the "no value" case above has the key without the
    // value.
    winsim::FakeJournal journal;
    winsim::FakeRegistry empty(journal);
    EXPECT_FALSE(ReadAwbRgb(empty)) << "no key";
}

}  // namespace
}  // namespace vandrel::dshow
