// CDataSource: capability negotiation, what the source says about the image,
// and the three transfers.
#include "twain/caps/capability_negotiation.h"
#include "twain/source/data_source.h"
#include "twain/xfer/bmp_file.h"
#include "twain/xfer/dib.h"
#include "twain/xfer/file_transfer_setup.h"
#include "twain/xfer/image_description.h"

namespace vandrel::twain {

// The condition code is overwritten on success as well as failure, so one left by an earlier call
// does not outlive a negotiation. The code from the table passes through ConditionCodeForProtocol
// with the identity stored at MSG_OPENDS.
TW_UINT16 CDataSource::OnCapability(TW_IDENTITY*, TW_UINT16 msg, void* data) {
    auto& capability = *static_cast<TW_CAPABILITY*>(data);
    const CapabilityAnswer answer =
        NegotiateCapability(*capabilities_, services_.memory, capability, msg);
    conditionCode_ = ConditionCodeForProtocol(answer.conditionCode, applicationIdentity_);
    return answer.returnCode;
}

// Sized from CurrentImageSize, as are OnImageInfo and OnImageLayoutGet, so the three answers agree
// while that size stays the same.
TW_UINT16 CDataSource::OnSetupMemXfer(TW_IDENTITY*, TW_UINT16, void* data) {
    *static_cast<TW_SETUPMEMXFER*>(data) = MemoryTransferSizes(CurrentImageSize());
    return TWRC_SUCCESS;
}

// A file that cannot be opened, or a cancelled Save dialog, fails with the
// condition code as it stands.
TW_UINT16 CDataSource::OnSetupFileXfer(TW_IDENTITY*, TW_UINT16 msg, void* data) {
    auto& setup = *static_cast<TW_SETUPFILEXFER*>(data);
    // MSG_SET hands over the connection's transferFile, the path OnFileXfer later writes to. Any
    // other message routed here asks through the Save dialog and fills only the caller's
    // structure.
    const bool done = msg == MSG_SET
                          ? SetTransferFile(services_.files, setup, connection_->transferFile)
                          : AskTransferFile(services_.saveDialog, setup);
    return done ? TWRC_SUCCESS : TWRC_FAILURE;
}

TW_UINT16 CDataSource::OnImageInfo(TW_IDENTITY*, TW_UINT16, void* data) {
    *static_cast<TW_IMAGEINFO*>(data) = ImageInformation(CurrentImageSize());
    return TWRC_SUCCESS;
}

TW_UINT16 CDataSource::OnImageLayoutGet(TW_IDENTITY*, TW_UINT16, void* data) {
    *static_cast<TW_IMAGELAYOUT*>(data) = ImageLayout(CurrentImageSize());
    return TWRC_SUCCESS;
}

// The layout sent is not read: OnImageLayoutGet goes on answering from the current image size.
TW_UINT16 CDataSource::OnImageLayoutSet(TW_IDENTITY*, TW_UINT16, void*) {
    return TWRC_SUCCESS;
}

TW_UINT16 CDataSource::OnPalette8(TW_IDENTITY*, TW_UINT16, void* data) {
    DescribePalette(*static_cast<TW_PALETTE8*>(data));
    return TWRC_SUCCESS;
}

TW_UINT16 CDataSource::OnNativeXfer(TW_IDENTITY*, TW_UINT16, void* data) {
    // The handle goes to the application, which frees it under the TWAIN rules, so no owner object
    // holds it here as in OnFileXfer. On failure the application receives a null handle and the
    // state stays as it was.
    const win::HGlobal dib = CreateDib(services_.memory, device());
    *static_cast<TW_HANDLE*>(data) = dib;
    if (!dib) return Fail(TWCC_OPERATIONERROR);
    state_ = 7;
    return TWRC_XFERDONE;
}

// Any memory transfer, done or failed, leaves the source in state 7.
TW_UINT16 CDataSource::OnMemoryXfer(TW_IDENTITY*, TW_UINT16, void* data) {
    // State 7 admits a further call only while a memory transfer is in progress, which lets an
    // image go out in several buffers. Otherwise MSG_ENDXFER has to bring the source back to state
    // 5 first.
    if (state_ == 7 && !memoryTransfer_.InProgress()) return Fail(TWCC_SEQERROR);
    const TransferAnswer answer =
        memoryTransfer_.Transfer(device(), services_.memory, *static_cast<TW_IMAGEMEMXFER*>(data));
    state_ = 7;
    if (answer.returnCode == TWRC_FAILURE) return Fail(answer.conditionCode);
    return answer.returnCode;
}

TW_UINT16 CDataSource::OnFileXfer(TW_IDENTITY*, TW_UINT16, void*) {
    // The owner keeps the bitmap only for the length of this call, whichever return is taken.
    win::GlobalBlockOwner dib(services_.memory, CreateDib(services_.memory, device()));
    // The null test comes first, so WriteBmpFile is not called without a bitmap. A failure here
    // leaves the state unchanged, unlike one in OnMemoryXfer.
    if (!dib.get() ||
        !WriteBmpFile(services_.files, services_.memory, dib.get(), connection_->transferFile))
        return Fail(TWCC_OPERATIONERROR);
    state_ = 7;
    conditionCode_ = TWCC_SUCCESS;
    return TWRC_XFERDONE;
}

}  // namespace vandrel::twain
