/*
 * Serves a simulated camera's update requests out of memory. Handle picks a routine by request
 * code, and the program mode last written decides whether block requests reach the firmware flash,
 * the FPGA flash or the programmer's port. On that port a command leaves its answer in
 * pendingReply_ and a later reply read collects it, so the host must send the command first. Flash
 * writes and erases restart a countdown of busy polls, which status reads use up.
 */
#include "sim/usb/update_unit.h"

#include <algorithm>
#include <cstring>

#include "usb/usb_protocol.h"

namespace vandrel::usbsim {

namespace proto = vandrel::usbproto;

namespace {

constexpr uint8_t kStatusFailed = 0x99;
constexpr uint8_t kFrameStatusBad = 0x04;
constexpr uint8_t kDigestFailed = 64;
constexpr size_t kFrameBytes = 16;
constexpr size_t kI2cBytes = 131072;

ControlReply Stall() {
    return ControlReply::Stall();
}

// Widened to 32 bits before the multiplication, so the whole index range fits. With 256-byte
// units, index 0x0102 gives address 0x10200.
uint32_t FlashAddress(const Setup& s) {
    return static_cast<uint32_t>(s.index) * proto::kFlashAddressUnit;
}

}  // namespace

// ---- FlashArea ------------------------------------------------------------

std::vector<uint8_t>& FlashArea::Sector(uint32_t sector) {
    // Indexing creates an empty vector for a sector not yet touched, and the fill below makes it
    // an erased one. Read depends on this: it indexes a stored sector without checking its size.
    std::vector<uint8_t>& bytes = sectors_[sector];
    if (bytes.empty()) bytes.assign(kSectorBytes, 0xFF);
    return bytes;
}

void FlashArea::Program(uint32_t address, const uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        // The sum is 64 bits wide so that a run passing 0xFFFFFFFF goes on into sector 65536 and
        // does not wrap round to sector 0.
        const uint64_t at = uint64_t{address} + i;
        // Writing 0x3C over 0xF0 leaves 0x30. To get a bit back to 1, erase the sector or use
        // Store.
        Sector(static_cast<uint32_t>(at / kSectorBytes))[at % kSectorBytes] &= data[i];
    }
}

void FlashArea::Store(uint32_t address, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint64_t at = uint64_t{address} + i;
        Sector(static_cast<uint32_t>(at / kSectorBytes))[at % kSectorBytes] = bytes[i];
    }
}

void FlashArea::Read(uint32_t address, uint8_t* out, size_t length) const {
    for (size_t i = 0; i < length; ++i) {
        const uint64_t at = uint64_t{address} + i;
        // Looks the sector up with find, since operator[] would insert an entry; reading therefore
        // leaves the map as it was.
        const auto it = sectors_.find(static_cast<uint32_t>(at / kSectorBytes));
        out[i] = it == sectors_.end() ? 0xFF : it->second[at % kSectorBytes];
    }
}

std::vector<uint8_t> FlashArea::Read(uint32_t address, size_t length) const {
    std::vector<uint8_t> out(length);
    Read(address, out.data(), length);
    return out;
}

void FlashArea::EraseSector(uint32_t sector) {
    // Dropping the entry is the whole erase, because an absent sector reads as 0xFF. The count
    // rises even if the sector was already absent.
    sectors_.erase(sector);
    ++erases_;
}

// ---- SpiFpga ----------------------------------------------------------------

std::vector<uint8_t> SpiFpga::Opcodes() const {
    std::vector<uint8_t> out;
    for (const auto& c : commands)
        if (!c.empty()) out.push_back(c[0]);
    return out;
}

// ---- UpdateUnit -------------------------------------------------------------

bool UpdateUnit::Handle(const Setup& s, uint8_t* data, ControlReply& reply) {
    // A refused request still returns true, with a stall as its reply. False means the code is not
    // handled here, and then reply is left untouched.
    switch (s.request) {
        case proto::kReqFwRead:
        case proto::kReqFwWrite:
            reply = I2c(s, data);
            return true;
        case proto::kReqSpiCommand:
            reply = SpiPortOpen() ? SpiCommand(s, data) : FlashWrite(s, data);
            return true;
        case proto::kReqFlashRead:
            reply = SpiPortOpen() ? SpiReply(s, data) : FlashRead(s, data);
            return true;
        case proto::kReqFlashErase:
            if (!s.IsIn() || s.length < 1) return reply = Stall(), true;
            // Here the index counts 64 KiB sectors, not the units of FlashAddress: index 1 erases
            // from 0x10000.
            Area().EraseSector(s.index);
            data[0] = 0;
            StartBusy();
            reply = ControlReply::Data(1);
            return true;
        case proto::kReqSpiStatus:
            if (!s.IsIn() || s.length < 1) return reply = Stall(), true;
            reply = SpiPortOpen() ? SpiStatus(data) : FlashStatus(data);
            return true;
        case proto::kReqProgramMode:
            if (s.IsIn()) return reply = Stall(), true;
            programMode_ = static_cast<uint8_t>(s.index & 0xFF);
            reply = ControlReply::Data(0);
            return true;
        case proto::kReqRestart:
            if (s.IsIn()) return reply = Stall(), true;
            ++restarts_;
            reply = ControlReply::Data(0);
            return true;
        default:
            return false;
    }
}

ControlReply UpdateUnit::FlashWrite(const Setup& s, const uint8_t* data) {
    if (s.IsIn()) return Stall();
    Area().Program(FlashAddress(s), data, s.length);
    ++blockWrites_;
    StartBusy();
    return ControlReply::Data(s.length);
}

ControlReply UpdateUnit::FlashRead(const Setup& s, uint8_t* data) {
    if (!s.IsIn()) return Stall();
    Area().Read(FlashAddress(s), data, s.length);
    // Flips the bit in the host's copy only. The stored flash keeps its value, so a repeated read
    // matches again once the count is used up.
    if (corruptReads > 0 && s.length > 0) {
        data[0] ^= 1;
        --corruptReads;
    }
    return ControlReply::Data(s.length);
}

ControlReply UpdateUnit::FlashStatus(uint8_t* data) {
    // With busyPolls at 2, the two polls after a write answer 1 and the third answers 0. A
    // negative value answers busy even before the first write.
    bool busy = busyPolls < 0;
    if (!busy && busyLeft_ > 0) {
        busy = true;
        --busyLeft_;
    }
    data[0] = busy ? 1 : 0;
    return ControlReply::Data(1);
}

ControlReply UpdateUnit::I2c(const Setup& s, uint8_t* data) {
    // The value holds the low 16 bits and the index the high ones: value 0x0010 with index 1 is
    // offset 0x10010.
    const size_t offset = s.value | (static_cast<size_t>(s.index) << 16);
    if (offset + s.length > kI2cBytes) return Stall();
    // The memory grows on demand, for reads too, and new bytes are 0xFF. The limit check above
    // must come first, as it bounds this growth and keeps the copies below within the buffer.
    if (i2c_.size() < offset + s.length) i2c_.resize(offset + s.length, 0xFF);
    if (s.request == proto::kReqFwWrite) {
        if (s.IsIn()) return Stall();
        std::memcpy(i2c_.data() + offset, data, s.length);
    } else {
        if (!s.IsIn()) return Stall();
        std::memcpy(data, i2c_.data() + offset, s.length);
    }
    return ControlReply::Data(s.length);
}

ControlReply UpdateUnit::SpiCommand(const Setup& s, const uint8_t* data) {
    if (s.IsIn() || s.length < 1) return Stall();
    // Recorded before decoding, so unknown opcodes are journalled as well and count towards
    // failStatusAfterCommands.
    spi_.commands.emplace_back(data, data + s.length);
    const uint8_t opcode = data[0];
    const uint8_t* arg = data + 1;
    const size_t n = s.length - 1u;
    // Replaces an answer not yet collected. Opcodes that do not call this leave the earlier answer
    // pending.
    auto answer = [this](std::vector<uint8_t> bytes) { pendingReply_ = std::move(bytes); };
    switch (opcode) {
        case 0x0F:
            // Lowest byte first: the default id 0x0F8101CF goes out as CF 01 81 0F.
            answer({static_cast<uint8_t>(spi_.deviceId), static_cast<uint8_t>(spi_.deviceId >> 8),
                    static_cast<uint8_t>(spi_.deviceId >> 16),
                    static_cast<uint8_t>(spi_.deviceId >> 24)});
            break;
        case 0xF2:
            answer(std::vector<uint8_t>(spi_.deviceInfo, spi_.deviceInfo + 16));
            break;
        case 0xEB:
            // 0xEB starts the key afresh and 0xEC appends to it, at most 16 bytes each. The pair
            // builds the 32 bytes that 0xA8 and 0xAA compare as a whole with keyA and keyB.
            spi_.keyFrames.assign(arg, arg + std::min(n, kFrameBytes));
            break;
        case 0xEC:
            spi_.keyFrames.insert(spi_.keyFrames.end(), arg, arg + std::min(n, kFrameBytes));
            break;
        case 0xA8:
            answer({static_cast<uint8_t>(spi_.keyFrames == spi_.keyA ? 1 : 2)});
            break;
        case 0xAA:
            answer({static_cast<uint8_t>(spi_.keyFrames == spi_.keyB ? 1 : 2)});
            break;
        case 0x0B: {
            const uint8_t expected[4] = {1, 0, 0, 0x29};
            // The length test comes before memcmp so that a short command is not read past its
            // end. A failed attempt also clears an earlier enable.
            spi_.enabled = !spi_.refuseEnable && n >= 4 && std::memcmp(arg, expected, 4) == 0;
            answer({static_cast<uint8_t>(spi_.enabled ? 0 : 1), 0, 0, 0});
            break;
        }
        case 0xAE:
            spi_.modeArgument = n ? arg[0] : 0xFF;
            break;
        case 0xEE:
            spi_.programmed.insert(spi_.programmed.end(), arg, arg + std::min(n, kFrameBytes));
            // Counts before comparing, so failFrame 3 marks the third frame. No later command
            // clears the flag: status polls and 0xD8 go on reporting the failure.
            if (++spi_.frames == static_cast<uint32_t>(spi_.failFrame)) frameFailed_ = true;
            break;
        case 0xD8:
            answer({static_cast<uint8_t>(frameFailed_ ? kFrameStatusBad : 0), 0, 0, 0, 0, 0, 0, 0});
            break;
        case 0xBC: {
            std::vector<uint8_t> digest(16, 0);
            digest[1] = spi_.digestFailed ? kDigestFailed : 0;
            answer(digest);
            break;
        }
        case 0x0C:
            spi_.finished = true;
            break;
        case 0x23:
            ++spi_.releases;
            break;
        default:
            break;
    }
    return ControlReply::Data(s.length);
}

ControlReply UpdateUnit::SpiStatus(uint8_t* data) {
    // The current count is compared at each poll: with the limit at 3, polls fail from the third
    // recorded command on. The default of -1 turns this off.
    const bool failAll = spi_.failStatusAfterCommands >= 0 &&
                         spi_.commands.size() >= static_cast<size_t>(spi_.failStatusAfterCommands);
    data[0] = failAll || frameFailed_ ? kStatusFailed : 0;
    return ControlReply::Data(1);
}

ControlReply UpdateUnit::SpiReply(const Setup& s, uint8_t* data) {
    if (!s.IsIn() || s.index != proto::kSpiReplyIndex || s.length < 1) return Stall();
    // Clearing first makes bytes beyond the answer read as 0.
    std::memset(data, 0, s.length);
    data[0] = spi_.replyStatus;
    // The status byte takes the first place, so a read of 5 bytes carries at most 4 of the answer.
    // What does not fit is dropped by the clear below, and a second read finds only the status and
    // zeros.
    std::memcpy(data + 1, pendingReply_.data(),
                std::min<size_t>(pendingReply_.size(), s.length - 1u));
    pendingReply_.clear();
    return ControlReply::Data(s.length);
}

}  // namespace vandrel::usbsim
