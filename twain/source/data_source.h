#pragma once
// CDataSource: the data source's one object per process. It holds the TWAIN
// state (3 to 7), the condition code, both identities, the connection with
// its camera device and the capability table, and answers every call that
// reaches DS_Entry, on the application's thread.
#include <functional>
#include <memory>
#include <string>

#include "twain/caps/capability_table.h"
#include "twain/device/ctwain.h"
#include "twain/protocol/twain_protocol.h"
#include "twain/source/display_metrics.h"
#include "twain/source/source_services.h"
#include "twain/xfer/memory_transfer.h"

namespace vandrel::twain {

// Makes the camera device of a new connection (it opens no camera).
using DeviceFactory = std::function<std::unique_ptr<CTWAIN>()>;

// What the process tells the source about itself at load.
struct SourceHost {
    win::WideString hostExecutable;  // the program's file name, without its folder
    DisplayMetrics display;
};

class CDataSource {
  public:
    CDataSource(SourceServices& services, DeviceFactory makeDevice, SourceHost host);
    // Frees the connection and the table; windows are left to the
    // application's thread (MSG_DISABLEDS, MSG_CLOSEDS).
    ~CDataSource();
    CDataSource(const CDataSource&) = delete;
    CDataSource& operator=(const CDataSource&) = delete;

    // One call of DS_Entry.
    TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);
    // The main dialog procedure's routing.
    intptr_t OnMainDialogMessage(const WindowMessage& message);
    // Sends DG_CONTROL / DAT_NULL with `msg` (MSG_XFERREADY, which first
    // moves the source to state 6, or MSG_CLOSEDSREQ) to the manager: 0 when
    // sent, 1 when no manager or entry point was found.
    int NotifyDsm(TW_UINT16 msg);

    uint32_t state() const { return state_; }
    TW_UINT16 conditionCode() const { return conditionCode_; }
    const TW_IDENTITY& sourceIdentity() const { return sourceIdentity_; }
    const TW_IDENTITY& applicationIdentity() const { return applicationIdentity_; }
    bool connected() const { return connection_ != nullptr; }
    CTWAIN* device() const { return connection_ ? connection_->device.get() : nullptr; }
    const std::string& transferFile() const;
    WindowHandle mainDialog() const { return mainDialog_; }
    WindowHandle parentWindow() const { return parentWindow_; }
    bool swapRedBlue() const { return swapRedBlue_; }
    // The Global panel's switch: the next image copy uses it.
    void setSwapRedBlue(bool swap) { swapRedBlue_ = swap; }
    const win::WideString& hostExecutable() const { return host_.hostExecutable; }
    const DisplayMetrics& display() const { return host_.display; }

  private:
    struct Connection {
        std::unique_ptr<CTWAIN> device;
        std::string transferFile;  // at most 255 characters
    };
    using Handler = TW_UINT16 (CDataSource::*)(TW_IDENTITY* origin, TW_UINT16 msg, void* data);
    struct Route;
    static const Route* FindRoute(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg);

    TW_UINT16 Dispatch(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                       TW_MEMREF data);
    TW_UINT16 ProcessEvent(TW_EVENT* event);
    TW_UINT16 Fail(TW_UINT16 conditionCode);
    ImageSize CurrentImageSize() const;

    // Handlers, one per routed triplet (data_source_*.cpp).
    TW_UINT16 OnCapability(TW_IDENTITY*, TW_UINT16 msg, void* data);
    TW_UINT16 OnGetIdentity(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnOpenDs(TW_IDENTITY* origin, TW_UINT16, void* data);
    TW_UINT16 OnCloseDs(TW_IDENTITY*, TW_UINT16, void*);
    TW_UINT16 OnPendingGet(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnPendingReset(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnEndXfer(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnStatus(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnEnableDs(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnDisableDs(TW_IDENTITY*, TW_UINT16, void*);
    TW_UINT16 OnXferGroupGet(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnXferGroupSet(TW_IDENTITY*, TW_UINT16, void*);
    TW_UINT16 OnSetupMemXfer(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnSetupFileXfer(TW_IDENTITY*, TW_UINT16 msg, void* data);
    TW_UINT16 OnImageInfo(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnImageLayoutGet(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnImageLayoutSet(TW_IDENTITY*, TW_UINT16, void*);
    TW_UINT16 OnPalette8(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnNativeXfer(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnMemoryXfer(TW_IDENTITY*, TW_UINT16, void* data);
    TW_UINT16 OnFileXfer(TW_IDENTITY*, TW_UINT16, void* data);

    // The steps of MSG_DISABLEDS, which MSG_CLOSEDS runs too.
    void EndUserInterface();
    void PlaceAndShow(WindowHandle dialog, WindowHandle parent);

    SourceServices& services_;
    DeviceFactory makeDevice_;
    SourceHost host_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<CapabilityTable> capabilities_;
    MemoryTransfer memoryTransfer_;
    TW_IDENTITY sourceIdentity_;
    TW_IDENTITY applicationIdentity_{};
    TW_UINT16 conditionCode_ = TWCC_SUCCESS;
    uint32_t state_ = 3;
    bool noEventProcessing_ = false;
    bool transferring_ = false;  // inside an image transfer's copy
    bool swapRedBlue_ = false;
    WindowHandle mainDialog_ = nullptr;
    WindowHandle parentWindow_ = nullptr;
};

// The source's identity before a manager assigns it one.
TW_IDENTITY InitialSourceIdentity();

}  // namespace vandrel::twain
