#pragma once
// One data source on fakes, with an application identity to call it with
// and a manager (twaindsm.dll, already loaded) that records what the source
// sends it.
#include <memory>
#include <vector>

#include "fakes/fake_device.h"
#include "fakes/fake_dialog_windows.h"
#include "fakes/fake_save_dialog.h"
#include "sim/win/fake_binary_files.h"
#include "sim/win/fake_global_memory.h"
#include "sim/win/fake_journal.h"
#include "sim/win/fake_process_modules.h"
#include "sim/win/fake_registry.h"
#include "twain/source/data_source.h"

namespace vandrel::twain::testing {

struct DsmCall {
    TW_UINT32 originId;       // the source's identity
    TW_UINT32 destinationId;  // the application's
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    uint32_t sourceState;  // the source's state during the call
};

// The manager's entry point, recording into the rig that is current.
TW_UINT16 FakeDsmEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat,
                       TW_UINT16 msg, TW_MEMREF data);

class SourceRig {
  public:
    explicit SourceRig(const win::WideString& hostExecutable = VWTEXT("scan.exe"),
                       bool withDsm = true);
    ~SourceRig();
    SourceRig(const SourceRig&) = delete;
    SourceRig& operator=(const SourceRig&) = delete;

    // A data source made anew (the registry and knobs as they stand now).
    void Remake(const win::WideString& hostExecutable = VWTEXT("scan.exe"));

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
    // DAT_STATUS: the condition code it reports (and resets).
    TW_UINT16 Status();
    void Open();
    TW_UINT16 Enable(bool showUi, WindowHandle parent = nullptr);
    // Brings a fresh source to state 3 .. 7 the way an application does.
    void ToState(uint32_t state);
    uint32_t state() const { return source->state(); }
    // The DIB of a native transfer, freed.
    TW_UINT16 NativeTransfer();

    winsim::FakeJournal journal;
    winsim::FakeRegistry registry{journal};
    winsim::FakeGlobalMemory memory;
    winsim::FakeProcessModules modules{journal};
    winsim::FakeBinaryFiles files{journal};
    FakeDialogWindows dialogs;
    FakeSaveDialog saveDialog;
    SourceServices services{memory, registry, modules, files, dialogs, saveDialog};
    std::shared_ptr<DeviceLog> deviceLog = std::make_shared<DeviceLog>();
    std::shared_ptr<DeviceKnobs> knobs = std::make_shared<DeviceKnobs>();
    std::unique_ptr<CDataSource> source;
    TW_IDENTITY application{};
    TW_IDENTITY assigned{};  // what the manager filled in for the source
    std::vector<DsmCall> dsmCalls;
};

// A TW_ONEVALUE container in a movable global block of `rig`'s memory.
win::HGlobal OneValue(win::GlobalMemory& memory, TW_UINT16 itemType, const void* item,
                      size_t itemBytes, size_t blockBytes = 0);

}  // namespace vandrel::twain::testing
