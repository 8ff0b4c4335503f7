/*
 * Checks an FPGA image and runs one action with it on the camera's FPGA over SPI. The image's
 * structure is checked before the camera is touched; the device id, the action number and the
 * image's match with the device are checked in programming mode, before the action starts. The
 * steps share one MpfSpiContext, which carries the command, the reply and the error, so each
 * step's outcome is read from ctx.error and not from a return value. Once programming mode is on,
 * every path ends by requesting firmware mode again.
 */
#include "usb/fpga_program.h"

#include <string>

#include "base/clock.h"
#include "base/log.h"
#include "usb/mpf_spi.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

// The family of FPGAs this programmer speaks to.
constexpr uint32_t kIdLowMask = 0xFFF;
constexpr uint32_t kIdLowBits = 0x1CF;
constexpr uint32_t kIdFamilyMask = 0x0FFF0FFF;
constexpr uint32_t kIdFamily = 0x0F8101CF;
constexpr uint8_t kStatusDigestBusy = 0x04;
constexpr uint8_t kDigestFailed = 64;
constexpr uint32_t kFinishPauseMs = 10;

// The masks leave out bits 12 to 15 and the top four bits, so ids that differ only there are
// accepted: 0x1F8131CF reduces to 0x0F8101CF and passes.
bool DeviceFamilyHolds(uint32_t id) {
    return (id & kIdLowMask) == kIdLowBits && (id & kIdFamilyMask) == kIdFamily;
}

bool ProgramsComponents(uint8_t action) {
    return action >= 3 && action <= 6;
}

// The structure the action will read lies inside the image.
bool ImageFitsAction(const FpgaImage& image, uint8_t action, std::string& why) {
    // Other actions read no components, so there is nothing to check for them here; numbers out of
    // range are refused later, once the device id is known.
    if (!ProgramsComponents(action)) return true;
    // Action 3 takes its first and last component from the header, while 4 to 6 start at component
    // 1 and run to the header's count. The block checked must be the one the action later programs
    // from.
    if (action == 3)
        return image.ComponentsFit(image.Word(fpgaimage::kFirstComponentOffset, 2),
                                   image.Word(fpgaimage::kLastComponentOffset, 2),
                                   fpgaimage::kComponentDataBlock, &why);
    return image.ComponentsFit(1, image.Word(fpgaimage::kComponentCountOffset, 2),
                               fpgaimage::kDataBlock, &why);
}

void SelectMode(MpfSpiContext& ctx, uint8_t argument) {
    ctx.opcode = spiop::kSelectMode;
    ctx.commandData[0] = argument;
    MpfSpiCommand(ctx, 8);
}

void RunAction(MpfSpiContext& ctx, uint8_t action) {
    MpfSpiVerify(ctx);
    if (ctx.error) return;
    switch (action) {
        case 3:
            SelectMode(ctx, 1);
            if (ctx.error) return;
            ctx.component = ctx.image.Word(fpgaimage::kFirstComponentOffset, 2);
            ctx.componentCount = ctx.image.Word(fpgaimage::kLastComponentOffset, 2);
            MpfSpiProgramBlocks(ctx, fpgaimage::kComponentDataBlock);
            return;
        case 4:
        case 5:
        case 6:
            SelectMode(ctx, action == 4 ? 1 : action == 5 ? 2 : 0);
            if (ctx.error) return;
            MpfSpiProgramImage(ctx);
            return;
        default:  // 7
            MpfSpiEnter(ctx);
            if (ctx.error) return;
            // After MpfSpiEnter the opcode field is tested as a status, not as a command. With
            // this bit set the digest request is not sent, and the action fails.
            if (ctx.opcode & kStatusDigestBusy) {
                ctx.Fail(kSpiDeviceStatus);
                return;
            }
            ctx.opcode = spiop::kVerifyDigest;
            ctx.commandData[0] = 1;
            MpfSpiTransact(ctx, 8, 128);
            // The reply is judged only if the transfer worked, so an earlier error code is not
            // overwritten.
            if (!ctx.error && ctx.reply[1] == kDigestFailed) ctx.Fail(kSpiDeviceStatus);
            return;
    }
}

// Ends the run on the device: a prepared device finishes, then the port is
// released.
void Release(MpfSpiContext& ctx) {
    // The finish command is for a device that was enabled; the release below is sent twice in
    // either case.
    if (ctx.enabled) {
        ctx.opcode = spiop::kFinish;
        MpfSpiCommand(ctx, 0);
        SleepMs(kFinishPauseMs);
    }
    for (int i = 0; i < 2; ++i) {
        ctx.opcode = spiop::kRelease;
        MpfSpiCommand(ctx, 0);
    }
}

}  // namespace

HRESULT ProgramFpgaImage(CUsb& usb, uint8_t action, const uint8_t* image, uint32_t length,
                         PVANDRELCAM_PROGRESS_CALLBACK callback, void* context) {
    VLOG_DEBUG("%s: action = %hhu, length = %u", "ProgramFpga", action, length);
    std::string why;
    const std::optional<FpgaImage> checked = FpgaImage::Open(image, length, &why);
    if (!checked || !ImageFitsAction(*checked, action, why)) {
        VLOG_ERROR("%s: image refused: %s", "ProgramFpga", why.c_str());
        return E_FAIL;
    }
    HRESULT hr = usb.SetProgramMode(usbproto::kProgramModeFpga);
    if (hr < 0) return hr;

    MpfSpiContext ctx(usb, *checked);
    ctx.callback = callback;
    ctx.callbackContext = context;
    ctx.mode = action;
    ctx.opcode = spiop::kDeviceId;
    MpfSpiTransact(ctx, 0, 32);
    // The id arrives lowest byte first. The top byte is widened before its shift so that it cannot
    // run into an int's sign bit.
    ctx.deviceId = ctx.reply[0] | ctx.reply[1] << 8 | ctx.reply[2] << 16 |
                   static_cast<uint32_t>(ctx.reply[3]) << 24;

    // Set only when RunAction ended without an error, so a refused image or device and the
    // check-only actions 1 and 2 all end in E_FAIL.
    bool ran = false;
    bool checkedImage = false;  // the run got as far as the image checks
    if (ctx.error || !DeviceFamilyHolds(ctx.deviceId)) {
        VLOG_ERROR("%s: device id 0x%08x", "ProgramFpga", ctx.deviceId);
    } else if (action < kFpgaActionFirst || action > kFpgaActionLast) {
        VLOG_ERROR("%s: no action %hhu", "ProgramFpga", action);
    } else {
        checkedImage = true;
        if (!checked->KnownKind() || !checked->CheckValueHolds() ||
            !checked->DeviceMatches(ctx.deviceId)) {
            VLOG_ERROR("%s: the image is not for this device or damaged", "ProgramFpga");
        } else if (action >= 3) {
            RunAction(ctx, action);
            ran = ctx.error == kSpiNoError;
        }
    }
    // An unknown device or action number skips the release, so a foreign device gets no command
    // beyond the id query. An image refused by the checks above still leads to a release.
    if (checkedImage) Release(ctx);
    if (ctx.error) VLOG_ERROR("%s: error = %hhu", "ProgramFpga", ctx.error);
    // The result is not looked at: the answer to the caller depends on the action alone.
    usb.SetProgramMode(usbproto::kProgramModeFirmware);
    return ran && ctx.error == kSpiNoError ? S_OK : E_FAIL;
}

}  // namespace vandrel
