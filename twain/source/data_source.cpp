/*
 * Takes the calls an application makes to the source and routes them by group, data type and
 * message. Entry turns away other applications and calls that re-enter during a transfer, gives
 * events to ProcessEvent and passes the rest to Dispatch. Dispatch finds the route, checks it
 * against state_ and the data pointer, then runs the handler. Fail stores the reason in
 * conditionCode_, and Entry turns exceptions into return codes so that none reaches the
 * application.
 */
#include "twain/source/data_source.h"

#include <cstring>
#include <new>

#include "twain/source/host_quirks.h"

namespace vandrel::twain {
namespace {

// States as bits of a route's mask.
constexpr uint8_t State(uint32_t n) {
    // State n is bit n, so State(4) is 0x10 and states up to 7 fit the byte.
    return static_cast<uint8_t>(1u << n);
}
constexpr uint8_t kAnyState = State(3) | State(4) | State(5) | State(6) | State(7);
constexpr uint8_t kOpen = State(4) | State(5) | State(6) | State(7);
constexpr uint8_t kBeforeTransfer = State(4) | State(5) | State(6);
constexpr uint8_t kEnabled = State(5) | State(6) | State(7);
constexpr uint8_t kTransferring = State(6) | State(7);
// Reserved as the wildcard in the route table, so no row can use it as a message of its own.
constexpr TW_UINT16 kAnyMsg = 0xFFFF;

void CopyText(TW_STR32& field, const char* text) {
    // Clearing first and copying at most one byte less than the field leaves a terminator even
    // when the text is cut. The field is passed as a reference to the array, so sizeof gives its
    // full size.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text, strnlen(text, sizeof field - 1));
}

// Raises a flag for its own lifetime.
class FlagWhile {
  public:
    explicit FlagWhile(bool& flag) : flag_(flag) { flag_ = true; }
    // Runs on every way out of the scope, exceptions included. Guards on one flag must not nest,
    // as the inner one would lower it for the outer.
    ~FlagWhile() { flag_ = false; }
    // A copy would lower the flag when it died, while the first guard was still in use.
    FlagWhile(const FlagWhile&) = delete;
    FlagWhile& operator=(const FlagWhile&) = delete;

  private:
    bool& flag_;
};

}  // namespace

// One row of the table: a triplet, the conditions Dispatch checks for it, and the member function
// that answers it.
struct CDataSource::Route {
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;  // kAnyMsg: every message
    uint8_t states;
    // When false, the handler is also called with null data and has to cope with it.
    bool needsData;
    Handler handler;
};

// Every triplet the source answers. Anything else is TWCC_BADPROTOCOL; a
// triplet outside its states is TWCC_SEQERROR.
const CDataSource::Route* CDataSource::FindRoute(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
    using S = CDataSource;
    // The first matching row wins, so a kAnyMsg row hides later rows of the same group and data
    // type.
    static const Route kRoutes[] = {
        {DG_CONTROL, DAT_CAPABILITY, kAnyMsg, kAnyState, true, &S::OnCapability},
        {DG_CONTROL, DAT_IDENTITY, MSG_GET, kAnyState, true, &S::OnGetIdentity},
        {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, State(3), true, &S::OnOpenDs},
        {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, kOpen, false, &S::OnCloseDs},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, kOpen, true, &S::OnPendingGet},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, kTransferring, true, &S::OnPendingReset},
        // Its state is checked after Count is written.
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, kAnyState, true, &S::OnEndXfer},
        {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, kBeforeTransfer, true, &S::OnSetupMemXfer},
        {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, kBeforeTransfer, true, &S::OnSetupFileXfer},
        {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETCURRENT, kBeforeTransfer, true, &S::OnSetupFileXfer},
        {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, kBeforeTransfer, true, &S::OnSetupFileXfer},
        {DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, kBeforeTransfer, true, &S::OnSetupFileXfer},
        {DG_CONTROL, DAT_STATUS, MSG_GET, kAnyState, true, &S::OnStatus},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, State(4), true, &S::OnEnableDs},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, kEnabled, false, &S::OnDisableDs},
        {DG_CONTROL, DAT_XFERGROUP, MSG_GET, kAnyState, true, &S::OnXferGroupGet},
        {DG_CONTROL, DAT_XFERGROUP, MSG_GETCURRENT, kAnyState, true, &S::OnXferGroupGet},
        {DG_CONTROL, DAT_XFERGROUP, MSG_GETDEFAULT, kAnyState, true, &S::OnXferGroupGet},
        {DG_CONTROL, DAT_XFERGROUP, MSG_RESET, kAnyState, true, &S::OnXferGroupGet},
        {DG_CONTROL, DAT_XFERGROUP, MSG_SET, kAnyState, false, &S::OnXferGroupSet},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, State(6), true, &S::OnImageInfo},
        {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, kAnyState, true, &S::OnImageLayoutGet},
        {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETCURRENT, kAnyState, true, &S::OnImageLayoutGet},
        {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, kAnyState, true, &S::OnImageLayoutGet},
        {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, kAnyState, false, &S::OnImageLayoutSet},
        {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, kAnyState, false, &S::OnImageLayoutSet},
        // State 7 only while strips of an image are still to go.
        {DG_IMAGE, DAT_IMAGEMEMXFER, kAnyMsg, kTransferring, true, &S::OnMemoryXfer},
        {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, State(6), true, &S::OnNativeXfer},
        {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, State(6), false, &S::OnFileXfer},
        {DG_IMAGE, DAT_PALETTE8, MSG_GET, kBeforeTransfer, true, &S::OnPalette8},
    };
    for (const Route& route : kRoutes)
        if (route.dg == dg && route.dat == dat && (route.msg == kAnyMsg || route.msg == msg))
            return &route;
    return nullptr;
}

TW_IDENTITY InitialSourceIdentity() {
    TW_IDENTITY identity{};
    // The source manager hands out the id, so it starts at 0.
    identity.Id = 0;
    identity.Version.MajorNum = 3;
    identity.Version.MinorNum = 2;
    identity.Version.Language = 1;
    identity.Version.Country = 1;
    CopyText(identity.Version.Info, "VandrelCam");
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 8;
    // The routes cover these two groups; a new group needs both its bit here and its rows in the
    // table.
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyText(identity.Manufacturer, "Vandrel");
    CopyText(identity.ProductFamily, identity.Version.Info);
    CopyText(identity.ProductName, identity.Version.Info);
    return identity;
}

// Members are initialised in the order of their declaration, so host_ has to be declared before
// swapRedBlue_, which reads it. The host parameter has been moved from by then.
CDataSource::CDataSource(SourceServices& services, DeviceFactory makeDevice, SourceHost host)
    : services_(services),
      makeDevice_(std::move(makeDevice)),
      host_(std::move(host)),
      capabilities_(std::make_unique<CapabilityTable>()),
      sourceIdentity_(InitialSourceIdentity()),
      swapRedBlue_(SwapsRedBlue(services.registry, host_.hostExecutable)) {}

CDataSource::~CDataSource() = default;

// While the recorded application id is 0, any caller gets through, which lets the first open in.
// Refusing another application leaves conditionCode_ alone, so the reason kept for the current one
// survives.
TW_UINT16 CDataSource::Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                             TW_MEMREF data) {
    // One application at a time: another one's calls change nothing.
    if (applicationIdentity_.Id != 0 && (!origin || origin->Id != applicationIdentity_.Id))
        return TWRC_FAILURE;
    // A transfer's copy may dispatch window messages while it waits for a
    // still; a call that comes back in from one of them (a DISABLEDS or
    // CLOSEDS would free the device under the copy) is refused.
    if (transferring_) return Fail(TWCC_SEQERROR);
    // Chosen by message alone and ahead of the table, so an event needs no route and leaves the
    // condition code as it was.
    if (msg == MSG_PROCESSEVENT) return ProcessEvent(static_cast<TW_EVENT*>(data));
    // Control calls keep the last code; otherwise the status query that follows a failure would
    // wipe the reason before reading it.
    if (dg != DG_CONTROL && dat != DAT_STATUS) conditionCode_ = TWCC_SUCCESS;
    try {
        const bool transfer =
            dg == DG_IMAGE &&
            (dat == DAT_IMAGENATIVEXFER || dat == DAT_IMAGEMEMXFER || dat == DAT_IMAGEFILEXFER);
        if (!transfer) return Dispatch(origin, dg, dat, msg, data);
        // Held until the handler returns or throws, so a failed transfer does not lock out later
        // calls.
        const FlagWhile guard(transferring_);
        return Dispatch(origin, dg, dat, msg, data);
    } catch (const std::bad_alloc&) {
        // Running out of memory gets its own code; any other exception becomes the general
        // failure.
        return Fail(TWCC_LOWMEMORY);
    } catch (...) {
        return Fail(TWCC_BUMMER);
    }
}

TW_UINT16 CDataSource::ProcessEvent(TW_EVENT* event) {
    // This result tells the application to handle the message itself, as it must when no dialog of
    // the source is there to take it.
    if (noEventProcessing_ || !mainDialog_ || !event || !event->pEvent) return TWRC_NOTDSEVENT;
    if (!services_.dialogs.TakeDialogMessage(mainDialog_, event->pEvent)) return TWRC_NOTDSEVENT;
    // The dialog has used up the message, and MSG_NULL says that the source has no notice to pass
    // on.
    event->TWMessage = MSG_NULL;
    return TWRC_DSEVENT;
}

TW_UINT16 CDataSource::Dispatch(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                TW_MEMREF data) {
    // The order of the tests decides which reason is reported: MSG_ENABLEDS with null data is a
    // sequence error in state 3 but a bad value in state 4.
    const Route* route = FindRoute(dg, dat, msg);
    if (!route) return Fail(TWCC_BADPROTOCOL);
    if (!(route->states & State(state_))) return Fail(TWCC_SEQERROR);
    if (route->needsData && !data) return Fail(TWCC_BADVALUE);
    return (this->*route->handler)(origin, msg, data);
}

TW_UINT16 CDataSource::Fail(TW_UINT16 conditionCode) {
    // The return value says only that the call failed; the reason waits here for a DAT_STATUS
    // query.
    conditionCode_ = conditionCode;
    return TWRC_FAILURE;
}

ImageSize CDataSource::CurrentImageSize() const {
    CTWAIN* camera = device();
    // Without a camera, the caller gets a default-constructed size and needs no null test of its
    // own.
    return camera ? camera->GetImageSize() : ImageSize{};
}

const std::string& CDataSource::transferFile() const {
    // The result is a reference, so the fallback has to outlive the call. A reference into
    // connection_ lasts only as long as that connection.
    static const std::string kNone;
    return connection_ ? connection_->transferFile : kNone;
}

}  // namespace vandrel::twain
