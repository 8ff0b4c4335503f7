// Data pipes beside the image stream: the pipe feed and the camera's report
// that its bulk stream has stopped. The pipe reads and writes themselves are
// the transport's (data_pipes_linux.cpp over libusb).
#include "base/clock.h"
#include "base/log.h"
#include "usb/cusb.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint32_t kBulkStopPauseMs = 10;

}  // namespace

HRESULT CUsb::FeedPipe(uint16_t value) {
    VLOG_VERBOSE("%s: %u", "FeedPipe", static_cast<unsigned>(value));
    return VenReq({kDirOut, usbproto::kReqFeedPipe, value, 0}, nullptr, 0, nullptr);
}

uint8_t CUsb::bIsBulkStop() {
    VLOG_DEBUG("%s: <--", "bIsBulkStop");
    SleepMs(kBulkStopPauseMs);
    uint8_t stopped = 0;
    if (VenReq({kDirIn, usbproto::kReqBulkStop, 0, 0}, &stopped, 1, nullptr) < 0) stopped = 0;
    VLOG_DEBUG("%s: -->, %hhu", "bIsBulkStop", stopped);
    return stopped;
}

}  // namespace vandrel
