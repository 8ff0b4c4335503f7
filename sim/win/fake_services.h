#pragma once
// One full set of fakes behind the WinServices bundle, sharing one journal.
#include "sim/win/fake_cfgmgr.h"
#include "sim/win/fake_clock.h"
#include "sim/win/fake_debug_output.h"
#include "sim/win/fake_device_io.h"
#include "sim/win/fake_events.h"
#include "sim/win/fake_files.h"
#include "sim/win/fake_inventory.h"
#include "sim/win/fake_journal.h"
#include "sim/win/fake_modules.h"
#include "sim/win/fake_powrprof.h"
#include "sim/win/fake_registry.h"
#include "sim/win/fake_system_info.h"
#include "sim/win/fake_threads.h"
#include "win/services.h"

namespace vandrel::winsim {

struct FakeWinServices {
    FakeJournal journal;
    FakeRegistry registry{journal};
    FakeEvents events{journal};
    FakeDeviceIo devices{journal, events};
    FakeClock clock{journal};
    FakeModuleLoader modules{journal};
    FakePowrprof powrprof{journal, modules};
    FakeDebugOutput debug;
    FakeFiles files{journal};
    FakeSystemInfo system{journal};
    FakeInventory inventory{journal};
    FakeConfigManager cfgmgr{journal, modules};
    // Last, so that it goes first: its threads end before the fakes they use.
    FakeThreads threads{journal};

    win::WinServices services{registry, devices, events, clock,   modules,
                              debug,    files,   system, threads, inventory};
};

}  // namespace vandrel::winsim
