// CDataSource: the session with the connected application (identity, open
// and close), pending transfers, status and the transfer group.
#include "twain/source/data_source.h"
#include "twain/source/host_quirks.h"

namespace vandrel::twain {

TW_UINT16 CDataSource::OnGetIdentity(TW_IDENTITY*, TW_UINT16, void* data) {
    *static_cast<TW_IDENTITY*>(data) = sourceIdentity_;
    return TWRC_SUCCESS;
}

TW_UINT16 CDataSource::OnOpenDs(TW_IDENTITY* origin, TW_UINT16, void* data) {
    // Refused before anything is changed, since the identity is copied from origin below.
    if (!origin) return Fail(TWCC_BADVALUE);
    // Opening again while connected keeps the device and the transfer file name; only the
    // identities, the state and the event flag are set anew.
    if (!connection_) {
        connection_ = std::make_unique<Connection>();
        // Without a factory the connection exists with no device, so device() can be null even
        // when connected() is true.
        if (makeDevice_) connection_->device = makeDevice_();
    }
    applicationIdentity_ = *origin;
    sourceIdentity_ = *static_cast<TW_IDENTITY*>(data);
    state_ = 4;
    // Needs the application identity copied above; the answer then holds until the next open.
    noEventProcessing_ = SkipsEventProcessing(applicationIdentity_, host_.hostExecutable);
    return TWRC_SUCCESS;
}

// From states 5 to 7 the user interface ends first, so that no dialog is
// left using the device the connection takes with it.
TW_UINT16 CDataSource::OnCloseDs(TW_IDENTITY*, TW_UINT16, void*) {
    if (state_ >= 5) EndUserInterface();
    connection_.reset();
    // Only the Id is cleared; the remaining identity fields stay until the next open overwrites
    // them.
    applicationIdentity_.Id = 0;
    state_ = 3;
    return TWRC_SUCCESS;
}

TW_UINT16 CDataSource::OnPendingGet(TW_IDENTITY*, TW_UINT16, void* data) {
    static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
    return TWRC_SUCCESS;
}

// Accepts whatever state it is called in, whereas OnEndXfer insists on state 7.
TW_UINT16 CDataSource::OnPendingReset(TW_IDENTITY*, TW_UINT16, void* data) {
    memoryTransfer_.Reset();
    state_ = 5;
    static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
    return TWRC_SUCCESS;
}

TW_UINT16 CDataSource::OnEndXfer(TW_IDENTITY*, TW_UINT16, void* data) {
    // Written before the state check, so a sequence error also reports no pending images.
    static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
    if (state_ != 7) return Fail(TWCC_SEQERROR);
    memoryTransfer_.Reset();
    // Back to 5 and not 6, because no further image is pending.
    state_ = 5;
    return TWRC_SUCCESS;
}

TW_UINT16 CDataSource::OnStatus(TW_IDENTITY*, TW_UINT16, void* data) {
    auto* status = static_cast<TW_STATUS*>(data);
    status->ConditionCode = conditionCode_;
    status->Data = 0;
    // Reading the status consumes it: a second request straight after the first gets TWCC_SUCCESS.
    conditionCode_ = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

TW_UINT16 CDataSource::OnXferGroupGet(TW_IDENTITY*, TW_UINT16, void* data) {
    // Only the low word is replaced: 0x00010007 comes back as 0x00010002, DG_IMAGE being 2.
    auto* group = static_cast<TW_UINT32*>(data);
    *group = (*group & 0xFFFF0000u) | DG_IMAGE;
    return TWRC_SUCCESS;
}

TW_UINT16 CDataSource::OnXferGroupSet(TW_IDENTITY*, TW_UINT16, void*) {
    return TWRC_SUCCESS;
}

}  // namespace vandrel::twain
