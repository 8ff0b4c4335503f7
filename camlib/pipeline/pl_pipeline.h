#pragma once
// PlPipeline: the software image pipeline of one open camera, in its 8-bit or
// its 16-bit variant. It holds the image settings (the settings block, laid
// out as a PlState), the tables derived from them, the scratch areas of the
// stage routines, the auto-exposure and field-correction bookkeeping and the
// worker threads.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/aligned_buffer.h"
#include "base/load_settings.h"
#include "isp/colour/color_matrix.h"
#include "isp/demosaic/demosaic_callback.h"
#include "isp/demosaic/homogeneity/homogeneity_scratch.h"
#include "isp/filter/unsharp_mask.h"
#include "isp/filter/vignetting.h"
#include "isp/measure/histogram.h"
#include "isp/measure/histogram_full_depth.h"
#include "isp/output/rotate_buffer.h"
#include "isp/tone/curve_tables.h"
#include "isp/tone/level_range.h"
#include "isp/tone/pseudo_color.h"
#include "isp/tone/tone_lut_update.h"
#include "pipeline/pixel_formats.h"
#include "pipeline/pl_corrections.h"
#include "pipeline/pl_lock.h"
#include "pipeline/pl_model.h"
#include "pipeline/pl_state.h"
#include "vandrelcam.h"

namespace vandrel {

class Implcfg;

// The most worker threads a pipeline starts (its owner's choice; three by
// default).
constexpr uint32_t kPlMaxWorkers = 7;

struct PlPipeline;

// One piece of a frame's work that the hand-over splits by rows: `run` is
// called once per strip (rows firstRow .. firstRow + rows - 1 of the working
// frame, strip 0 .. workers, the frame thread's last) with `context`.
struct PlStripTask {
    void (*run)(PlPipeline& p, const void* context, uint32_t firstRow, uint32_t rows,
                uint32_t strip) = nullptr;
    const void* context = nullptr;
};

// The owner's twelve callbacks, each called with its values and cbContext.
struct PlCallbacks {
    void (*eventCallback)(uint32_t code, void* context) = nullptr;
    void (*expoCallback)(uint16_t gain, void* context) = nullptr;
    void (*tempTintResultCallback)(int32_t temp, int32_t tint, void* context) = nullptr;
    void (*gainResultCallback)(const int32_t gain[3], void* context) = nullptr;
    void (*blackResultCallback)(const uint16_t offset[3], void* context) = nullptr;
    void (*ffcNotify)(void* context) = nullptr;
    void (*dfcNotify)(void* context) = nullptr;
    void (*fpncNotify)(void* context) = nullptr;
    vandrel::HwMatrixCallback HwMatrixCallback = nullptr;  // nine doubles
    void (*HwWbCallback)(const int32_t gain[3], void* context) = nullptr;
    void (*HwBbCallback)(const uint16_t offset[3], void* context) = nullptr;
    vandrel::HwToneCallback HwToneCallback = nullptr;  // 2^bits entries
    void* cbContext = nullptr;
};

// Tables whose length follows the sample type: 256 entries for bytes, 65536
// for 16-bit samples.
template <typename T>
struct PlSampleTables {
    static constexpr size_t kEntries = sizeof(T) == 1 ? 256 : 65536;
    std::vector<T> wbLut[3];   // R, G, B
    std::vector<T> toneLut;    // ToneLut
    std::vector<T> levelGrey;  // LevelLut: grey, then sample positions 0, 1, 2
    std::vector<T> levelPosition[3];
    std::vector<double> lumaWeight[3];  // v x 0.299, v x 0.587, v x 0.114

    LevelLuts<T> Levels() {
        return {levelGrey.data(),
                {levelPosition[0].data(), levelPosition[1].data(), levelPosition[2].data()}};
    }
};

struct PlWorkerArg {
    struct PlPipeline* pipeline = nullptr;
    uint32_t index = 0;
};

struct PlPipeline {
    PlPipeline(bool sixteenBit, PlMutex* processing);
    ~PlPipeline();
    PlPipeline(const PlPipeline&) = delete;
    PlPipeline& operator=(const PlPipeline&) = delete;

    // ---- Settings block (bytes 0..171 of a PlState) ----
    PlState settings{};

    // ---- Identity, geometry and switches ----
    const bool sixteenBit;  // the variant
    uint8_t bitDepth = 8;
    uint8_t pixelFormat = 0;
    uint8_t formatSupported[kPixelFormatCount] = {};
    uint8_t modelFlag40 = 0;
    uint8_t ispVal1 = 0;
    uint8_t SoftwareTone = 0;
    uint8_t multiThread = 1;
    uint8_t upsideDown = 0;
    uint8_t ColorBGR = 0;
    uint8_t deviceAeFlag = 0;
    uint8_t hasAntiShutter = 0;
    uint8_t perResExposure = 0;
    uint8_t MatrixActive = 0;
    uint8_t aeMarker = 0;
    uint8_t wbLutOn = 0;
    uint8_t histoRequest = 0;
    // One-push requests: set by a caller's thread, consumed by the next frame.
    std::atomic<uint8_t> wbRequest{0};
    std::atomic<uint8_t> bbRequest{0};
    uint8_t ffcEnabled = 0, ffcCapture = 0, ffcReady = 0;
    uint8_t dfcEnabled = 0, dfcCapture = 0, dfcReady = 0;
    uint8_t fpncEnabled = 0, fpncCapture = 0, fpncReady = 0;
    PlFieldTables fields;  // each kind under its mutex below
    uint8_t ippEnabled = 0;
    uint8_t simdEnabled = 0;
    uint8_t PseudoActive = 0;
    uint8_t BayerOrder = 0;
    uint32_t outputFormat = 0;
    uint8_t BayerChannelMap[16] = {};
    uint8_t channels = 3;
    const PlModelInfo* model = nullptr;
    Implcfg* cfg = nullptr;
    uint32_t resIndex = 0;
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* UserCurve8 = nullptr;
    const uint16_t* UserCurve16 = nullptr;
    double ColorMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t usmRadius = 2;
    int32_t usmThreshold = 0;
    int32_t aeRect[4] = {};
    int32_t awbRect[4] = {};
    int32_t abbRect[4] = {};
    int32_t markerCounter = 0;
    int32_t wbGain[3] = {256, 256, 256};
    int32_t initWbGain[3] = {256, 256, 256};
    // The exposure as set: settings.expoTime and settings.expoGain are the
    // time and gain the automatic exposure works on; curExpoTime and curGain
    // the last ones handed to the exposure procedure.
    uint16_t curGain = 0;
    uint16_t aeMinGain = 0;  // automatic-exposure gain range
    uint16_t aeMaxGain = 0;
    uint32_t expoMin = 0;  // the camera's exposure-time range, µs
    uint32_t expoMax = 0;
    uint32_t expoDefault = 0;
    uint32_t aeMinTime = 0;  // automatic-exposure time range, µs
    uint32_t aeMaxTime = 0;
    uint32_t curExpoTime = 0;
    // Automatic-exposure search state (control/ae_step.h). Points 1 to 4 at
    // indices 0 to 3.
    uint32_t frameCounter = 0;  // frames counted while a new setting is in flight
    uint32_t overPolicy = 0;    // 0 jump to the minimum, 1 none, 2+ cap in thousandths
    int32_t aeStatus = 0;       // 0 to 4
    int32_t stable = -1;        // -1 before the first step, 1 after a step in band
    int32_t aeRefBri[4] = {};
    uint32_t aeRefTime[4] = {};
    int32_t aeRefGain[4] = {};
    int32_t aeLastBri = 0;
    // Counters of the brightest-percent measure: 256, or 2^bitDepth in the
    // 16-bit pipeline; made with the pipeline, so a frame allocates nothing.
    std::vector<uint32_t> aeHistogram;

    // ---- Owner callbacks and hooks ----
    PlCallbacks callbacks;
    PVANDRELCAM_HISTOGRAM_CALLBACK histoCallback = nullptr;
    void* histoContext = nullptr;
    uint32_t histoQuery = 0;
    FullDepthHistogramCallback fullHistoCallback = nullptr;
    void* fullHistoContext = nullptr;
    DemosaicCallback demosaicCallback = nullptr;
    void* demosaicContext = nullptr;
    const uint8_t* linearLut8 = nullptr;    // the 8-bit pipeline's linear table
    const uint16_t* linearLut16 = nullptr;  // the 16-bit pipeline's

    // ---- Derived tables ----
    std::unique_ptr<PlSampleTables<uint8_t>> tables8;    // 8-bit pipeline
    std::unique_ptr<PlSampleTables<uint16_t>> tables16;  // 16-bit pipeline
    int32_t yScale[256] = {};
    PlHistogram histogram{};
    HistogramCounts stripCounts[kPlMaxWorkers + 1]{};  // one set per strip
    uint32_t stripCountsUsed = 0;
    VignetTables vignet;
    ColorMatrixTables matrix;  // HsbMatrix and MatrixQ14
    CurveTable curveTable;     // CurveTable
    PseudoPalettes pseudo;     // PseudoPalette8 and PseudoPalette16

    // ---- Buffers ----
    RotateBuffer rotateBuffer;
    UsmScratch usmScratch;
    AlignedBuffer workBuf16;
    size_t workBuf16Bytes = 0;
    // The homogeneity-directed demosaic's working images, sized at its first frame.
    std::unique_ptr<HomogeneityScratch> homogeneity;
    // A band of rows per strip, for strips that keep their working rows in
    // cache from the demosaic to the output; sized at the first frame.
    AlignedBuffer bandScratch[kPlMaxWorkers + 1];
    size_t bandScratchBytes[kPlMaxWorkers + 1] = {};
    // The homogeneity refinement's bands of rows, claimed one by one by the
    // strips' threads, and each band's refined tiles (room for one band per
    // row; sized at the first frame that needs them).
    std::unique_ptr<std::atomic<int32_t>[]> refineProgress;
    uint32_t refineProgressRows = 0;
    std::atomic<uint32_t> refineNextRow{0};  // the next band
    // Threads that wait too long for the band above sleep here, each strip's
    // thread on its own condition with the band it waits for (-1: none), so
    // a band's progress wakes only the thread below it.
    std::mutex refineMutex;
    std::condition_variable refineWake[kPlMaxWorkers + 1];
    std::atomic<int32_t> refineWaitingOn[kPlMaxWorkers + 1] = {};
    std::atomic<uint32_t> refineSleepers{0};

    // ---- Locks ----
    PlMutex stateMutex;     // state swaps, exposure, the AE core
    std::mutex histoMutex;  // `histogram` (the histogram routines take a std::mutex)
    PlMutex ffcMutex;
    PlMutex dfcMutex;
    PlMutex fpncMutex;
    // The owner's processing lock: one frame (live or still) at a time, and no
    // table rebuild or re-creation while a frame is processed.
    PlMutex* const processing;

    // ---- Worker threads ----
    std::atomic<uint8_t> workersRunning{0};
    uint32_t workerCount = 0;
    PlWorkerArg workerArg[kPlMaxWorkers];
    std::unique_ptr<WorkerSync> workerSync[kPlMaxWorkers];
    std::thread workerThread[kPlMaxWorkers];
    std::unique_ptr<WorkerSync> doneSync;
    std::atomic<uint32_t> doneCount{0};
    std::atomic<uint8_t> workerFailed{0};               // a worker ended early on a failed lock
    std::atomic<uint8_t> jobTaken[kPlMaxWorkers] = {};  // the worker took its strip
    uint8_t* jobData[kPlMaxWorkers] = {};
    uint32_t jobRows[kPlMaxWorkers] = {};
    uint32_t jobFirstRow[kPlMaxWorkers] = {};
    uint32_t jobFrameHeight = 0;
    uint8_t jobMono = 0;
    const int32_t* jobRoi = nullptr;
    uint32_t jobBinFactor = 0;
    const PlStripTask* jobTask = nullptr;  // the current hand-over's work

    template <typename T>
    PlSampleTables<T>& Tables();
    bool IsMonoModel() const { return model && model->IsMono(); }
    bool HasHardwareIsp() const { return model && model->Has(plflag::kHardwareIsp); }
    bool HasHardwareLevelRange() const { return model && model->Has(plflag::kHardwareLevelRange); }
    bool CurveSupported() const { return model && model->curveSupported; }
    // The curve stage and the curve tables run in software.
    bool CurveInSoftware() const { return CurveSupported() && (!HasHardwareIsp() || SoftwareTone); }
    // The static defect correction runs: switched on for the camera and allowed
    // at load.
    bool StaticDefectOn() const {
        return (settings.pipeFlags & kPlStaticDefect) != 0 &&
               g_loadSettings.defectCorrectionAllowed;
    }
    // The software white-balance tables apply: tables that change something, no
    // image processor of the camera's own, and the stage allowed at load.
    bool SoftwareWbApplies() const {
        return wbLutOn && !HasHardwareIsp() && g_loadSettings.pipelineWbAllowed;
    }
    uint8_t OrderCode() const { return BayerOrder & 3; }
};

template <>
inline PlSampleTables<uint8_t>& PlPipeline::Tables<uint8_t>() {
    return *tables8;
}
template <>
inline PlSampleTables<uint16_t>& PlPipeline::Tables<uint16_t>() {
    return *tables16;
}

}  // namespace vandrel
