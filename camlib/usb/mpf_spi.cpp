/*
 * Drives the programming port one command at a time: check the status, send an opcode with its
 * data and, where a reply is wanted, check the status again and read it. MpfSpiVerify unlocks and
 * enables the device; MpfSpiProgramImage walks the image's components and sends them frame by
 * frame. The steps share the context: `opcode` must be set before each command because a reply
 * overwrites it, and `error` carries the outcome. A failed status check does not hold back the
 * command after it, so callers test `error` between steps.
 */
#include "usb/mpf_spi.h"

#include <algorithm>
#include <cstring>

#include "base/clock.h"
#include "base/log.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint8_t kStatusFailed = 0x99;
constexpr uint8_t kStatusErrorBits = 0x04 | 0x08;
constexpr uint32_t kMaxCommandBytes = 1 + sizeof MpfSpiContext::commandData;
// Reply reads carry one status byte before the data, and the length is taken
// modulo 32 bytes.
constexpr uint32_t kReplyModulo = 32;
constexpr uint32_t kFrameBits = 8 * kSpiFrameBytes;
constexpr uint32_t kKeyBits = 128;
constexpr uint8_t kDeviceInfoKeyA = 0x02;  // byte 7: the device wants key block 6
constexpr uint8_t kDeviceInfoKeyB = 0x04;  // byte 7: the device wants key block 7
constexpr uint8_t kEnableArgument = 0x01;
constexpr uint8_t kEnableCode = 0x29;
constexpr uint8_t kFrameStatusBad = 0x04;

// The key goes out as two frames, bytes 0 to 15 and 16 to 31 of its block, before the check
// command asks for the verdict. The low two bits of the answer must be exactly 1: 0x05 passes,
// 0x03 does not.
bool KeyAccepted(MpfSpiContext& ctx, uint8_t keyBlock, uint8_t check) {
    ctx.opcode = spiop::kKeyFirst;
    SpiFlashPageOp(ctx, keyBlock, 0);
    ctx.opcode = spiop::kKeySecond;
    SpiFlashPageOp(ctx, keyBlock, kKeyBits);
    if (ctx.error) return false;
    ctx.opcode = check;
    MpfSpiTransact(ctx, 0, 8);
    return !ctx.error && (ctx.reply[0] & 3) == 1;
}

// Unlock with key block `keyBlock` when the device asks for it (`want` in
// byte 7 of its information) and the image has the block.
void Unlock(MpfSpiContext& ctx, uint8_t want, uint8_t keyBlock, uint8_t check) {
    if (!(ctx.deviceInfo[7] & want) || !ctx.image.Block(keyBlock)) return;
    if (!KeyAccepted(ctx, keyBlock, check)) {
        // Cleared first because Fail keeps an earlier code: a status failure (7) during the key
        // exchange would otherwise hide the refusal (19).
        ctx.error = kSpiNoError;
        ctx.Fail(kSpiKeyRefused);
    }
}

void ReportPercent(MpfSpiContext& ctx) {
    // Many frames share one percent value, so the callback runs on changes only. `lastPercent`
    // starts at 0, so an initial 0 is not reported.
    if (ctx.percent == ctx.lastPercent) return;
    if (ctx.callback) ctx.callback(ctx.percent, ctx.callbackContext);
    ctx.lastPercent = ctx.percent;
}

}  // namespace

HRESULT MpfSpiSend(MpfSpiContext& ctx, uint8_t opcode, uint32_t bits, const uint8_t* data) {
    SleepMs(0);
    uint8_t command[kMaxCommandBytes] = {opcode};
    // At most 16 data bytes fit behind the opcode; a larger request is cut, and bits beyond a
    // whole byte are dropped.
    const uint32_t dataBytes = std::min<uint32_t>(bits / 8, kMaxCommandBytes - 1);
    if (dataBytes) std::memcpy(command + 1, data, dataBytes);
    const HRESULT hr = ctx.device.VenReq({kDirOut, usbproto::kReqSpiCommand, 0, 0}, command,
                                         static_cast<uint16_t>(1 + dataBytes), nullptr);
    if (hr < 0) ctx.Fail(kSpiDeviceStatus);
    return hr;
}

void MpfSpiStatus(MpfSpiContext& ctx, uint8_t phase) {
    uint8_t status = 0;
    uint32_t received = 0;
    const HRESULT hr =
        ctx.device.VenReq({kDirIn, usbproto::kReqSpiStatus, 0, phase}, &status, 1, &received);
    // A failed request or a missing status byte counts as a bad status too.
    if (hr < 0 || received != 1 || status == kStatusFailed || (status & kStatusErrorBits)) {
        VLOG_ERROR("%s: phase %hhu, status 0x%02hhx", "MpfSpiStatus", phase, status);
        ctx.Fail(kSpiDeviceStatus);
    }
}

HRESULT MpfSpiCommand(MpfSpiContext& ctx, uint32_t bits) {
    MpfSpiStatus(ctx, usbproto::kSpiPhaseCommand);
    return MpfSpiSend(ctx, ctx.opcode, bits, ctx.commandData);
}

uint32_t MpfSpiTransact(MpfSpiContext& ctx, uint32_t bitsOut, uint32_t bitsIn) {
    MpfSpiCommand(ctx, bitsOut);
    MpfSpiStatus(ctx, usbproto::kSpiPhaseReply);
    std::memset(ctx.reply, 0, sizeof ctx.reply);
    // One more byte than asked, for the leading status: 128 bits give 16 + 1 = 17. A request for
    // 256 bits would wrap to the status byte alone.
    const uint32_t wanted = (bitsIn / 8) % kReplyModulo + 1;
    uint8_t answer[kReplyModulo + 1] = {};
    const uint32_t received = ctx.device.ReadFlashBlock(answer, wanted, usbproto::kSpiReplyIndex);
    if (received != wanted) {
        ctx.Fail(kSpiDeviceStatus);
        return 0;
    }
    ctx.opcode = answer[0];
    const uint32_t replyBytes = std::min<uint32_t>(received - 1, sizeof ctx.reply);
    std::memcpy(ctx.reply, answer + 1, replyBytes);
    return replyBytes;
}

uint32_t ImageByteValue(const MpfSpiContext& ctx, uint32_t offset, uint32_t width) {
    return ctx.image.Word(offset, width);
}

const uint8_t* MpfSpiImageBits(MpfSpiContext& ctx, uint8_t block, uint64_t bitOffset) {
    // The last block's offset is kept, so consecutive frames of one block need a single lookup.
    if (block != ctx.blockId) {
        const std::optional<FpgaBlock> found = ctx.image.Block(block);
        if (!found) {
            ctx.data = nullptr;
            ctx.available = 0;
            return nullptr;
        }
        ctx.blockId = block;
        ctx.blockOffset = found->offset;
    }
    const uint64_t at = uint64_t{ctx.blockOffset} + bitOffset / 8;
    // Past the image end the pointer stays non-null with 0 bytes available; null is kept for a
    // missing block.
    if (at >= ctx.imageLength) {
        ctx.data = ctx.image.Data() + ctx.imageLength;
        ctx.available = 0;
    } else {
        ctx.data = ctx.image.Data() + at;
        ctx.available = static_cast<uint32_t>(ctx.imageLength - at);
    }
    return ctx.data;
}

uint32_t MpfSpiImageWord(MpfSpiContext& ctx, uint8_t block, uint32_t byteOffset, uint32_t width) {
    const uint8_t* p = MpfSpiImageBits(ctx, block, uint64_t{byteOffset} * 8);
    if (!p) return 0;
    uint32_t value = 0;
    // Stops at the image end, leaving the missing high bytes 0. Bytes 34 12 with width 2 give
    // 0x1234.
    for (uint32_t i = 0; i < width && i < 4 && i < ctx.available; ++i)
        value |= static_cast<uint32_t>(p[i]) << (8 * i);
    return value;
}

HRESULT SpiFlashPageOp(MpfSpiContext& ctx, uint8_t block, uint64_t bitOffset) {
    ctx.frameBytes = kSpiFrameBytes;
    const uint8_t* data = MpfSpiImageBits(ctx, block, bitOffset);
    if (!data) {
        VLOG_ERROR("%s: no block %hhu in the image", "SpiFlashPageOp", block);
        ctx.Fail(kSpiProgramming);
        return E_FAIL;
    }
    // From here `available` counts the image bytes in this frame, no longer those up to the image
    // end. With 5 left, the frame is 5 image bytes and 11 of 0xFF.
    ctx.available = std::min(ctx.available, kSpiFrameBytes);
    uint8_t frame[kSpiFrameBytes];
    std::memset(frame, 0xFF, sizeof frame);
    std::memcpy(frame, data, ctx.available);
    MpfSpiStatus(ctx, usbproto::kSpiPhaseCommand);
    return MpfSpiSend(ctx, ctx.opcode, kFrameBits, frame);
}

void MpfSpiEnter(MpfSpiContext& ctx) {
    std::memset(ctx.reply, 0, sizeof ctx.reply);
    ctx.opcode = spiop::kEnter;
    MpfSpiCommand(ctx, 0);
    std::memset(ctx.commandData, 0, sizeof ctx.commandData);
    ctx.opcode = spiop::kDeviceInfo;
    MpfSpiTransact(ctx, 128, 128);
    // After a failed reply read this copies zeros, since the transaction clears `reply` before
    // reading.
    std::memcpy(ctx.deviceInfo, ctx.reply, sizeof ctx.deviceInfo);
}

void MpfSpiVerify(MpfSpiContext& ctx) {
    MpfSpiEnter(ctx);
    if (ctx.error) return;
    Unlock(ctx, kDeviceInfoKeyA, fpgaimage::kKeyBlockA, spiop::kKeyCheckA);
    if (ctx.error) return;
    Unlock(ctx, kDeviceInfoKeyB, fpgaimage::kKeyBlockB, spiop::kKeyCheckB);
    if (ctx.error) return;
    // Set before the request goes out, so it records that enabling was attempted, not that it
    // succeeded.
    ctx.enabled = true;
    std::memset(ctx.commandData, 0, sizeof ctx.commandData);
    ctx.commandData[0] = kEnableArgument;
    ctx.commandData[3] = kEnableCode;
    ctx.opcode = spiop::kEnable;
    MpfSpiTransact(ctx, 32, 32);
    if (!ctx.error && (ctx.reply[0] & 1)) ctx.Fail(kSpiEnableRefused);
}

void MpfSpiProgramBlocks(MpfSpiContext& ctx, uint8_t dataBlock) {
    // Reset once, not per component: each component's frames follow directly on the previous
    // one's. After 3 frames the next starts at bit 384.
    ctx.bitOffset = 0;
    // Components count from 1; a `component` of 0 programs nothing.
    for (uint32_t k = ctx.component; k != 0 && k <= ctx.componentCount; ++k) {
        const std::optional<uint32_t> count = ctx.image.ComponentFrames(k);
        if (!count) {
            ctx.Fail(kSpiProgramming);
            return;
        }
        ctx.blockCount = *count;
        for (uint32_t j = 1; j <= ctx.blockCount; ++j) {
            ctx.block = j;
            // Progress restarts with each component and ends at 99. With 200 frames, frame 2 gives
            // 0 and frame 3 gives 1.
            ctx.percent = static_cast<uint32_t>(uint64_t{j} * 99 / ctx.blockCount);
            ReportPercent(ctx);
            ctx.opcode = spiop::kFrame;
            SpiFlashPageOp(ctx, dataBlock, ctx.bitOffset);
            if (ctx.error) {
                std::memset(ctx.reply, 0, sizeof ctx.reply);
                ctx.opcode = spiop::kFrameStatus;
                MpfSpiTransact(ctx, 0, 64);
                // Assigned directly because Fail would keep the code that brought us here.
                if (ctx.reply[0] & kFrameStatusBad) ctx.error = kSpiFrameStatus;
                return;
            }
            ctx.bitOffset += kFrameBits;
        }
    }
}

void MpfSpiProgramImage(MpfSpiContext& ctx) {
    ctx.componentCount = ImageByteValue(ctx, fpgaimage::kComponentCountOffset, 2);
    ctx.component = 1;
    MpfSpiProgramBlocks(ctx, fpgaimage::kDataBlock);
    if (ctx.error) ctx.error = kSpiProgramming;
}

}  // namespace vandrel
