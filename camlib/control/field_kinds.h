#pragma once
// What tells the three field corrections apart, as data: their log tags, the
// pipeline's switches and mutex of each, its progress hook, and where its
// frame count, counter and capture sums live.
#include <cstdint>
#include <vector>

#include "pipeline/pl_corrections.h"
#include "pipeline/pl_pipeline.h"

namespace vandrel {

struct FieldKindRow {
    const char* onceTag;      // "OnceFfc"
    const char* statusTag;    // "SetFfcStatus"
    const char* plStatusTag;  // "PL_SetFfcStatus"
    const char* importTag;    // "FfcImport"
    const char* plImportTag;  // "PL_FfcImport"
    uint8_t PlPipeline::*on;
    uint8_t PlPipeline::*capture;
    uint8_t PlPipeline::*ready;
    PlMutex PlPipeline::*mutex;
    void (*PlCallbacks::*notify)(void* context);
};

inline const FieldKindRow& RowOf(FieldKind kind) {
    static const FieldKindRow kRows[] = {
        {"OnceFfc", "SetFfcStatus", "PL_SetFfcStatus", "FfcImport", "PL_FfcImport",
         &PlPipeline::ffcEnabled, &PlPipeline::ffcCapture, &PlPipeline::ffcReady,
         &PlPipeline::ffcMutex, &PlCallbacks::ffcNotify},
        {"OnceDfc", "SetDfcStatus", "PL_SetDfcStatus", "DfcImport", "PL_DfcImport",
         &PlPipeline::dfcEnabled, &PlPipeline::dfcCapture, &PlPipeline::dfcReady,
         &PlPipeline::dfcMutex, &PlCallbacks::dfcNotify},
        {"OnceFpnc", "SetFpncStatus", "PL_SetFpncStatus", "FpncImport", "PL_FpncImport",
         &PlPipeline::fpncEnabled, &PlPipeline::fpncCapture, &PlPipeline::fpncReady,
         &PlPipeline::fpncMutex, &PlCallbacks::fpncNotify},
    };
    return kRows[static_cast<int>(kind)];
}

// The capture bookkeeping of a kind (the dark field keeps it in its
// dark-frame capture).
inline uint8_t& FramesOf(PlPipeline& p, FieldKind kind) {
    switch (kind) {
        case FieldKind::kFlat:
            return p.fields.flat.capture.frames;
        case FieldKind::kDark:
            return p.fields.dark.raw.frameCount;
        default:
            return p.fields.pattern.capture.frames;
    }
}
inline uint8_t& CounterOf(PlPipeline& p, FieldKind kind) {
    switch (kind) {
        case FieldKind::kFlat:
            return p.fields.flat.capture.counter;
        case FieldKind::kDark:
            return p.fields.dark.raw.counter;
        default:
            return p.fields.pattern.capture.counter;
    }
}
inline std::vector<uint32_t>& SumsOf(PlPipeline& p, FieldKind kind) {
    switch (kind) {
        case FieldKind::kFlat:
            return p.fields.flat.capture.sums;
        case FieldKind::kDark:
            return p.fields.dark.raw.sums;
        default:
            return p.fields.pattern.capture.sums;
    }
}

}  // namespace vandrel
