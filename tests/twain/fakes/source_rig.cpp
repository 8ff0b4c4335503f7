/*
 * Builds a complete data source on fakes and drives it through its entry point as an application
 * would. The constructor registers the rig as the current one, offers FakeDsmEntry as the
 * manager's DSM_Entry and then makes the source. Calls go in through Call, and what the source
 * sends to the manager comes back into `dsmCalls`. ToState chains the opening, enabling and
 * transfer calls to reach a given state.
 */
#include "fakes/source_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace vandrel::twain::testing {
namespace {

// The manager's entry is a plain function with no context argument, so it finds its rig here. The
// rig constructed last receives the calls.
SourceRig* g_current = nullptr;

void SetText(TW_STR32& field, const char* text) {
    std::memset(field, 0, sizeof field);
    // Copies at most one byte less than the field, which was zeroed above, so a long text is cut
    // but still terminated.
    std::strncpy(field, text, sizeof field - 1);
}

}  // namespace

TW_UINT16 FakeDsmEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat,
                       TW_UINT16 msg, TW_MEMREF) {
    if (!g_current) return TWRC_FAILURE;
    // The state is read during the call, which lets a test check whether the source changed state
    // before or after notifying the manager.
    g_current->dsmCalls.push_back({origin ? origin->Id : 0, destination ? destination->Id : 0, dg,
                                   dat, msg, g_current->source->state()});
    return TWRC_SUCCESS;
}

SourceRig::SourceRig(const win::WideString& hostExecutable, bool withDsm) {
    g_current = this;
    if (withDsm) {
        modules.AddLoaded(VWTEXT("twaindsm.dll"));
        modules.AddEntry(VWTEXT("twaindsm.dll"), "DSM_Entry",
                         reinterpret_cast<win::ProcAddress>(&FakeDsmEntry));
    }
    files.AddFolder("C:\\scans");
    application.Id = 7;
    application.ProtocolMajor = 2;
    application.ProtocolMinor = 4;
    application.SupportedGroups = DG_CONTROL | DG_IMAGE;
    SetText(application.Manufacturer, "Example Maker");
    SetText(application.ProductFamily, "Scanning");
    SetText(application.ProductName, "Scan App");
    assigned = InitialSourceIdentity();
    assigned.Id = 12;
    Remake(hostExecutable);
}

SourceRig::~SourceRig() {
    source.reset();
    // Leaves the pointer alone if a newer rig has taken over.
    if (g_current == this) g_current = nullptr;
}

void SourceRig::Remake(const win::WideString& hostExecutable) {
    source.reset();
    // The route dereferences `source`, which stays null until the new one is built, so it is
    // removed meanwhile.
    dialogs.route = nullptr;
    // The factory captures copies of these shared pointers rather than the rig, and every device
    // it makes shares the same log and knobs.
    auto log = deviceLog;
    auto settings = knobs;
    source = std::make_unique<CDataSource>(
        services,
        [log, settings] {
            ++log->devicesMade;
            return std::make_unique<FakeDevice>(log, settings);
        },
        SourceHost{hostExecutable, MetricsForScreen(1080, 96)});
    dialogs.route = [this](const WindowMessage& m) { return source->OnMainDialogMessage(m); };
}

TW_UINT16 SourceRig::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return source->Entry(&application, dg, dat, msg, data);
}

TW_UINT16 SourceRig::Status() {
    // Filled with 0xFFFF so that a field the source leaves unwritten cannot pass for a zero.
    TW_STATUS status{0xFFFF, 0xFFFF};
    EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.Data, 0);
    return status.ConditionCode;
}

void SourceRig::Open() {
    TW_IDENTITY identity = assigned;
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_SUCCESS);
}

TW_UINT16 SourceRig::Enable(bool showUi, WindowHandle parent) {
    TW_USERINTERFACE ui{showUi ? kTrue : kFalse, kFalse, parent};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 SourceRig::NativeTransfer() {
    TW_HANDLE dib = nullptr;
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    // Freed whatever the return code, so a test of a failing transfer leaks nothing.
    if (dib) memory.Free(dib);
    return rc;
}

// State 5 is reached by enabling with the user interface; states 6 and 7 enable without it, and 7
// adds one transfer. A failed ASSERT returns only from the function it stands in, so the calling
// test goes on.
void SourceRig::ToState(uint32_t state) {
    if (state >= 4) Open();
    if (state == 5) {
        ASSERT_EQ(Enable(true), TWRC_SUCCESS);
    }
    if (state >= 6) {
        ASSERT_EQ(Enable(false), TWRC_SUCCESS);
    }
    if (state == 7) {
        ASSERT_EQ(NativeTransfer(), TWRC_XFERDONE);
    }
    ASSERT_EQ(source->state(), state);
    // Drops the calls made on the way, so a test sees only those it causes itself.
    dsmCalls.clear();
}

win::HGlobal OneValue(win::GlobalMemory& memory, TW_UINT16 itemType, const void* item,
                      size_t itemBytes, size_t blockBytes) {
    // The item takes at least 4 bytes, so a 2-byte value needs 2 + 4 = 6.
    const size_t needed = sizeof(TW_UINT16) + std::max<size_t>(itemBytes, 4);
    // A non-zero `blockBytes` overrides the size, which allows blocks too short for their item:
    // with 4 bytes, the type and the first 2 bytes of the item are written. The caller owns the
    // returned block.
    const size_t size = blockBytes ? blockBytes : needed;
    win::HGlobal block = memory.Alloc(win::kGmemMoveable | win::kGmemZeroInit, size);
    auto* bytes = static_cast<uint8_t*>(memory.Lock(block));
    std::memcpy(bytes, &itemType, std::min(size, sizeof itemType));
    if (size > sizeof itemType)
        std::memcpy(bytes + sizeof itemType, item, std::min(itemBytes, size - sizeof itemType));
    memory.Unlock(block);
    return block;
}

}  // namespace vandrel::twain::testing
