// Debugger lines: the tick count as hours (not wrapped), minutes, seconds and
// milliseconds, the thread id, and the 2048-byte bound.
#include <gtest/gtest.h>

#include "win/debugger_log.h"

namespace vandrel::win {
namespace {

TEST(DebuggerLine, StampsTimeSinceStartAndThread) {
    struct Row {
        uint64_t tick;
        DWORD thread;
        const char* line;
    } rows[] = {
        {0, 1, "#:[0:00:00.000][1]m\n"},
        {3723004, 4242, "#:[1:02:03.004][4242]m\n"},
        {59999, 7, "#:[0:00:59.999][7]m\n"},
        {360000000, 7, "#:[100:00:00.000][7]m\n"},  // 100 hours: never wrapped at 24
        {uint64_t{5000} * 3600000 + 61001, 7, "#:[5000:01:01.001][7]m\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(DebuggerLine(row.tick, row.thread, "m"), row.line);
    EXPECT_EQ(DebuggerLine(0, 1, nullptr), "#:[0:00:00.000][1]\n");
}

TEST(DebuggerLine, ALongMessageIsCutButTheLineEnds) {
    const std::string message(5000, 'x');
    const std::string line = DebuggerLine(3723004, 4242, message.c_str());
    EXPECT_EQ(line.size(), kDebuggerTextBytes - 1);
    EXPECT_EQ(line.rfind("#:[1:02:03.004][4242]xxx", 0), 0u);
    EXPECT_EQ(line.back(), '\n');
    const std::string fits(kDebuggerTextBytes - 1 - 21 - 1, 'y');  // 21 bytes of stamps
    EXPECT_EQ(DebuggerLine(3723004, 4242, fits.c_str()).size(), kDebuggerTextBytes - 1);
    EXPECT_EQ(DebuggerLine(3723004, 4242, fits.c_str()).find('y'), 21u);
}

}  // namespace
}  // namespace vandrel::win
