/*
 * Sorts one received datagram by its bytes alone, trying the data shape first and falling back to
 * the control prefix. Nothing is kept between calls, so the caller supplies the last delivered
 * frame.
 */
#include "net/stream_datagram.h"

#include "net/net_protocol.h"

namespace vandrel {

namespace np = netproto;

StreamDatagram ClassifyDatagram(const uint8_t* d, size_t length, uint32_t hsize, uint32_t lastFrame,
                                uint32_t maxnum) {
    StreamDatagram s;
    if (hsize >= np::kStreamHeader && length > hsize) {
        // The 16 header bytes end where the image bytes begin: with hsize 34 they start at byte
        // 18.
        const uint8_t* h = d + (hsize - np::kStreamHeader);
        if (h[0] == np::kMagic0 && h[1] == np::kMagic1) {
            const uint32_t frame = np::GetU32(h + 4);
            const uint32_t packet = np::GetU32(h + 8);
            const uint32_t count = np::GetU32(h + 12);
            // Frame 0 is refused because the baskets use it as their empty mark; packet < count <=
            // maxnum keeps the packet number a valid slot index.
            if (frame != 0 && count <= maxnum && packet < count) {
                s.kind = frame > lastFrame ? DatagramKind::kData : DatagramKind::kStale;
                s.frame = frame;
                s.packet = packet;
                s.count = count;
                return s;
            }
        }
    }
    if (length < kControlMinLength) return s;
    if (!np::HasMagic(d, length)) {
        s.kind = DatagramKind::kForeign;
        return s;
    }
    s.kind = DatagramKind::kControl;
    s.type = d[3];
    s.frame = np::GetU32(d + 4);
    return s;
}

}  // namespace vandrel
