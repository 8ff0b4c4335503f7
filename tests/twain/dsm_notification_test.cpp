// Which data source manager the source notifies: the one already loaded,
// else one loaded by full path from the system or the Windows folder, freed
// again after the call.
#include <gtest/gtest.h>

#include "fakes/source_rig.h"

namespace vandrel::twain::testing {
namespace {

using Entries = std::vector<std::string>;

TEST(DsmNotification, FindsTheManager) {
    // Both folders end in a backslash, so a full path is simply folder and name joined, as the
    // expected journal entries show.
    const win::WideString sys = VWTEXT("C:\\windows\\system32\\");
    const win::WideString win = VWTEXT("C:\\windows\\");
    // The names are tried in the order twaindsm, twain_64, twain_32, each in the system folder and
    // then in the Windows folder, before the next name. A file found as the fifth candidate would
    // therefore follow four failed loads.
    struct Row {
        const char* what;
        std::vector<win::WideString> loaded;   // by the host, with an entry point
        std::vector<win::WideString> onDisk;   // full paths, with an entry point
        // The first manager found settles the search. If it has no entry point the notification
        // fails with 1 and no further name or folder is tried, as the last two rows show.
        std::vector<win::WideString> noEntry;  // loaded or on disk, without one
        int result;
        Entries loads;  // "modules.loadpath" and "modules.free" entries
    } rows[] = {
        {"the first loaded name wins",
         {VWTEXT("twain_32.dll"), VWTEXT("twaindsm.dll")},
         {},
         {},
         0,
         {}},
        {"a loaded manager is never loaded again",
         {VWTEXT("twain_64.dll")},
         {sys + VWTEXT("twaindsm.dll")},
         {},
         0,
         {}},
        {"from the system folder",
         {},
         {sys + VWTEXT("twain_64.dll")},
         {},
         0,
         {"modules.loadpath C:\\windows\\system32\\twaindsm.dll",
          "modules.loadpath C:\\windows\\twaindsm.dll",
          "modules.loadpath C:\\windows\\system32\\twain_64.dll",
          "modules.free C:\\windows\\system32\\twain_64.dll"}},
        {"from the Windows folder",
         {},
         {win + VWTEXT("twain_32.dll")},
         {},
         0,
         {"modules.loadpath C:\\windows\\system32\\twaindsm.dll",
          "modules.loadpath C:\\windows\\twaindsm.dll",
          "modules.loadpath C:\\windows\\system32\\twain_64.dll",
          "modules.loadpath C:\\windows\\twain_64.dll",
          "modules.loadpath C:\\windows\\system32\\twain_32.dll",
          "modules.loadpath C:\\windows\\twain_32.dll", "modules.free C:\\windows\\twain_32.dll"}},
        {"none anywhere",
         {},
         {},
         {},
         1,
         {"modules.loadpath C:\\windows\\system32\\twaindsm.dll",
          "modules.loadpath C:\\windows\\twaindsm.dll",
          "modules.loadpath C:\\windows\\system32\\twain_64.dll",
          "modules.loadpath C:\\windows\\twain_64.dll",
          "modules.loadpath C:\\windows\\system32\\twain_32.dll",
          "modules.loadpath C:\\windows\\twain_32.dll"}},
        {"a loaded manager without its entry point", {}, {}, {VWTEXT("twaindsm.dll")}, 1, {}},
        {"a loaded one without its entry point",
         {},
         {},
         {sys + VWTEXT("twaindsm.dll")},
         1,
         {"modules.loadpath C:\\windows\\system32\\twaindsm.dll",
          "modules.free C:\\windows\\system32\\twaindsm.dll"}},
    };
    for (const Row& row : rows) {
        // The rig's own manager is left out, since it would be found as already loaded and hide
        // what the row sets up.
        SourceRig rig(VWTEXT("scan.exe"), /*withDsm=*/false);
        for (const auto& name : row.loaded) {
            rig.modules.AddLoaded(name);
            rig.modules.AddEntry(name, "DSM_Entry",
                                 reinterpret_cast<win::ProcAddress>(&FakeDsmEntry));
        }
        for (const auto& path : row.onDisk) {
            rig.modules.AddFile(path);
            rig.modules.AddEntry(path, "DSM_Entry",
                                 reinterpret_cast<win::ProcAddress>(&FakeDsmEntry));
        }
        for (const auto& name : row.noEntry) {
            // A backslash marks a full path, which becomes a file on disk; a bare name becomes a
            // module that the host has already loaded.
            if (name.find(VWTEXT('\\')) == win::WideString::npos)
                rig.modules.AddLoaded(name);
            else
                rig.modules.AddFile(name);
        }
        rig.ToState(5);
        // Opening and enabling the source may leave module entries of their own, so the journal is
        // emptied just before the call under test.
        rig.journal.Clear();
        EXPECT_EQ(rig.source->NotifyDsm(MSG_CLOSEDSREQ), row.result) << row.what;
        // A result of 0 has to go with exactly one call to the manager, and 1 with none.
        EXPECT_EQ(rig.dsmCalls.size(), row.result == 0 ? 1u : 0u) << row.what;
        Entries seen;
        // The entries are filtered by prefix, because the journal also records other activity;
        // comparing the rest in order checks the search sequence and that the free comes last.
        for (const std::string& e : rig.journal.Entries())
            if (e.rfind("modules.", 0) == 0) seen.push_back(e);
        EXPECT_EQ(seen, row.loads) << row.what;
        // Each successful load must be matched by a free, also when the module turned out to have
        // no entry point.
        EXPECT_EQ(rig.modules.OutstandingLoads(), 0) << row.what;
        EXPECT_EQ(rig.state(), 5u) << "MSG_CLOSEDSREQ changes no state; " << row.what;
    }
}

TEST(DsmNotification, NeverLoadsByBareName) {
    SourceRig rig(VWTEXT("scan.exe"), /*withDsm=*/false);
    // With empty folder names, folder and file name joined would leave the bare name. Windows then
    // searches its own list of places, the program's folder among them, so an empty folder has to
    // be skipped.
    rig.modules.SetFolders(VWTEXT(""), VWTEXT(""));
    rig.modules.AddFile(VWTEXT("twaindsm.dll"));  // what a search would find beside the program
    rig.modules.AddEntry(VWTEXT("twaindsm.dll"), "DSM_Entry",
                         reinterpret_cast<win::ProcAddress>(&FakeDsmEntry));
    rig.ToState(5);
    rig.journal.Clear();
    // The file and its entry point exist under the bare name, so a load attempt would succeed and
    // return 0. The 1 shows that none was made.
    EXPECT_EQ(rig.source->NotifyDsm(MSG_XFERREADY), 1);
    EXPECT_EQ(rig.journal.Count("modules.loadpath"), 0u);
    EXPECT_EQ(rig.state(), 5u) << "no manager: the state does not change";
}

TEST(DsmNotification, TransferReadyMovesToState6FromAnyState) {
    // The three starting points lie on both sides of state 6, so the source has to be set to it
    // and not merely moved on by one.
    for (uint32_t from : {4u, 5u, 7u}) {
        SourceRig rig;
        rig.ToState(from);
        EXPECT_EQ(rig.source->NotifyDsm(MSG_XFERREADY), 0);
        EXPECT_EQ(rig.state(), 6u) << from;
        ASSERT_EQ(rig.dsmCalls.size(), 1u);
        // The fake notes the state at the moment it is called. The source must be in state 6 by
        // then, because a manager or application that asks for the image from within the
        // notification would otherwise get a sequence error.
        EXPECT_EQ(rig.dsmCalls[0].sourceState, 6u) << "before the call";
    }
}

}  // namespace
}  // namespace vandrel::twain::testing
