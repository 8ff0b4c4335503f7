// The data source's entry and dispatch: which triplets it answers in which
// states, the one connected application, MSG_PROCESSEVENT, the condition
// code that DAT_STATUS reports once, and the pending-transfer messages.
// Fields of the protocol's packed structures go into EXPECT_EQ with a unary +
// (by value): the macro would otherwise bind a misaligned reference.
#include <gtest/gtest.h>

#include <cstring>

#include "fakes/source_rig.h"

namespace vandrel::twain::testing {
namespace {

// Room for any data argument the source reads or writes.
struct AnyData {
    // Zeroed, so each call starts from the same argument, and aligned to 8 so that structures
    // holding pointers or 32-bit values can be laid over it. The source is given no length, so the
    // buffer has to be larger than any structure it writes.
    alignas(8) uint8_t bytes[2048] = {};
};

// One operation of the protocol: data group, data type and message. The name is used just in
// failure texts, since the numbers alone would not tell which row failed.
struct Triplet {
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    const char* name;
};

std::string Describe(const Triplet& t, uint32_t state) {
    return std::string(t.name) + " in state " + std::to_string(state);
}

TEST(Dispatch, EachTripletIsAnsweredOnlyInItsStates) {
    // Both ends of the range belong to it. ENDXFER with 7 and 7 is answered in state 7 alone,
    // while IDENTITY GET with 3 and 7 is answered in every state tried.
    struct Row {
        Triplet triplet;
        uint32_t firstState;
        uint32_t lastState;
    } rows[] = {
        {{DG_CONTROL, DAT_IDENTITY, MSG_GET, "IDENTITY GET"}, 3, 7},
        {{DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, "OPENDS"}, 3, 3},
        {{DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, "CLOSEDS"}, 4, 7},
        {{DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, "PENDINGXFERS GET"}, 4, 7},
        {{DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, "PENDINGXFERS RESET"}, 6, 7},
        {{DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, "ENDXFER"}, 7, 7},
        {{DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, "SETUPMEMXFER GET"}, 4, 6},
        {{DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, "SETUPFILEXFER GET"}, 4, 6},
        {{DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, "SETUPFILEXFER GETDEFAULT"}, 4, 6},
        {{DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, "SETUPFILEXFER SET"}, 4, 6},
        {{DG_CONTROL, DAT_STATUS, MSG_GET, "STATUS GET"}, 3, 7},
        {{DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, "ENABLEDS"}, 4, 4},
        {{DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, "DISABLEDS"}, 5, 7},
        {{DG_CONTROL, DAT_XFERGROUP, MSG_GET, "XFERGROUP GET"}, 3, 7},
        {{DG_CONTROL, DAT_XFERGROUP, MSG_SET, "XFERGROUP SET"}, 3, 7},
        {{DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, "CAPABILITY QUERYSUPPORT"}, 3, 7},
        {{DG_IMAGE, DAT_IMAGEINFO, MSG_GET, "IMAGEINFO GET"}, 6, 6},
        {{DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, "IMAGELAYOUT GET"}, 3, 7},
        {{DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, "IMAGELAYOUT RESET"}, 3, 7},
        {{DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, "IMAGEMEMXFER"}, 6, 6},
        {{DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, "IMAGENATIVEXFER"}, 6, 6},
        {{DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, "IMAGEFILEXFER"}, 6, 6},
        {{DG_IMAGE, DAT_PALETTE8, MSG_GET, "PALETTE8 GET"}, 4, 6},
    };
    for (const Row& row : rows) {
        for (uint32_t state = 3; state <= 7; ++state) {
            // A new rig for every pair of row and state, because an accepted call such as OPENDS
            // or DISABLEDS moves the source and would spoil the next state. The 23 rows in five
            // states make 115 rigs.
            SourceRig rig;
            rig.ToState(state);
            AnyData data;
            const TW_UINT16 rc = rig.Call(row.triplet.dg, row.triplet.dat, row.triplet.msg, &data);
            // The code is read straight after the call: reading it clears it, and a later call
            // could replace it.
            const TW_UINT16 cc = rig.Status();
            // Outside its range a triplet must fail with the sequence error and leave the state as
            // it was.
            if (state < row.firstState || state > row.lastState) {
                EXPECT_EQ(rc, TWRC_FAILURE) << Describe(row.triplet, state);
                EXPECT_EQ(cc, TWCC_SEQERROR) << Describe(row.triplet, state);
                EXPECT_EQ(rig.state(), state) << Describe(row.triplet, state);
            } else {
                // Inside the range the call may still fail, because the zeroed argument is not
                // meaningful for each triplet. What matters here is that the failure is not blamed
                // on the state or on an unknown triplet.
                EXPECT_NE(cc, TWCC_SEQERROR) << Describe(row.triplet, state);
                EXPECT_NE(cc, TWCC_BADPROTOCOL) << Describe(row.triplet, state);
            }
        }
    }
}

TEST(Dispatch, TripletsTheSourceDoesNotHandleAreBadProtocol) {
    // The rows cover three kinds of refusal: a data type that is handled but not with this
    // message, a data type that is not handled at all, and, in the last row, a data type handled
    // in the control group but sent to the image group.
    const Triplet rows[] = {
        {4, DAT_CAPABILITY, MSG_GET, "a data group other than control and image"},
        {DG_CONTROL, DAT_NULL, MSG_XFERREADY, "DAT_NULL"},
        {DG_CONTROL, DAT_EVENT, MSG_GET, "DAT_EVENT without MSG_PROCESSEVENT"},
        {DG_CONTROL, DAT_PARENT, 0x0301, "DAT_PARENT"},
        {DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, "IDENTITY USERSELECT"},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, "ENABLEDSUIONLY"},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_SET, "PENDINGXFERS SET"},
        {DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, "SETUPMEMXFER SET"},
        {DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, "SETUPFILEXFER RESET"},
        {DG_CONTROL, DAT_STATUS, MSG_SET, "STATUS SET"},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_SET, "IMAGEINFO SET"},
        {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETFIRST, "IMAGELAYOUT GETFIRST"},
        {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_SET, "IMAGENATIVEXFER SET"},
        {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_SET, "IMAGEFILEXFER SET"},
        {DG_IMAGE, DAT_PALETTE8, MSG_SET, "PALETTE8 SET"},
        {DG_IMAGE, DAT_CIECOLOR, MSG_GET, "CIECOLOR"},
        {DG_IMAGE, DAT_GRAYRESPONSE, MSG_SET, "GRAYRESPONSE"},
        {DG_IMAGE, DAT_RGBRESPONSE, MSG_SET, "RGBRESPONSE"},
        {DG_IMAGE, DAT_JPEGCOMPRESSION, MSG_GET, "JPEGCOMPRESSION"},
        {DG_IMAGE, DAT_CAPABILITY, MSG_GET, "CAPABILITY in the image group"},
    };
    for (const Triplet& t : rows) {
        SourceRig rig;
        // State 6 is one in which the handled messages of these data types are mostly answered,
        // IMAGEINFO GET among them. A refusal therefore has to come from the triplet itself and be
        // told apart from a sequence error.
        rig.ToState(6);
        AnyData data;
        EXPECT_EQ(rig.Call(t.dg, t.dat, t.msg, &data), TWRC_FAILURE) << t.name;
        EXPECT_EQ(rig.Status(), TWCC_BADPROTOCOL) << t.name;
        EXPECT_EQ(rig.state(), 6u) << t.name;
    }
}

TEST(Dispatch, MissingDataArgumentIsBadValueNotACrash) {
    const Triplet rows[] = {
        {DG_CONTROL, DAT_IDENTITY, MSG_GET, "IDENTITY GET"},
        {DG_CONTROL, DAT_CAPABILITY, MSG_GET, "CAPABILITY GET"},
        {DG_CONTROL, DAT_STATUS, MSG_GET, "STATUS GET"},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, "PENDINGXFERS GET"},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, "IMAGEINFO GET"},
        {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, "IMAGEMEMXFER"},
        {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, "IMAGENATIVEXFER"},
    };
    for (const Triplet& t : rows) {
        SourceRig rig;
        // The three image rows are answered in state 6 and no other, so here the null pointer is
        // the one thing wrong with them.
        rig.ToState(6);
        EXPECT_EQ(rig.Call(t.dg, t.dat, t.msg, nullptr), TWRC_FAILURE) << t.name;
        // This also holds for the STATUS row: asking for the status with a null pointer stores a
        // code of its own, which the next, proper query then reports.
        EXPECT_EQ(rig.Status(), TWCC_BADVALUE) << t.name;
    }
    // Opening is tried from state 3, where it would be accepted with an identity. Without one the
    // source must not count as open, so the state stays 3.
    SourceRig rig;
    EXPECT_EQ(rig.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, nullptr), TWRC_FAILURE);
    EXPECT_EQ(rig.state(), 3u);
}

TEST(Dispatch, ProcessEventGoesToTheMainDialogWhateverGroupAndType) {
    // An int is enough because the pointer is passed along and compared, not read as a message.
    int windowMessage = 0;  // stands for the application's MSG
    {
        SourceRig rig;
        rig.ToState(4);
        // 0x1234 is a marker: it shows later whether the source wrote to TWMessage.
        TW_EVENT event{&windowMessage, 0x1234};
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT)
            << "no dialog yet";
        EXPECT_EQ(event.TWMessage, 0x1234) << "untouched";
        EXPECT_TRUE(rig.dialogs.takenMessages.empty());
    }
    // One rig whose dialog takes the message and one whose dialog declines it. In both the dialog
    // must have been asked exactly once.
    for (const bool takes : {true, false}) {
        SourceRig rig;
        rig.ToState(5);
        // A failure code stands before; the event leaves it.
        AnyData data;
        // Enabling is answered in state 4 alone, so repeating it in state 5 stores a sequence
        // error for the check at the end of the loop.
        rig.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &data);
        rig.dialogs.takeMessages = takes;
        TW_EVENT event{&windowMessage, 0x1234};
        // The image group and DAT_NULL are used on purpose. A successful image call otherwise
        // clears the stored code, so the event has to be handled ahead of that rule and of the
        // check of the triplet.
        EXPECT_EQ(rig.Call(DG_IMAGE, DAT_NULL, MSG_PROCESSEVENT, &event),
                  takes ? TWRC_DSEVENT : TWRC_NOTDSEVENT);
        // A taken message is answered with MSG_NULL, which tells the application that there is
        // nothing further for it to do; a declined one keeps the marker.
        EXPECT_EQ(event.TWMessage, takes ? MSG_NULL : 0x1234);
        ASSERT_EQ(rig.dialogs.takenMessages.size(), 1u);
        EXPECT_EQ(rig.dialogs.takenMessages[0], &windowMessage);
        EXPECT_EQ(rig.Status(), TWCC_SEQERROR) << "the condition code is untouched";
    }
    {
        SourceRig rig;
        rig.ToState(5);
        // In state 5 there is a dialog, and it takes messages unless told otherwise. The answer
        // therefore comes from the null event, or the null message inside it, before the dialog is
        // asked.
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, nullptr), TWRC_NOTDSEVENT);
        TW_EVENT empty{nullptr, 0};
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &empty), TWRC_NOTDSEVENT);
        EXPECT_TRUE(rig.dialogs.takenMessages.empty());
    }
}

TEST(Dispatch, OneHostApplicationGetsNoEventProcessing) {
    // Event processing is skipped when three things hold together: the manufacturer and the family
    // contain the expected text with the same case, and the program's file name matches regardless
    // of case. The four rows that are not skipped each break one of these conditions, so that no
    // pair of them is enough.
    struct Row {
        const char* manufacturer;
        const char* family;
        const win::WCHAR* host;
        bool skipped;
    } rows[] = {
        {"DRUVO Imaging", "Generic TWAIN", VWTEXT("TWAIN-image.exe"), true},
        {"DRUVO", "Generic", VWTEXT("twain-IMAGE.EXE"), true},
        {"DRUVO", "Generic", VWTEXT("TWAIN-image2.exe"), false},
        {"Druvo", "Generic", VWTEXT("TWAIN-image.exe"), false},
        {"DRUVO", "generic", VWTEXT("TWAIN-image.exe"), false},
        {"Other", "Generic", VWTEXT("TWAIN-image.exe"), false},
    };
    for (const Row& row : rows) {
        SourceRig rig(row.host);
        // The names are set before ToState, because the source takes the application's identity
        // when it is opened. Copying 33 characters pads the rest with zeros, so nothing of the
        // rig's default name remains behind a shorter one.
        std::strncpy(rig.application.Manufacturer, row.manufacturer, 33);
        std::strncpy(rig.application.ProductFamily, row.family, 33);
        rig.ToState(5);
        int windowMessage = 0;
        TW_EVENT event{&windowMessage, 0};
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event),
                  row.skipped ? TWRC_NOTDSEVENT : TWRC_DSEVENT)
            << row.manufacturer << " / " << row.family;
    }
}

TEST(Dispatch, OnlyTheConnectedApplicationIsServed) {
    SourceRig rig;
    // The stranger is a full copy with another Id, so the refusals below show that the Id decides
    // and not the names.
    TW_IDENTITY stranger = rig.application;
    stranger.Id = 8;
    TW_STATUS status{};
    EXPECT_EQ(rig.source->Entry(&stranger, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS)
        << "before a connection anyone may ask";
    rig.ToState(4);
    AnyData data;
    // Disabling is answered from state 5 on, so in state 4 it leaves a sequence error. That code
    // serves as a probe: each refused call below would replace or clear it if it got through to
    // the normal handling.
    rig.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &data);  // SEQERROR stored

    // A valid identity is passed, so the open can be refused for its sender and not for its
    // argument.
    TW_IDENTITY identity = rig.assigned;
    EXPECT_EQ(rig.source->Entry(&stranger, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity),
              TWRC_FAILURE);
    EXPECT_EQ(rig.source->Entry(&stranger, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr),
              TWRC_FAILURE);
    EXPECT_EQ(rig.source->Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr),
              TWRC_FAILURE);
    // A refused status query must not hand out the code either, nor use it up, since the connected
    // application has yet to read it.
    EXPECT_EQ(rig.source->Entry(&stranger, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
    EXPECT_EQ(rig.state(), 4u);
    EXPECT_EQ(+rig.source->applicationIdentity().Id, 7u);
    EXPECT_EQ(rig.Status(), TWCC_SEQERROR) << "nothing the stranger did reached the code";

    // Closing ends the connection as well as the state. The same stranger and the same identity
    // that were refused above are then accepted.
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(rig.source->Entry(&stranger, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity),
              TWRC_SUCCESS)
        << "after MSG_CLOSEDS another application may open the source";
}

TEST(Dispatch, OpenDsTakesBothIdentitiesAndRefusesASecondOpen) {
    SourceRig rig;
    TW_IDENTITY before{};
    // The source can describe itself before it is opened. Its Id is still 0, because the manager
    // assigns one when opening.
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &before), TWRC_SUCCESS);
    EXPECT_STREQ(before.Manufacturer, "Vandrel");
    EXPECT_STREQ(before.ProductFamily, "VandrelCam");
    EXPECT_STREQ(before.ProductName, "VandrelCam");
    EXPECT_STREQ(before.Version.Info, "VandrelCam");
    EXPECT_EQ(before.Version.MajorNum, 3);
    EXPECT_EQ(before.Version.MinorNum, 2);
    EXPECT_EQ(before.ProtocolMajor, 1);
    EXPECT_EQ(before.ProtocolMinor, 8);
    // The control group is 1 and the image group 2, so together they make 3.
    EXPECT_EQ(+before.SupportedGroups, 3u);
    EXPECT_EQ(+before.Id, 0u);

    rig.Open();
    EXPECT_EQ(rig.state(), 4u);
    EXPECT_EQ(rig.deviceLog->devicesMade, 1);
    TW_IDENTITY after{};
    ASSERT_EQ(rig.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &after), TWRC_SUCCESS);
    EXPECT_EQ(+after.Id, 12u) << "the identity the manager filled in";
    EXPECT_STREQ(rig.source->applicationIdentity().ProductName, "Scan App");

    // The second open carries Id 99, so a source that took the identity before checking its state
    // would show 99 here in place of 12.
    TW_IDENTITY again = rig.assigned;
    again.Id = 99;
    EXPECT_EQ(rig.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again), TWRC_FAILURE);
    EXPECT_EQ(rig.Status(), TWCC_SEQERROR);
    EXPECT_EQ(+rig.source->sourceIdentity().Id, 12u) << "changed nothing";
    // A second device would mean that the refused open had already got as far as creating one.
    EXPECT_EQ(rig.deviceLog->devicesMade, 1);
}

TEST(Dispatch, StatusReportsEachConditionOnce) {
    SourceRig rig;
    EXPECT_EQ(rig.Status(), TWCC_SUCCESS) << "right after load";
    AnyData data;
    // The rig is still in state 3, so enabling is out of sequence and gives a dependable failure
    // to read back.
    EXPECT_EQ(rig.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &data), TWRC_FAILURE);
    EXPECT_EQ(rig.Status(), TWCC_SEQERROR);
    // Reading the code resets it to success, so an application has to keep the first answer if it
    // needs it again.
    EXPECT_EQ(rig.Status(), TWCC_SUCCESS) << "once";

    // A successful control call leaves a stored code; an image call clears it.
    rig.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &data);
    // Control calls leave an older code in place even when they succeed, so it can still be read
    // after other queries. The image call further down succeeds too, but wipes it.
    EXPECT_EQ(rig.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &data), TWRC_SUCCESS);
    EXPECT_EQ(rig.Status(), TWCC_SEQERROR);
    rig.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &data);
    EXPECT_EQ(rig.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &data), TWRC_SUCCESS);
    EXPECT_EQ(rig.Status(), TWCC_SUCCESS);
}

TEST(Dispatch, PendingTransfersEndAndReset) {
    {
        SourceRig rig;
        rig.ToState(6);
        // Starting from 5 shows that the zero is written by the source and was not there before.
        // The count is set even though the call is refused for its state.
        TW_PENDINGXFERS pending{5, 0};
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
        EXPECT_EQ(pending.Count, 0) << "written even so";
        EXPECT_EQ(rig.Status(), TWCC_SEQERROR);
        EXPECT_EQ(rig.state(), 6u);
    }
    {
        SourceRig rig;
        rig.ToState(7);
        TW_PENDINGXFERS pending{5, 0};
        // Ending the transfer goes from state 7 straight to 5, not 6, because no further image is
        // waiting: the count is 0.
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, 0);
        EXPECT_EQ(rig.state(), 5u);
    }
    for (uint32_t from : {6u, 7u}) {
        SourceRig rig;
        rig.ToState(from);
        TW_PENDINGXFERS pending{5, 0};
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, 0);
        EXPECT_EQ(rig.state(), 5u);
        // The count is set to 5 again so that the query has to write its own zero. The reset left
        // the source in state 5, where this query is still answered.
        pending.Count = 5;
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, 0);
    }
}

TEST(Dispatch, TransferGroupIsTheImageGroup) {
    SourceRig rig;
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET}) {
        // The upper half is a marker. The low half starts as 1, the control group, and must become
        // 2, the image group, so 0xABCD0001 turns into 0xABCD0002. Writing all 32 bits would lose
        // the marker.
        TW_UINT32 group = 0xABCD0000u | 0x0001;
        EXPECT_EQ(rig.Call(DG_CONTROL, DAT_XFERGROUP, msg, &group), TWRC_SUCCESS);
        EXPECT_EQ(group, 0xABCD0000u | DG_IMAGE) << "only the low 16 bits are written";
    }
    // Setting succeeds even with 0x77, which is not the image group, and leaves the caller's
    // variable unchanged.
    TW_UINT32 group = 0x77;
    EXPECT_EQ(rig.Call(DG_CONTROL, DAT_XFERGROUP, MSG_SET, &group), TWRC_SUCCESS);
    EXPECT_EQ(group, 0x77u);
}

}  // namespace
}  // namespace vandrel::twain::testing
