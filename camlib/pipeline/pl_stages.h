#pragma once
// The stages of the pipeline as the still path and the strip hand-over run
// them: each is one call of its stage routine with the pipeline's values, over
// a working frame (or one strip of it) described by PlWorkFrame. A stage whose
// routine has not landed is absent from the lists.
#include <cstddef>
#include <cstdint>

#include "isp/filter/vignetting.h"
#include "isp/measure/histogram.h"
#include "isp/output/output_frame.h"
#include "pipeline/pl_pipeline.h"

namespace vandrel {

struct PlWorkFrame {
    void* data = nullptr;  // first row of the frame or strip
    int width = 0;         // pixels per row
    int rows = 0;          // rows of this frame or strip
    int firstRow = 0;      // its first row in the whole frame (buffer order)
    int frameHeight = 0;   // rows of the whole frame
    uint8_t channels = 3;
    uint32_t outputFormat = 0;             // the frame's layout as an output format
    bool mono = false;                     // grey output
    const VignetTables* vignet = nullptr;  // tables fitting the frame, or null
    HistogramCounts* counts = nullptr;     // this strip's counts, or null

    size_t PitchSamples(bool sixteenBit) const;
};

struct PlStripStage {
    const char* name;
    bool (*applies)(const PlPipeline&, const PlWorkFrame&);
    void (*run)(PlPipeline&, PlWorkFrame&);
};

// The stages a colour frame's strips pass, in order: vignetting, colour
// transform, histogram, level range, curve.
const PlStripStage* StripStages(size_t* count);
void RunStripStages(PlPipeline& p, PlWorkFrame& f);

// The histogram routines' parameters for frames of `channels` channels: the
// pipeline's depth, and its lock and record for the published histogram.
HistogramParams HistogramParamsOf(PlPipeline& p, uint8_t channels);

// Shared with the still path.
bool VignettingApplies(const PlPipeline& p, const PlWorkFrame& f);
void RunVignetting(PlPipeline& p, PlWorkFrame& f);
// The colour demosaic (the caller's hook, or the method named) of a raw frame
// of f.width x f.rows unpadded samples into f; `code` is the frame's order code
// (after a crop, shifted by ShiftBayerOrder).
void RunDemosaic(PlPipeline& p, PlWorkFrame& f, const void* raw, uint8_t code, uint8_t method);
void RunColourTransform(PlPipeline& p, PlWorkFrame& f);
bool ToneMonoApplies(const PlPipeline& p, const PlWorkFrame& f);
void RunToneMono(PlPipeline& p, PlWorkFrame& f);
bool LevelRangeApplies(const PlPipeline& p, const PlWorkFrame& f);
void RunLevelRange(PlPipeline& p, PlWorkFrame& f);
bool CurveApplies(const PlPipeline& p, const PlWorkFrame& f);
void RunCurve(PlPipeline& p, PlWorkFrame& f);
void RunUnsharpMask(PlPipeline& p, PlWorkFrame& f);
void RunDynamicDefect(PlPipeline& p, PlWorkFrame& f);
// False when the stage surely leaves every frame as it is (its settings turn it off).
bool UnsharpMaskMayChange(const PlPipeline& p);
bool DynamicDefectMayChange(const PlPipeline& p);
// The output stage's pseudo-colour step over p's palettes.
PseudoColourStep PseudoStep(const PlPipeline& p);

}  // namespace vandrel
