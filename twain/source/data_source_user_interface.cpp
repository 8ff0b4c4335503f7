// CDataSource: the user interface (the main dialog from MSG_ENABLEDS to
// MSG_DISABLEDS), the main dialog's message routes and the notifications to
// the manager.
#include "twain/source/data_source.h"
#include "twain/source/dialog_placement.h"
#include "twain/source/dsm_locator.h"

namespace vandrel::twain {

TW_UINT16 CDataSource::OnEnableDs(TW_IDENTITY*, TW_UINT16, void* data) {
    const auto& ui = *static_cast<TW_USERINTERFACE*>(data);
    DialogWindows& dialogs = services_.dialogs;
    parentWindow_ = static_cast<WindowHandle>(ui.hParent);
    const WindowHandle owner = dialogs.IsVisible(parentWindow_) ? parentWindow_ : nullptr;
    mainDialog_ = dialogs.CreateMainDialog(owner);
    if (!mainDialog_) return Fail(TWCC_LOWMEMORY);
    // Enabled before any notification: should the manager not be found, the
    // source still stands where MSG_DISABLEDS and MSG_CLOSEDS find the dialog.
    state_ = 5;
    if (!ui.ShowUI) {
        NotifyDsm(MSG_XFERREADY);
        return TWRC_SUCCESS;
    }
    PlaceAndShow(mainDialog_, parentWindow_);
    return TWRC_SUCCESS;
}

TW_UINT16 CDataSource::OnDisableDs(TW_IDENTITY*, TW_UINT16, void*) {
    EndUserInterface();
    return TWRC_SUCCESS;
}

void CDataSource::EndUserInterface() {
    memoryTransfer_.Reset();
    if (mainDialog_) {
        if (CTWAIN* camera = device()) camera->EndUserInterface(false);
        const WindowHandle dialog = mainDialog_;
        services_.dialogs.Destroy(dialog);
        mainDialog_ = nullptr;
    }
    state_ = 4;
}

// Centred on the parent while it is shown and not minimised, else on the
// work area, and kept inside the work area.
void CDataSource::PlaceAndShow(WindowHandle dialog, WindowHandle parent) {
    DialogWindows& dialogs = services_.dialogs;
    const WindowRect work = dialogs.WorkArea();
    const WindowRect reference =
        parent && dialogs.IsShownAndNotMinimized(parent) ? dialogs.Rect(parent) : work;
    const WindowPoint at = PlaceDialog(reference, work, dialogs.Rect(dialog));
    dialogs.Move(dialog, at.x, at.y);
    dialogs.Show(dialog);
}

int CDataSource::NotifyDsm(TW_UINT16 msg) {
    const auto dsm = FindDsm(services_.modules);
    if (!dsm) return 1;
    if (msg == MSG_XFERREADY) {
        memoryTransfer_.Reset();
        state_ = 6;
    }
    dsm->entry()(&sourceIdentity_, &applicationIdentity_, DG_CONTROL, DAT_NULL, msg, nullptr);
    return 0;
}

// The dialog's connection lives until MSG_CLOSEDS, not until the dialog
// goes: a second MSG_ENABLEDS after MSG_DISABLEDS finds its device again.
intptr_t CDataSource::OnMainDialogMessage(const WindowMessage& m) {
    CTWAIN* camera = device();
    switch (m.message) {
        case kWmDestroy:
            if (camera) camera->EndUserInterface(true);
            return 0;
        case kWmNcDestroy:
            if (m.window == mainDialog_) mainDialog_ = nullptr;
            return 0;
        case kWmCommand:
            if ((m.wParam & 0xFFFF) == kIdCancel && connection_ &&
                !(camera && camera->ExitFullScreen()))
                NotifyDsm(MSG_CLOSEDSREQ);
            return 0;
        case kWmSysCommand:
            if (m.wParam == kScClose && camera) camera->CloseCamera();
            return 0;
        case kMsgEndUserInterface:
            if (camera) camera->EndUserInterface(false);
            return 0;
        case kMsgTransferReady:
            NotifyDsm(MSG_XFERREADY);
            return 0;
        default:
            return camera ? camera->OnDialogMessage(m) : 0;
    }
}

}  // namespace vandrel::twain
