#pragma once
// The tables a pipeline derives from its settings: rebuilt one by one by the
// setters, and all together when the settings change as a whole (a state
// applied, the settings loaded). The caller holds the processing lock.
#include "pipeline/pl_pipeline.h"

namespace vandrel {

// Maps the three fraction rectangles to pixels, derives the white-balance gains
// and rebuilds every table in order: level range, white balance, colour
// matrix, tone, curve, vignetting, pseudo colour. `fromState`: in RGB-gain
// mode the gains come packed in wbTemp/wbTint.
void RebuildTables(PlPipeline& p, bool fromState);

// Level-range tables (the RGB or BGR builder by ColorBGR), unless the camera
// applies the level range itself.
void UpdateLevelLut(PlPipeline& p);
// White-balance tables from wbGain and initWbGain; the hardware gets the gains
// when the camera balances itself.
void UpdateWbLut(PlPipeline& p);
// The hue/saturation matrix combined with the colour matrix (and sent to a
// camera with its own image processor).
void UpdateHsbMatrix(PlPipeline& p);
// The tone table, or the camera's through HwToneCallback.
void UpdateToneLut(PlPipeline& p);
// The curve area for the pipeline's depth, when the curve runs in software.
void UpdateCurveTable(PlPipeline& p);
// Vignetting tables for the pipeline's frame when vignetting is on.
void UpdateVignetTables(PlPipeline& p);
// Pseudo-colour palettes.
void UpdatePseudoColor(PlPipeline& p);

// What the tone and curve routines read of the pipeline.
ToneLutParams ToneParams(const PlPipeline& p);
CurveSettings CurveParams(const PlPipeline& p);

// Creation-time contents: identity white balance, luma weights, yScale, and
// room for the tone and level-range tables.
void FillCreationTables(PlPipeline& p);

}  // namespace vandrel
