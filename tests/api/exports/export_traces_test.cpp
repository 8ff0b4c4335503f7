// The export trace table: every record names a declared export, and the
// records write the lines the exports owe.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "api/exports/export_traces.h"
#include "base/log.h"
#include "header_text.h"
#include "support/temp_dir.h"
#include "vandrelcam.h"

namespace vandrel {
namespace {

// The export a tag stands for: a shared "_Name" is the public Vandrelcam_Name.
std::string ExportOfTag(const std::string& tag) {
    // "_AwbOnce" becomes "Vandrelcam_AwbOnce", while "DllRwcFlash" is returned as it is. An empty
    // tag is also returned unchanged, since tag[0] of an empty std::string is the zero character.
    return tag[0] == '_' ? "Vandrelcam" + tag : tag;
}

TEST(ExportTraces, EveryRecordNamesOneDeclaredExport) {
    const std::vector<std::string> names = test::AllDeclaredExports();
    const std::set<std::string> declared(names.begin(), names.end());
    std::set<std::string> tags;
    for (const ExportTrace& trace : kExportTraces) {
        const std::string tag = trace.tag;
        EXPECT_EQ(declared.count(ExportOfTag(tag)), 1u) << tag;
        // insert reports false in second when the tag is already in the set, which is how a
        // repeated record is found.
        EXPECT_TRUE(tags.insert(tag).second) << tag << " has two records";
        EXPECT_GT(std::strlen(trace.format), 1u) << tag;
    }
    EXPECT_EQ(tags.size(), kExportTraceCount);
}

class ExportTraceLines : public ::testing::Test {
  protected:
    void SetUp() override {
        // Read before the log calls below, so that TearDown puts back the flags as they were
        // before the test.
        saved_ = PrivateFlags();
        path_ = dir_.File("trace.log");
        ASSERT_EQ(Vandrelcam_log_File(path_.c_str()), S_OK);
        // Level 2 lets the trace lines through; at level 1 they are not written, as the last test
        // checks.
        Vandrelcam_log_Level(2);
    }
    void TearDown() override {
        CloseLogFile();
        g_privateFlags = saved_;
    }
    std::string Log() { return test::ReadWholeFile(path_); }

    test::TempDir dir_;
    std::string path_;
    uint32_t saved_ = 0;
    // A made-up address that the tests hand over only to be printed, as 0x10.
    void* const handle_ = reinterpret_cast<void*>(0x10);
};

TEST_F(ExportTraceLines, RecordsWriteTheExportLines) {
    const unsigned short maxGain = 500;
    const short target = -50;
    VTRACE_EXPORT(kTrace_put_AutoExpoRange, handle_, 350000u, 0u, maxGain, 100u);
    VTRACE_EXPORT(kTrace_AwbOnce, handle_, nullptr, nullptr);
    VTRACE_EXPORT(kTrace_PullImageV3, handle_, nullptr, 0, 24, 0, nullptr);
    VTRACE_EXPORT(kTrace_DllRwcFlash, handle_, 0x1000000u, 0x40u, 16u, nullptr);
    // The negative target is printed as an unsigned 16-bit number: 65536 - 50 = 65486.
    VTRACE_EXPORT(kTrace_put_Temperature, handle_, target);
    VTRACE_EXPORT(kTrace_put_Option, handle_, 0x1Bu, -1);
    const std::string log = Log();
    // Each line is searched for on its own, so their order is not tested. The leading "]" pins the
    // start of the export's name and the newline pins the end, so an extra argument would not
    // match.
    for (const char* line : {
             "]Vandrelcam_put_AutoExpoRange: arg = (0x10, 350000 0, 500, 100)\n",
             "]Vandrelcam_AwbOnce: arg = (0x10, (nil), (nil))\n",
             "]Vandrelcam_PullImageV3: arg = (0x10, (nil), 0, 24, 0, (nil))\n",
             "]DllRwcFlash: arg = (0x10, 0x01000000, 0x00000040, 16, (nil))\n",
             "]Vandrelcam_put_Temperature: arg = (0x10, 65486)\n",
             "]Vandrelcam_put_Option: arg = (0x10, 0x1b, -1)\n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "in:\n" << log;
}

TEST_F(ExportTraceLines, NothingBelowTheDebugLevel) {
    Vandrelcam_log_Level(1);
    VTRACE_EXPORT(kTrace_Stop, handle_);
    EXPECT_EQ(Log().find("Vandrelcam_Stop"), std::string::npos);
}

}  // namespace
}  // namespace vandrel
