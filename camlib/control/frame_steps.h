#pragma once
// Steps the three frame paths share, each one call with the pipeline's
// values: the caller's linear table, the histogram publish and hooks, the
// exposure-rectangle marker and the output stage.
#include <cstdint>

#include "control/frame_geometry.h"
#include "pipeline/pl_pipeline.h"
#include "pipeline/pl_stages.h"

namespace vandrel {

// The working frame of a whole image.
PlWorkFrame WholeFrame(const PlPipeline& p, void* data, const FrameGeometry& g, bool mono,
                       bool vignetting);

// The caller's linear table on `count` raw samples, when it is on; a sample
// beyond the depth reads the table's last entry.
template <typename T>
void ApplyLinearTable(const PlPipeline& p, T* samples, size_t count);
template <typename T>
bool LinearTableOn(const PlPipeline& p);
// The same on a frame of `width` x `height` unpadded samples, its rows split
// over the pipeline's threads (each sample is mapped on its own, so the
// result is the same). Call with the processing lock held.
template <typename T>
void ApplyLinearTableStrips(PlPipeline& p, T* samples, uint32_t width, uint32_t height);

// Publishes the strips' counts, then calls the histogram hook.
void PublishStripHistogram(PlPipeline& p, bool mono);
void CallHistogramHook(PlPipeline& p);
// The full-depth histogram hook, when installed.
template <typename T>
void CallFullHistogramHook(PlPipeline& p, const T* work, const FrameGeometry& g, bool oneChannel);

// The blinking exposure-rectangle marker on the working frame, when on.
template <typename T>
void RunAeMarker(PlPipeline& p, T* work, const FrameGeometry& g, const int32_t* roi,
                 uint32_t binFactor);

// Output of the 16-bit working frame: shifted to bytes into `output` unless
// the output format is 16-bit or `shifted` says the strips did it, then the
// output stage (also on the caller's work buffer when it was given).
void OutputUshort(PlPipeline& p, const FrameGeometry& g, uint16_t* work, uint8_t* output,
                  void* callerWork, bool mono, bool shifted = false);
// Output of the 8-bit working frame (the output itself); a 16-bit output
// format gets the byte values widened to 16-bit samples first.
void OutputByte(PlPipeline& p, const FrameGeometry& g, uint8_t* work, bool mono);

// The 16-bit working frame: the caller's buffer, else the pipeline's own when
// large enough, else the output itself. 16-bit outputs work in the output.
uint16_t* UshortWorkFrame(PlPipeline& p, const FrameGeometry& g, uint8_t* output, void* callerWork);

// The working frame of a path over samples of type T: the 16-bit one above,
// or the output itself for bytes.
template <typename T>
T* WorkFrameFor(PlPipeline& p, const FrameGeometry& g, uint8_t* output, void* callerWork) {
    if constexpr (sizeof(T) == 2)
        return UshortWorkFrame(p, g, output, callerWork);
    else
        return output;
}

}  // namespace vandrel
