/*
 * Talks to the packet driver for one stream. OpenFor opens the device and runs both checks, Bind
 * then hands over the stream, and the remaining calls fetch and release frames, set controls or
 * read statistics. All of them go through Request, and a failed check or bind closes the handle,
 * after which each request returns an error without reaching the device.
 */
#include "win/packet_driver.h"

#include <cstring>

#include "base/log.h"

namespace vandrel::win {

// Drops any earlier handle first, so a repeated call starts afresh.
bool PacketDriver::OpenFor(const MacAddress& mac) {
    Close();
    DWORD error = 0;
    device_ = devices_.Open(kPacketDriverPath, &error);
    if (!IsOpen()) {
        VLOG_DEBUG("%s: failed to open performance driver, errno = %u", "GEng",
                   static_cast<unsigned>(error));
        return false;
    }
    // The adapter is selected before the version is asked; a "not found" skips the version
    // request.
    if (!ServesAdapter(mac) || !SpeaksInterface()) {
        Close();
        return false;
    }
    return true;
}

// Any answer but "not found" lets the version decide.
bool PacketDriver::ServesAdapter(const MacAddress& mac) {
    if (Request(kDriverSelectAdapter, mac.data(), 6, nullptr, 0) != kErrorNotFound) return true;
    VLOG_DEBUG("%s: performance driver failed to find mac, maybe it is disabled for this NIC",
               "GEng");
    return false;
}

bool PacketDriver::SpeaksInterface() {
    // Zeros make a failed request log as driver 0.0. Only the first number decides; the second is
    // just logged.
    uint32_t version[2] = {0, 0};
    const DWORD error = Request(kDriverVersion, nullptr, 0, version, sizeof version);
    if (error == 0 && version[0] == kPacketDriverInterface) {
        VLOG_DEBUG("%s: performance driver ok", "GEng");
        return true;
    }
    VLOG_DEBUG("%s: performance driver version mismatch, driver = %u.%u, dll = %u", "GEng",
               version[0], version[1], kPacketDriverInterface);
    return false;
}

bool PacketDriver::Bind(const BindRecord& record) {
    if (!IsOpen()) return false;
    const DWORD error = Request(kDriverBind, &record, sizeof record, nullptr, 0);
    if (error == 0) {
        VLOG_DEBUG("%s: ok", "binddrv");
        return true;
    }
    if (error == kErrorNotFound)
        VLOG_DEBUG("%s: performance driver bind failed, errno = %u", "binddrv",
                   static_cast<unsigned>(error));
    else
        VLOG_DEBUG("%s: performance driver bind failed, maybe it is disabled for this NIC",
                   "binddrv");
    Close();
    return false;
}

void PacketDriver::Close() {
    if (!IsOpen()) return;
    devices_.Close(device_);
    // Marks the driver closed, so the destructor can call Close again without closing the handle
    // twice.
    device_ = InvalidHandle();
}

DWORD PacketDriver::FetchReport(void* report, DWORD size) {
    // Clears at most size bytes, so a buffer shorter than the head is not overrun. After a failed
    // request the caller finds zeros there, not the previous report's head.
    std::memset(report, 0, size < kReportHeadBytes ? size : kReportHeadBytes);
    return Request(kDriverReport, nullptr, 0, report, size);
}

DWORD PacketDriver::ReleaseFrame() {
    return Request(kDriverRelease, nullptr, 0, nullptr, 0);
}

DWORD PacketDriver::Control(uint32_t id, uint32_t value) {
    const uint32_t control[2] = {id, value};
    return Request(kDriverControl, control, sizeof control, nullptr, 0);
}

bool PacketDriver::Statistics(StatisticsRecord& record) {
    // Fetched into a local so that a failed request cannot leave a partly filled record with the
    // caller.
    StatisticsRecord fetched{};
    const DWORD error = Request(kDriverStatistics, nullptr, 0, &fetched, sizeof fetched);
    if (error) {
        VLOG_ERROR("%s: errno = %u", "statdrv", static_cast<unsigned>(error));
        return false;
    }
    record = fetched;
    return true;
}

DWORD PacketDriver::Request(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize) {
    // This code differs from kErrorNotFound, which ServesAdapter and Bind treat specially.
    if (!IsOpen()) return kErrorInvalidHandle;
    DWORD returned = 0;
    return devices_.Control(device_, code, in, inSize, out, outSize, &returned);
}

}  // namespace vandrel::win
