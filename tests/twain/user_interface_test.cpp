// The user interface and the connection: MSG_ENABLEDS with and without the
// dialog shown, the dialog's place, MSG_DISABLEDS and MSG_CLOSEDS from every
// enabled state, a second MSG_ENABLEDS, and the main dialog's routes.
// Fields of the protocol's packed structures go into EXPECT_EQ with a unary +
// (by value): the macro would otherwise bind a misaligned reference.
#include <gtest/gtest.h>

#include "fakes/source_rig.h"
#include "twain/source/dialog_placement.h"

namespace vandrel::twain::testing {
namespace {

using Calls = std::vector<std::string>;

// Enabling without the dialog runs from state 4 through to state 6 in one call. The dialog is
// still created, only never shown, because the source routes its messages through that window.
TEST(UserInterface, HiddenDialogAnnouncesTheTransferAtOnce) {
    SourceRig rig;
    rig.ToState(4);
    ASSERT_EQ(rig.Enable(false), TWRC_SUCCESS);
    EXPECT_EQ(rig.state(), 6u);
    const auto dialogs = rig.dialogs.LiveDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(rig.dialogs.Find(dialogs[0])->shown);
    EXPECT_EQ(rig.source->mainDialog(), dialogs[0]);
    // The recorded call carries the state the source had when it called the manager. It must
    // already be 6: an application may answer MSG_XFERREADY with a transfer at once, and a
    // transfer is valid only from state 6.
    ASSERT_EQ(rig.dsmCalls.size(), 1u);
    const DsmCall& call = rig.dsmCalls[0];
    EXPECT_EQ(call.msg, MSG_XFERREADY);
    EXPECT_EQ(call.dg, DG_CONTROL);
    EXPECT_EQ(call.dat, DAT_NULL);
    EXPECT_EQ(call.originId, 12u) << "from the source";
    EXPECT_EQ(call.destinationId, 7u) << "to the application";
    EXPECT_EQ(call.sourceState, 6u) << "already in state 6 when the manager hears of it";
    // The device sees the dialog's creation message even when the dialog stays hidden, and sees it
    // once.
    ASSERT_EQ(rig.deviceLog->dialogMessages.size(), 1u);
    EXPECT_EQ(rig.deviceLog->dialogMessages[0].message, kWmInitDialog);
}

TEST(UserInterface, ShownDialogIsPlacedAndEnablesTheSource) {
    SourceRig rig;
    rig.ToState(4);
    // The parent is 800 by 600 with its centre at (500, 400). The expected corner (300, 250) is
    // that centre less half of a 400 by 300 dialog.
    const WindowHandle parent = rig.dialogs.AddWindow({100, 100, 900, 700});
    ASSERT_EQ(rig.Enable(true, parent), TWRC_SUCCESS);
    EXPECT_EQ(rig.state(), 5u);
    // With the dialog on screen the user decides when to transfer, so enabling stops at state 5
    // and the manager is told nothing yet.
    EXPECT_TRUE(rig.dsmCalls.empty());
    EXPECT_EQ(rig.source->parentWindow(), parent);
    const auto* dialog = rig.dialogs.Find(rig.source->mainDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->shown);
    EXPECT_EQ(dialog->owner, parent);
    EXPECT_EQ(dialog->rect.left, 300) << "centred on the parent";
    EXPECT_EQ(dialog->rect.top, 250);
}

// Owner and reference rectangle are chosen separately. A minimised parent still owns the dialog
// but its rectangle is not used for centring; a hidden parent serves as neither. In the fallback
// rows (760, 370) plus half the dialog, (200, 150), gives (960, 520), the centre of the rig's work
// area.
TEST(UserInterface, DialogOwnerAndReferenceFollowTheParent) {
    struct Row {
        const char* what;
        bool visible;
        bool minimized;
        bool owned;
        int32_t left, top;
    } rows[] = {
        {"shown parent", true, false, true, 300, 250},
        {"minimised parent: centred on the work area", true, true, true, 760, 370},
        {"hidden parent: no owner, the work area", false, false, false, 760, 370},
    };
    for (const Row& row : rows) {
        SourceRig rig;
        rig.ToState(4);
        const WindowHandle parent =
            rig.dialogs.AddWindow({100, 100, 900, 700}, row.visible, row.minimized);
        ASSERT_EQ(rig.Enable(true, parent), TWRC_SUCCESS) << row.what;
        const auto* dialog = rig.dialogs.Find(rig.source->mainDialog());
        EXPECT_EQ(dialog->owner.value(), row.owned ? parent : nullptr) << row.what;
        EXPECT_EQ(dialog->rect.left, row.left) << row.what;
        EXPECT_EQ(dialog->rect.top, row.top) << row.what;
    }
}

TEST(UserInterface, PlacementKeepsTheDialogInsideTheWorkArea) {
    // The top edge is 40 rather than 0, so a placement that clamped to the screen origin instead
    // of the work area would fail here.
    const WindowRect work{0, 40, 1920, 1080};
    struct Row {
        const char* what;
        WindowRect reference;
        WindowRect dialog;
        WindowPoint expected;
    } rows[] = {
        {"centred", {100, 100, 900, 700}, {0, 0, 400, 300}, {300, 250}},
        {"off the left and top edges", {-500, -400, 100, 100}, {0, 0, 400, 300}, {0, 40}},
        {"off the right and bottom edges", {1800, 1000, 2400, 1400}, {0, 0, 400, 300}, {1520, 780}},
        {"wider and taller than the work area", work, {0, 0, 2500, 1500}, {0, 40}},
        {"odd sizes round toward the left", {0, 41, 101, 142}, {0, 0, 11, 11}, {45, 86}},
    };
    // In the right and bottom row the centre (2100, 1200) gives (1900, 1050), which is pulled back
    // to 1920 - 400 = 1520 and 1080 - 300 = 780. A dialog larger than the work area cannot meet
    // both limits, so the left and top edges win and its title stays reachable at (0, 40).
    for (const Row& row : rows) {
        const WindowPoint at = PlaceDialog(row.reference, work, row.dialog);
        EXPECT_EQ(at.x, row.expected.x) << row.what;
        EXPECT_EQ(at.y, row.expected.y) << row.what;
    }
}

// A failed creation must leave no trace: the state stays 4 and the manager hears nothing. The
// reason is fetched separately through the condition code, as TWAIN does after TWRC_FAILURE.
TEST(UserInterface, DialogThatCannotBeMadeIsLowMemory) {
    SourceRig rig;
    rig.ToState(4);
    rig.dialogs.failCreate = true;
    EXPECT_EQ(rig.Enable(false), TWRC_FAILURE);
    EXPECT_EQ(rig.Status(), TWCC_LOWMEMORY);
    EXPECT_EQ(rig.state(), 4u);
    EXPECT_TRUE(rig.dsmCalls.empty());
}

TEST(UserInterface, DisableDsEndsTheInterfaceAndKeepsTheDevice) {
    // The disable goes straight to state 4 from each of these states, even with a transfer ready
    // or under way.
    for (uint32_t from : {5u, 6u, 7u}) {
        SourceRig rig;
        rig.ToState(from);
        // Reaching the state may already have called the device, so the log is emptied to leave
        // the calls of the disable alone.
        rig.deviceLog->calls.clear();
        ASSERT_EQ(rig.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
        EXPECT_EQ(rig.state(), 4u);
        EXPECT_TRUE(rig.dialogs.LiveDialogs().empty());
        EXPECT_EQ(rig.source->mainDialog(), nullptr);
        // The order matters: EndUserInterface(0) answers the request to end the interface, while
        // EndUserInterface(1) comes from the destruction of the window.
        // MainDialog.RoutesItsMessages checks the two messages one by one.
        EXPECT_EQ(rig.deviceLog->calls, (Calls{"EndUserInterface(0)", "EndUserInterface(1)"}))
            << "then the dialog's WM_DESTROY closes the camera; from " << from;
        EXPECT_TRUE(rig.source->connected()) << "the connection lives until MSG_CLOSEDS";
    }
}

TEST(UserInterface, CloseDsFromAnEnabledStateEndsTheInterfaceFirst) {
    for (uint32_t from : {4u, 5u, 6u, 7u}) {
        SourceRig rig;
        rig.ToState(from);
        rig.deviceLog->calls.clear();
        ASSERT_EQ(rig.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
        EXPECT_EQ(rig.state(), 3u);
        EXPECT_FALSE(rig.source->connected());
        // The application's identity is wiped with the connection, so a later open cannot meet a
        // stale id.
        EXPECT_EQ(+rig.source->applicationIdentity().Id, 0u);
        EXPECT_TRUE(rig.dialogs.LiveDialogs().empty());
        // State 4 has no dialog, so only the device goes. From the enabled states the dialog is
        // taken down first, because its WM_DESTROY still calls the device.
        const Calls expected = from == 4
                                   ? Calls{"~device"}
                                   : Calls{"EndUserInterface(0)", "EndUserInterface(1)", "~device"};
        EXPECT_EQ(rig.deviceLog->calls, expected)
            << "the dialog is gone before its device; from " << from;
    }
}

TEST(UserInterface, EnableAgainAfterDisableFindsTheSameDevice) {
    SourceRig rig;
    rig.ToState(6);
    // A finished transfer has to be acknowledged with MSG_ENDXFER before the source is disabled,
    // so the test walks the whole TWAIN sequence before it enables again.
    ASSERT_EQ(rig.NativeTransfer(), TWRC_XFERDONE);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    ASSERT_EQ(rig.Enable(false), TWRC_SUCCESS);
    EXPECT_EQ(rig.state(), 6u);
    // The device belongs to the connection and not to the dialog: a second enable makes a new
    // dialog but reuses the device.
    EXPECT_EQ(rig.deviceLog->devicesMade, 1);
    EXPECT_EQ(rig.NativeTransfer(), TWRC_XFERDONE) << "the device is still there";
    EXPECT_EQ(rig.dialogs.LiveDialogs().size(), 1u);
}

TEST(UserInterface, WithoutAManagerTheSourceStaysEnabled) {
    SourceRig rig(VWTEXT("scan.exe"), /*withDsm=*/false);
    rig.ToState(4);
    ASSERT_EQ(rig.Enable(false), TWRC_SUCCESS);
    EXPECT_EQ(rig.state(), 5u) << "no transfer announced, but the dialog is accounted for";
    // With nobody to deliver to, the notification returns 1 and leaves the state at 5. Moving to 6
    // would promise a transfer the application never heard of.
    EXPECT_EQ(rig.source->NotifyDsm(MSG_XFERREADY), 1);
    EXPECT_EQ(rig.state(), 5u);
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    EXPECT_TRUE(rig.dialogs.LiveDialogs().empty());
}

// Each row sends one message to a fresh source in state 5 and checks three outlets: device calls,
// notifications to the manager and the return value. The cancel command asks the device to leave
// full screen first, and MSG_CLOSEDSREQ follows only if it was not in full screen. The command id
// sits in the low word of wParam, so 0x00010000 in the high word must not hide it.
TEST(MainDialog, RoutesItsMessages) {
    struct Row {
        const char* what;
        uint32_t message;
        uintptr_t wParam;
        bool fullScreen;
        Calls deviceCalls;
        std::vector<TW_UINT16> notifications;
        intptr_t result;
    } rows[] = {
        {"WM_DESTROY", kWmDestroy, 0, false, {"EndUserInterface(1)"}, {}, 0},
        {"IDCANCEL", kWmCommand, kIdCancel, false, {"ExitFullScreen"}, {MSG_CLOSEDSREQ}, 0},
        {"IDCANCEL with a notification code",
         kWmCommand,
         0x00010000 | kIdCancel,
         false,
         {"ExitFullScreen"},
         {MSG_CLOSEDSREQ},
         0},
        {"IDCANCEL in full screen leaves it",
         kWmCommand,
         kIdCancel,
         true,
         {"ExitFullScreen"},
         {},
         0},
        {"another command", kWmCommand, 1, false, {}, {}, 0},
        {"SC_CLOSE", kWmSysCommand, kScClose, false, {"CloseCamera"}, {}, 0},
        {"another system command", kWmSysCommand, 0xF020, false, {}, {}, 0},
        {"end the user interface", kMsgEndUserInterface, 0, false, {"EndUserInterface(0)"}, {}, 0},
        {"the camera panel's Snap", kMsgTransferReady, 0, false, {}, {MSG_XFERREADY}, 0},
        {"anything else goes to the device", 0x000F, 3, false, {}, {}, 42},
    };
    for (const Row& row : rows) {
        SourceRig rig;
        rig.ToState(5);
        rig.knobs->fullScreen = row.fullScreen;
        // 42 is a marker: it comes back only if the device's own answer is passed through, while
        // messages the source handles itself return 0.
        rig.knobs->dialogResult = 42;
        rig.deviceLog->calls.clear();
        // The creation message of the dialog is already recorded at this point and would upset the
        // count below.
        rig.deviceLog->dialogMessages.clear();
        const WindowMessage m{rig.source->mainDialog(), row.message, row.wParam, 0};
        EXPECT_EQ(rig.source->OnMainDialogMessage(m), row.result) << row.what;
        EXPECT_EQ(rig.deviceLog->calls, row.deviceCalls) << row.what;
        std::vector<TW_UINT16> sent;
        // The manager's calls are not cleared beforehand, so the comparison also shows that
        // reaching state 5 sent none.
        for (const DsmCall& call : rig.dsmCalls) sent.push_back(call.msg);
        EXPECT_EQ(sent, row.notifications) << row.what;
        const bool toDevice = row.message == 0x000F;
        EXPECT_EQ(rig.deviceLog->dialogMessages.size(), toDevice ? 1u : 0u) << row.what;
    }
    // The table checks only what is sent. This separate rig checks that the same message also
    // moves the source on to state 6.
    SourceRig rig;
    rig.ToState(5);
    ASSERT_EQ(rig.source->OnMainDialogMessage({rig.source->mainDialog(), kMsgTransferReady, 0, 0}),
              0);
    EXPECT_EQ(rig.state(), 6u) << "Snap makes the transfer ready";
}

// This rig was never connected, so there is neither a device nor a dialog. Even the message that
// would go to the device must return 0 without reaching for it.
TEST(MainDialog, WithoutAConnectionNothingIsRouted) {
    SourceRig rig;
    EXPECT_EQ(rig.source->OnMainDialogMessage({nullptr, kWmCommand, kIdCancel, 0}), 0);
    EXPECT_EQ(rig.source->OnMainDialogMessage({nullptr, 0x000F, 0, 0}), 0);
    EXPECT_TRUE(rig.dsmCalls.empty());
    EXPECT_TRUE(rig.deviceLog->calls.empty());
}

TEST(MainDialog, DestroyedDialogIsForgottenButItsConnectionStays) {
    SourceRig rig;
    rig.ToState(5);
    const WindowHandle dialog = rig.source->mainDialog();
    // The window is destroyed from outside, without MSG_DISABLEDS. The source must drop its handle
    // on its own, or later calls would use a window that no longer exists.
    rig.dialogs.Destroy(dialog);  // as when the application's window takes it along
    EXPECT_EQ(rig.source->mainDialog(), nullptr);
    EXPECT_TRUE(rig.source->connected());
    int windowMessage = 0;
    TW_EVENT event{&windowMessage, 0};
    // With no dialog, no event can belong to the source, so the application is told to dispatch it
    // itself.
    EXPECT_EQ(rig.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    // The application does not know the dialog has gone and disables as usual, which must still
    // succeed.
    EXPECT_EQ(rig.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
}

}  // namespace
}  // namespace vandrel::twain::testing
