/*
 * Carries a frame through the steps around the strip stages: the linear table on the raw samples,
 * the histogram hooks, the exposure marker and the output stage. The steps keep no state of their
 * own; settings, tables and buffers come from the pipeline at each call. UshortWorkFrame chooses
 * where 16-bit work happens, and OutputUshort relies on that choice, so both need the same output
 * and caller buffer. Byte frames are worked on directly in the output.
 */
#include "control/frame_steps.h"

#include <algorithm>

#include "isp/frame_pitch.h"
#include "isp/measure/ae_marker.h"
#include "isp/measure/histogram.h"
#include "isp/measure/histogram_full_depth.h"
#include "isp/output/output_format.h"
#include "isp/output/output_frame.h"
#include "isp/output/shift_to_byte.h"
#include "isp/tone/byte_lut.h"
#include "pipeline/pl_workers.h"

namespace vandrel {
namespace {

OutputStageParams OutputParams(const PlPipeline& p) {
    OutputStageParams params;
    params.outputFormat = p.outputFormat;
    params.channels = p.channels;
    params.bitDepth = p.bitDepth;
    params.mirrorDirection = p.settings.mirrorDirection;
    params.pipeFlags = p.settings.pipeFlags;
    params.pseudoActive = p.PseudoActive != 0;
    params.simdEnabled = p.simdEnabled != 0;
    // Without a model the size limits keep the defaults of OutputStageParams.
    if (p.model) {
        params.modelMaxWidth = p.model->maxWidth;
        params.modelMaxHeight = p.model->maxHeight;
    }
    params.pseudoColour = PseudoStep(p);
    return params;
}

// A rectangle of the full frame in the frame's own pixels: moved into the
// region and divided by the bin factor.
int32_t FrameCoordinate(int32_t v, int32_t origin, uint32_t binFactor) {
    // At origin 50 and factor 2 the coordinate 110 becomes 30. A coordinate before the origin
    // comes out negative, and the division rounds it towards zero.
    v -= origin;
    return binFactor > 1 ? v / static_cast<int32_t>(binFactor) : v;
}

}  // namespace

PlWorkFrame WholeFrame(const PlPipeline& p, void* data, const FrameGeometry& g, bool mono,
                       bool vignetting) {
    PlWorkFrame f;
    f.data = data;
    f.width = g.width;
    f.rows = g.height;
    f.firstRow = 0;
    f.frameHeight = g.height;
    f.channels = p.channels;
    f.outputFormat = p.outputFormat;
    f.mono = mono;
    // The working frame borrows this pointer, so it must not outlive the pipeline.
    f.vignet = vignetting ? &p.vignet : nullptr;
    return f;
}

template <typename T>
bool LinearTableOn(const PlPipeline& p) {
    // Each sample width has its own table, and both the table and the flag are needed.
    // ApplyLinearTable tests neither before it reads, so ask here first.
    const bool table = sizeof(T) == 2 ? p.linearLut16 != nullptr : p.linearLut8 != nullptr;
    return table && (p.settings.processFlags & kPlProcessLinear);
}

template <typename T>
void ApplyLinearTable(const PlPipeline& p, T* samples, size_t count) {
    // The table's last index, 1023 at 10 bits.
    const uint32_t last = (1u << p.bitDepth) - 1;
    if constexpr (sizeof(T) == 2) {
        const uint16_t* table = p.linearLut16;
        // The clamp keeps a sample with stray high bits inside the table: at 10 bits a value of
        // 1500 reads entry 1023.
        for (size_t i = 0; i < count; ++i) samples[i] = table[std::min<uint32_t>(samples[i], last)];
    } else {
        // Bytes go through the byte table's vector form; samples above the
        // depth read the last entry, so below 8 bits a full 256-entry copy
        // with that clamp built in stands in for the table.
        const uint8_t* table = p.linearLut8;
        uint8_t clamped[256];
        // At 6 bits, for example, entries 64 to 255 of the copy all repeat entry 63. At 8 bits no
        // byte can exceed the last index, so the table is used as it is.
        if (last < 255) {
            for (uint32_t v = 0; v < 256; ++v) clamped[v] = table[std::min(v, last)];
            table = clamped;
        }
        MapBytes(table, samples, count, false, p.simdEnabled != 0);
    }
}

namespace {

template <typename T>
struct LinearTableFrame {
    T* samples;
    size_t width;
};

template <typename T>
void LinearTableRows(PlPipeline& p, const void* context, uint32_t firstRow, uint32_t rows,
                     uint32_t) {
    const auto& f = *static_cast<const LinearTableFrame<T>*>(context);
    // The offset counts whole rows of `width` samples, so a frame with row padding would be mapped
    // at the wrong places.
    ApplyLinearTable<T>(p, f.samples + firstRow * f.width, rows * f.width);
}

}  // namespace

template <typename T>
void ApplyLinearTableStrips(PlPipeline& p, T* samples, uint32_t width, uint32_t height) {
    // The task holds only the address of this local, which therefore has to stay alive until the
    // last strip has run.
    const LinearTableFrame<T> frame{samples, width};
    PlStripTask task;
    task.run = &LinearTableRows<T>;
    task.context = &frame;
    PlRunStripTask(p, height, task);
}

void PublishStripHistogram(PlPipeline& p, bool mono) {
    // A used count of zero is raised to one, so the publish step still gets one set of counts.
    PublishHistogram(p.stripCounts, std::max<uint32_t>(p.stripCountsUsed, 1), mono, p.histoMutex,
                     p.histogram);
}

void CallHistogramHook(PlPipeline& p) {
    if (!p.histoCallback) return;
    const PlHistogram& h = p.histogram;
    p.histoCallback(h.luma, h.red, h.green, h.blue, p.histoContext);
}

template <typename T>
void CallFullHistogramHook(PlPipeline& p, const T* work, const FrameGeometry& g, bool oneChannel) {
    if (!p.fullHistoCallback) return;
    FullDepthHistogramParams params;
    params.bitDepth = p.bitDepth;
    params.channels = p.channels;
    const auto w = static_cast<uint32_t>(g.width), h = static_cast<uint32_t>(g.height);
    // The sample type picks the branch at compile time, the channel order is chosen at run time.
    if constexpr (sizeof(T) == 2) {
        if (p.ColorBGR)
            HistogramCallbackUshortBgr(params, work, w, h, oneChannel, p.fullHistoCallback,
                                       p.fullHistoContext);
        else
            HistogramCallbackUshort(params, work, w, h, oneChannel, p.fullHistoCallback,
                                    p.fullHistoContext);
    } else {
        if (p.ColorBGR)
            HistogramCallbackByteBgr(params, work, w, h, oneChannel, p.fullHistoCallback,
                                     p.fullHistoContext);
        else
            HistogramCallbackByte(params, work, w, h, oneChannel, p.fullHistoCallback,
                                  p.fullHistoContext);
    }
}

template <typename T>
void RunAeMarker(PlPipeline& p, T* work, const FrameGeometry& g, const int32_t* roi,
                 uint32_t binFactor) {
    if (!p.aeMarker) return;
    AeMarkerParams params;
    params.width = static_cast<uint32_t>(g.width);
    params.height = static_cast<uint32_t>(g.height);
    params.channels = p.channels;
    params.bitDepth = p.bitDepth;
    const int32_t ox = roi ? roi[0] : 0, oy = roi ? roi[1] : 0;
    // Even entries are x values and take the region's left edge, odd ones are y values and take
    // its top. With a region starting at (100, 40) and factor 2, the corner (300, 240) becomes
    // (100, 100).
    for (int i = 0; i < 4; ++i)
        params.aeRect[i] = FrameCoordinate(p.aeRect[i], i % 2 ? oy : ox, binFactor);
    if constexpr (sizeof(T) == 2)
        InvertRectUshort(params, p.markerCounter, work);
    else
        InvertRectByte(params, p.markerCounter, work);
}

uint16_t* UshortWorkFrame(PlPipeline& p, const FrameGeometry& g, uint8_t* output,
                          void* callerWork) {
    if (IsSixteenBitOutput(p.outputFormat)) return reinterpret_cast<uint16_t*>(output);
    if (callerWork) return static_cast<uint16_t*>(callerWork);
    // UshortPitch counts samples, not bytes, hence the factor 2.
    const size_t bytes =
        UshortPitch(static_cast<size_t>(g.width), p.channels) * 2 * static_cast<size_t>(g.height);
    if (p.workBuf16 && p.workBuf16Bytes >= bytes)
        return reinterpret_cast<uint16_t*>(p.workBuf16.get());
    // Here the working frame and the output are the same memory, so ShiftToByte later reads and
    // writes one buffer.
    return reinterpret_cast<uint16_t*>(output);
}

void OutputUshort(PlPipeline& p, const FrameGeometry& g, uint16_t* work, uint8_t* output,
                  void* callerWork, bool mono, bool shifted) {
    const OutputStageParams params = OutputParams(p);
    // The working frame already is the output in this case, so there is no byte image to pass and
    // `shifted` has no effect.
    if (IsSixteenBitOutput(p.outputFormat)) {
        OutputFrameUshort(params, p.rotateBuffer, nullptr, work, g.width, g.height, mono);
        return;
    }
    // When the strips have already shifted, a second pass would be wasted, and where work and
    // output share memory it would read finished bytes as 16-bit samples.
    if (!shifted)
        ShiftToByte(work, output, g.width, g.height, p.channels, p.bitDepth, p.simdEnabled != 0);
    OutputFrameUshort(params, p.rotateBuffer, output, static_cast<uint16_t*>(callerWork), g.width,
                      g.height, mono);
}

// Bytes to 16-bit samples of the same values, in place: from the last sample
// back, every sample is written at or after where it was read.
void WidenInPlace(uint8_t* data, int w, int h, uint8_t channels) {
    auto* out = reinterpret_cast<uint16_t*>(data);
    const size_t inPitch = BytePitch(static_cast<size_t>(w), channels);
    const size_t outPitch = UshortPitch(static_cast<size_t>(w), channels);
    const size_t samples = static_cast<size_t>(w) * channels;
    // In the first row byte 5 lands in bytes 10 and 11, so bytes 0 to 4 are still intact when
    // their turn comes. Going forwards, sample 0 would overwrite byte 1 before it was read. The
    // buffer must have room for the 16-bit rows.
    for (int y = h - 1; y >= 0; --y)
        for (size_t i = samples; i-- > 0;) out[y * outPitch + i] = data[y * inPitch + i];
}

void OutputByte(PlPipeline& p, const FrameGeometry& g, uint8_t* work, bool mono) {
    if (IsSixteenBitOutput(p.outputFormat)) {
        // A 16-bit output of the 8-bit pipeline holds the byte values, as a still does.
        WidenInPlace(work, g.width, g.height, p.channels);
        // The byte pointer is null because the widened samples have replaced the bytes in the same
        // memory.
        OutputFrameByte(OutputParams(p), p.rotateBuffer, nullptr, reinterpret_cast<uint16_t*>(work),
                        g.width, g.height, mono);
        return;
    }
    OutputFrameByte(OutputParams(p), p.rotateBuffer, work, nullptr, g.width, g.height, mono);
}

// The template bodies are in this source file, so other files can link only the sample types
// instantiated here.
template bool LinearTableOn<uint8_t>(const PlPipeline&);
template bool LinearTableOn<uint16_t>(const PlPipeline&);
template void ApplyLinearTable<uint8_t>(const PlPipeline&, uint8_t*, size_t);
template void ApplyLinearTable<uint16_t>(const PlPipeline&, uint16_t*, size_t);
template void ApplyLinearTableStrips<uint8_t>(PlPipeline&, uint8_t*, uint32_t, uint32_t);
template void ApplyLinearTableStrips<uint16_t>(PlPipeline&, uint16_t*, uint32_t, uint32_t);
template void CallFullHistogramHook<uint8_t>(PlPipeline&, const uint8_t*, const FrameGeometry&,
                                             bool);
template void CallFullHistogramHook<uint16_t>(PlPipeline&, const uint16_t*, const FrameGeometry&,
                                              bool);
template void RunAeMarker<uint8_t>(PlPipeline&, uint8_t*, const FrameGeometry&, const int32_t*,
                                   uint32_t);
template void RunAeMarker<uint16_t>(PlPipeline&, uint16_t*, const FrameGeometry&, const int32_t*,
                                    uint32_t);

}  // namespace vandrel
