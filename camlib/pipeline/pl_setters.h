#pragma once
// The pipeline's setters. Each runs on the caller's thread, keeps its value in
// range and rebuilds the derived tables at once, holding the owner's
// processing lock so that no frame sees a half-built table. Results: 0 done,
// 1 the value was already set, E_UNEXPECTED without a pipeline, E_FAIL when a
// lock could not be taken.
#include <cstdint>

#include "pipeline/ae_limits.h"
#include "pipeline/pl_owner.h"

namespace vandrel {

void PL_SetByteOrder(PlPipeline* p, bool bgr);
HRESULT PL_SetExpoTime(PlPipeline* p, uint32_t time);
// The automatic exposure's limits applied to the pipeline within the camera's
// time and gain ranges: a limit of 0, or one the range cannot take, keeps the
// applied one. The caller holds what guards the pipeline's exposure state.
void PL_ApplyAeLimits(PlPipeline& p, const AeLimits& limits);
// The same under the pipeline's state lock.
void PL_SetAutoExpoRange(PlPipeline* p, uint32_t maxTime, uint32_t minTime, uint16_t maxGain,
                         uint16_t minGain);
void PL_SetLevelRange(PlPipeline* p, const uint8_t low[4], const uint8_t high[4]);
HRESULT PL_SetContrastGamma(PlPipeline* p, int32_t contrast, int32_t gamma);
HRESULT PL_SetHSB(PlPipeline* p, const int32_t hsb[3]);
HRESULT PL_SetVignet(PlPipeline* p, double amount, double midPoint);
// Switches vignetting on (building the tables for the frame) or off.
HRESULT PL_SetVignetEnable(PlPipeline* p, bool on);
HRESULT PL_SetCurveTable(PlPipeline* p, const uint8_t* curve8, const uint16_t* curve16);

HRESULT PlbSetProcessFlags(PlOwner& owner, uint8_t flags);
uint8_t PlbGetProcessFlags(const PlOwner& owner);
HRESULT PL_SetRotate(PlOwner& owner, int32_t degrees);
int32_t GetRotation(const PlOwner& owner);
bool IsRotated90(const PlOwner& owner);

}  // namespace vandrel
