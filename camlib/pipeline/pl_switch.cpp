/*
 * Replaces a pipeline with a fresh one when the pixel format or a creation value no longer
 * matches, carrying its settings across in a PlState. PlbSwitchPipeline records the format and,
 * while streaming, calls PlbInit, which holds the processing lock and hands the first outdated
 * slot to Recreate. The order there is fixed: read and save everything from the old pipeline,
 * destroy it, set the owner's format, create the new one, then set the black-balance offsets.
 */
#include "pipeline/pl_switch.h"

#include <array>

#include "base/log.h"
#include "pipeline/pl_guard.h"
#include "pipeline/pl_new.h"
#include "pipeline/pl_settings_io.h"
#include "pipeline/pl_workers.h"
#include "settings/camera_settings.h"
#include "settings/implcfg.h"
#include "settings/pipeline_keys.h"

namespace vandrel {
namespace {

// One difference is enough to force a re-creation, even with an unchanged format: a flipped
// upsideDown alone does it.
bool MatchesOwner(const PlPipeline& p, const PlOwner& owner, uint8_t newFormat) {
    return p.pixelFormat == newFormat && p.outputFormat == owner.outputFormat &&
           p.BayerOrder == owner.bayerOrder && p.multiThread == owner.multiThread &&
           p.ColorBGR == owner.colorBgr && p.upsideDown == owner.upsideDown &&
           p.resIndex == owner.resIndex;
}

// 8 for the 8-bit pipeline, else the format's bits.
uint8_t BalanceDepth(bool sixteenBit, uint8_t format) {
    return sixteenBit ? PixelFormatBits(format) : 8;
}

// Keeps an offset at the same share of full scale: 16 at 8 bits becomes 256 at 12 bits. Going down
// drops the low bits, so 250 at 12 bits becomes 15 and would return as 240.
uint16_t ShiftToDepth(uint16_t v, int from, int to) {
    return static_cast<uint16_t>(to >= from ? v << (to - from) : v >> (from - to));
}

void SaveBlackBalanceOf(const PlOwner& owner, const PlPipeline& p, uint8_t pixelFormat) {
    if (!owner.cfg) return;
    const uint16_t* b = p.settings.blackOffset;
    SaveBlackBalanceKeys(*owner.cfg, p.IsMonoModel(), {b[0], b[1], b[2]}, pixelFormat);
}

void Recreate(PlOwner& owner, std::unique_ptr<PlPipeline>& slot, uint8_t newFormat,
              bool presetLoad) {
    PlPipeline& old = *slot;
    PlState s{};
    {
        // The grab thread's exposure step writes this state under the state
        // lock while frames flow; it is read under the same lock.
        PlLock state(old.stateMutex);
        GetPipelineState(&old, &s);
    }
    // Copied out now, because old dangles once its slot is emptied and the pipeline deleted below.
    const uint8_t marker = old.aeMarker;
    const bool oldSixteen = old.sixteenBit;
    const bool mono = old.IsMonoModel();
    if (presetLoad) {
        if (owner.cfg) {
            const uint8_t bits = PixelFormatBits(newFormat);
            const std::array<uint16_t, 3> loaded =
                LoadBlackBalance(*owner.cfg, mono, newFormat, bits);
            std::copy(loaded.begin(), loaded.end(), s.blackOffset);
        }
    } else {
        // Saved before the shift, so the stored values have the depth of the format whose keys
        // they go under.
        SaveBlackBalanceOf(owner, old, old.pixelFormat);
        const int from = BalanceDepth(oldSixteen, old.pixelFormat);
        const int to = BalanceDepth(UsesUshortPipeline(*owner.model, newFormat), newFormat);
        for (uint16_t& v : s.blackOffset) v = ShiftToDepth(v, from, to);
    }
    {
        PlLock state(old.stateMutex);
        PlSaveSettings(old);
    }
    // PL_Delete takes ownership and joins the workers, which hold a pointer to the pipeline,
    // before freeing it.
    PL_Delete(ReplaceSlot(owner, slot, nullptr));
    owner.pixelFormat = newFormat;
    PlbNew(owner, &s);
    PL_SetBlackBalance(owner, s.blackOffset);
    PlPipeline* fresh = owner.Live();
    // The marker is carried over only across a change between the 8-bit and 16-bit pipelines.
    // Live() can be null here.
    if (fresh && fresh->sixteenBit != oldSixteen) fresh->aeMarker = marker;
}

}  // namespace

bool PlbInit(PlOwner& owner, uint8_t newFormat, bool presetLoad) {
    VLOG_DEBUG("%s: newformat = %hhu, bPrestLoad = %s", "PlbInit", newFormat,
               presetLoad ? "true" : "false");
    PlLock frames(owner.processing);
    if (!frames.locked() || !owner.model) return false;
    for (std::unique_ptr<PlPipeline>* slot : {&owner.pipeline8, &owner.pipeline16}) {
        if (!*slot || MatchesOwner(**slot, owner, newFormat)) continue;
        // A failure part way leaves no pipeline rather than a half-made one.
        if (PlGuarded([&] {
                Recreate(owner, *slot, newFormat, presetLoad);
                return S_OK;
            }) != S_OK) {
            ReplaceSlot(owner, *slot, nullptr).reset();
            owner.pixelFormat = newFormat;
        }
        // Also reached after a failed re-creation, so true does not promise a live pipeline.
        return true;
    }
    return false;
}

void PlbSwitchPipeline(PlOwner& owner, uint8_t newFormat, bool presetLoad, bool started) {
    VLOG_DEBUG("%s: newformat = %hhu, bPrestLoad = %s, bStarted = %s", "PlbSwitchPipeline",
               newFormat, presetLoad ? "true" : "false", started ? "true" : "false");
    if (owner.cfg && owner.cfg->hasTree()) owner.cfg->putInt<uint8_t>("PixelFormat", newFormat);
    if (!started) {
        owner.pixelFormat = newFormat;
        return;
    }
    // Has to come before PlbInit: owner.pixelFormat still names the old format here, and its depth
    // selects how the precise value is stored.
    if (owner.cfg && owner.model && owner.model->Has(plflag::kPreciseFrameRate))
        PutPrecise(*owner.cfg, owner.precise, owner.resIndex,
                   UsesUshortPipeline(*owner.model, owner.pixelFormat));
    if (PlbInit(owner, newFormat, presetLoad)) owner.InitPipeLineStep2();
}

void SaveBlackBalance(PlOwner& owner, uint8_t pixelFormat) {
    if (const PlPipeline* p = owner.Live()) SaveBlackBalanceOf(owner, *p, pixelFormat);
}

HRESULT PL_SetBlackBalance(PlOwner& owner, const uint16_t offsets[3]) {
    if (!offsets) return E_POINTER;
    VLOG_DEBUG("%s: %d, %d, %d", "PL_SetBlackBalance", offsets[0], offsets[1], offsets[2]);
    PlLock frames(owner.processing);
    if (!frames.locked()) return E_FAIL;
    PlPipeline* p = owner.Live();
    if (!p) return E_UNEXPECTED;
    std::copy(offsets, offsets + 3, p->settings.blackOffset);
    return S_OK;
}

}  // namespace vandrel
