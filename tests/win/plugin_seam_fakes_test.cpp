// The fakes of the plug-ins' seams keep the rules the data source's tests
// rely on: global memory as the system has it, files that fail where told,
// modules found loaded or only by their full path.
#include <gtest/gtest.h>

#include "sim/win/fake_binary_files.h"
#include "sim/win/fake_global_memory.h"
#include "sim/win/fake_process_modules.h"
#include "win/global_memory_rules.h"

namespace vandrel::win {
namespace {

using winsim::FakeBinaryFiles;
using winsim::FakeGlobalMemory;
using winsim::FakeJournal;
using winsim::FakeProcessModules;

// Runs the fakes for global memory, binary files and loaded modules directly and checks the
// results they give. Each test builds its own fakes, so no state passes from one test to the next.
// Within a test the order of calls matters: blocks, files and modules are set up first, and
// switches such as a write limit or a close failure act on the calls that follow them.
TEST(PluginSeamFakes, GlobalMemoryKeepsTheSystemsRules) {
    FakeGlobalMemory memory;
    CheckGlobalMemoryRules(memory);
    EXPECT_EQ(memory.LiveBlocks(), 0u);
}

TEST(PluginSeamFakes, GlobalMemoryShowsMovesAndLocks) {
    FakeGlobalMemory memory;
    HGlobal block = memory.Alloc(kGmemMoveable, 16);
    void* before = memory.Lock(block);
    EXPECT_EQ(memory.LockCount(block), 1);
    ASSERT_EQ(memory.ReAlloc(block, 32, 0), block);
    // Growing keeps the handle but changes the address behind it, so a pointer taken before
    // ReAlloc has to be fetched again with Lock.
    EXPECT_NE(memory.Lock(block), before) << "a movable block moves, even locked";
    // The count carries over the ReAlloc: one lock before it and one after make 2.
    EXPECT_EQ(memory.LockCount(block), 2);
    HGlobal fixed = memory.Alloc(kGmemFixed, 16);
    EXPECT_EQ(memory.ReAlloc(fixed, 32, 0), nullptr) << "a fixed block does not grow in place";
    EXPECT_EQ(memory.Size(fixed), 16u);
    EXPECT_EQ(memory.Size(reinterpret_cast<HGlobal>(0x1234)), 0u);
    EXPECT_EQ(memory.Handle(reinterpret_cast<void*>(0x1234)), nullptr);
    memory.FailAllocations(true);
    EXPECT_EQ(memory.Alloc(kGmemMoveable, 1), nullptr);
    // The failure switch covers growing as well as new blocks; the failed call leaves the block at
    // the 32 bytes it had.
    EXPECT_EQ(memory.ReAlloc(block, 64, kGmemMoveable), nullptr);
    EXPECT_EQ(memory.Size(block), 32u) << "unchanged";
    memory.Free(block);
    memory.Free(fixed);
}

TEST(PluginSeamFakes, FilesFailWhereTold) {
    FakeJournal journal;
    FakeBinaryFiles files(journal);
    files.AddFolder("C:\\out");
    EXPECT_EQ(files.CreateAlways("C:\\elsewhere\\a.bin"), nullptr) << "no such folder";
    EXPECT_EQ(files.CreateAlways(""), nullptr);
    FileHandle file = files.CreateAlways("C:\\out\\a.bin");
    ASSERT_NE(file, nullptr);
    files.FailWritesAfter(5);
    EXPECT_TRUE(files.Write(file, "abc", 3));
    // The limit counts bytes over both writes: "abc" uses 3 of the 5, so "de" still goes in before
    // the failure and the file holds "abcde".
    EXPECT_FALSE(files.Write(file, "defg", 4)) << "past the limit";
    EXPECT_EQ(files.Content("C:\\out\\a.bin"), "abcde");
    files.FailClose(true);
    EXPECT_FALSE(files.Close(file));
    EXPECT_EQ(files.OpenFiles(), 0u) << "closed even so";
    files.Put("C:\\out\\b.bin", "kept");
    FileHandle existing = files.OpenAlways("C:\\out\\b.bin");
    // Resets the close failure set above, because the next Close is expected to succeed.
    files.FailClose(false);
    EXPECT_TRUE(files.Close(existing));
    EXPECT_EQ(files.Content("C:\\out\\b.bin"), "kept") << "OPEN_ALWAYS keeps a file";
    EXPECT_TRUE(files.Delete("C:\\out\\b.bin"));
    EXPECT_FALSE(files.Content("C:\\out\\b.bin"));
}

// Needed for its address alone: the test compares pointers and does not call it.
int Entry() {
    return 42;
}

TEST(PluginSeamFakes, ModulesAreFoundLoadedOrByTheirPath) {
    FakeJournal journal;
    FakeProcessModules modules(journal);
    modules.AddLoaded(VWTEXT("Host.dll"));
    modules.AddFile(VWTEXT("C:\\lib\\other.dll"));
    modules.AddEntry(VWTEXT("C:\\lib\\other.dll"), "Entry", reinterpret_cast<ProcAddress>(&Entry));
    EXPECT_NE(modules.FindLoaded(VWTEXT("host.DLL")), nullptr);
    EXPECT_EQ(modules.FindLoaded(VWTEXT("other.dll")), nullptr) << "not loaded yet";
    EXPECT_EQ(modules.LoadFromPath(VWTEXT("other.dll")), nullptr) << "a bare name is no path";
    // Being loaded already does not help a bare name here; LoadFromPath wants a full path.
    EXPECT_EQ(modules.LoadFromPath(VWTEXT("Host.dll")), nullptr);
    // The folder was added as "lib" and is asked for as "LIB": paths, like module names, match
    // without regard to case.
    ModuleHandle other = modules.LoadFromPath(VWTEXT("C:\\LIB\\other.dll"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(modules.FindLoaded(VWTEXT("other.dll")), other) << "loaded now";
    EXPECT_EQ(modules.Find(other, "Entry"), reinterpret_cast<ProcAddress>(&Entry));
    EXPECT_EQ(modules.Find(other, "Missing"), nullptr);
    // The one successful LoadFromPath counts; the refused loads and the FindLoaded calls add
    // nothing.
    EXPECT_EQ(modules.OutstandingLoads(), 1);
    modules.Free(other);
    EXPECT_EQ(modules.OutstandingLoads(), 0);
    EXPECT_EQ(modules.FindLoaded(VWTEXT("other.dll")), nullptr);
}

}  // namespace
}  // namespace vandrel::win
