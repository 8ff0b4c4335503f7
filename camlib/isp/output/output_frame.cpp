/*
 * Applies the final in-place steps to one or two output frames. Both entry points reject empty
 * sizes and end in RunSteps, which applies mirror, pseudo colour, negative and rotation in that
 * order to whichever frames are not null. The quarter turns come last because they exchange width
 * and height, while the earlier steps all work with the original size. The rotate buffer is shared
 * by both frames and stays with the caller between calls.
 */
#include "isp/output/output_frame.h"

#include "isp/output/mirror.h"
#include "isp/output/negative.h"
#include "isp/output/output_format.h"
#include "isp/output/rotate.h"

namespace vandrel {

namespace {

// The rotation the flags ask for: the first set of 0x08, 0x10, 0x20.
uint32_t RotationOf(uint32_t pipeFlags) {
    // Exactly one turn is chosen even if several bits are set: 0x18 gives the 90 degree turn
    // alone.
    if (pipeFlags & kPipeRotate90) return kPipeRotate90;
    if (pipeFlags & kPipeRotate180) return kPipeRotate180;
    if (pipeFlags & kPipeRotate270) return kPipeRotate270;
    return 0;
}

bool EnsureRotateBuffer(const OutputStageParams& p, RotateBuffer& buffer, int width, int height,
                        bool sixteenBit) {
    // Sized for the widest sample this frame writes, so a 16-bit still output of the
    // 8-bit pipeline fits as well.
    return AllocRotateBuffer(buffer, p.modelMaxWidth, p.modelMaxHeight, width, height, p.channels,
                             sixteenBit ? 2 : 1);
}

bool RunSteps(const OutputStageParams& p, RotateBuffer& rotateBuffer, uint8_t* out8,
              uint16_t* out16, int width, int height, bool mono) {
    const int samples = p.channels;
    // Other bits of mirrorDirection are masked out, so they cannot trigger the step.
    if (p.mirrorDirection & (kMirrorLeftRight | kMirrorRows)) {
        if (out8) MirrorByte(p.mirrorDirection, width, height, out8, samples);
        if (out16) MirrorUshort(p.mirrorDirection, width, height, out16, samples);
    }
    // Single-sample frames have no room for a colour and skip the palette step.
    if (p.pseudoActive && samples > 1) {
        const PseudoColourStep& step = p.pseudoColour;
        if (out8 && step.applyByte)
            step.applyByte(step.context, out8, width, height, samples, mono);
        if (out16 && step.applyUshort) {
            step.applyUshort(step.context, out16, width, height, samples, mono);
        }
    }
    if (p.pipeFlags & kPipeNegative) {
        if (out8) NegativeByte(out8, width, height, samples, p.simdEnabled);
        if (out16) NegativeUshort(out16, width, height, samples, p.bitDepth, p.simdEnabled);
    }
    bool turned = true;
    switch (RotationOf(p.pipeFlags)) {
        case kPipeRotate90:
        case kPipeRotate270: {
            // One scratch serves both frames, since they are turned one after the other and each
            // turn refills it.
            const bool ninety = RotationOf(p.pipeFlags) == kPipeRotate90;
            // A failed allocation leaves the frame unturned rather than overrun.
            if (!EnsureRotateBuffer(p, rotateBuffer, width, height, out16 != nullptr)) {
                // Mirror, pseudo colour and negative have already been applied at this point; only
                // the turn is missing.
                return false;
            }
            if (out8) {
                // The &= still evaluates its right side when turned is already false, so a failed
                // turn of the 8-bit frame does not keep the 16-bit one from being tried.
                turned &= ninety ? Rotate90Byte(out8, rotateBuffer, width, height, samples)
                                 : Rotate270Byte(out8, rotateBuffer, width, height, samples);
            }
            if (out16) {
                turned &= ninety ? Rotate90Ushort(out16, rotateBuffer, width, height, samples)
                                 : Rotate270Ushort(out16, rotateBuffer, width, height, samples);
            }
            break;
        }
        // A half turn swaps pixels within the frame and needs no scratch, so it cannot fail.
        case kPipeRotate180:
            if (out8) Rotate180Byte(out8, width, height, samples);
            if (out16) Rotate180Ushort(out16, width, height, samples);
            break;
        default:
            break;
    }
    return turned;
}

}  // namespace

bool OutputFrameUshort(const OutputStageParams& params, RotateBuffer& rotateBuffer, uint8_t* out8,
                       uint16_t* out16, int width, int height, bool mono) {
    if (width <= 0 || height <= 0) return true;
    if (IsSixteenBitOutput(params.outputFormat)) {
        if (!out16) return true;
        // The null 8-bit frame makes every step in RunSteps pass over it, whatever the caller
        // supplied.
        return RunSteps(params, rotateBuffer, nullptr, out16, width, height, mono);
    }
    return RunSteps(params, rotateBuffer, out8, out16, width, height, mono);
}

bool OutputFrameByte(const OutputStageParams& params, RotateBuffer& rotateBuffer, uint8_t* out8,
                     uint16_t* out16, int width, int height, bool mono) {
    if (width <= 0 || height <= 0) return true;
    return RunSteps(params, rotateBuffer, out8, out16, width, height, mono);
}

}  // namespace vandrel
