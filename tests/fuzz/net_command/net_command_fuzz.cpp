// Any bytes as a datagram on a network camera's command channel (answers,
// notifications, events), and as the data of a command's result.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/command_packet.h"
#include "net/gcam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vandrel::GCam camera(nullptr, 36, 1400, vandrel::GDesc{});
    camera.onread(data, size, 1000);
    vandrel::PutStatusOf(data, size);
    if (size < 8) return 0;
    const uint32_t para = data[0] | data[1] << 8 | data[2] << 16 | uint32_t{data[3]} << 24;
    const uint32_t first = data[4] | data[5] << 8 | data[6] << 16 | uint32_t{data[7]} << 24;
    const std::vector<uint8_t> rest(data + 8, data + size);
    std::vector<uint8_t> result;
    vandrel::DecodeResult(para, first, rest, result);
    return 0;
}
