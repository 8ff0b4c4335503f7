#pragma once
// The live stitching engine: a bounded queue of camera frames, a worker that
// takes the sharpest recent frame, registers it against a reference frame
// (below a pixel; on a periodic specimen the lattice step chosen by what lies
// under it), classifies the result, reports the frame's canvas position
// through the stitch callback and hands confident frames to the canvas
// (CZxBlend), whose own worker blends them in where they were found. A new
// reference is tied to the earlier ones it overlaps (KeyframeMap).
//
// Threads: the owner (the camera's frame thread) constructs, starts, feeds,
// stops and deletes the engine; the worker runs the registration and calls
// both callbacks with no engine lock held; the canvas's blend worker reports
// through blendCallBack. The repair and restart operations may come from any
// thread; what they change in the worker's state is handed over and applied
// at the start of the next frame.
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "fylmora/common/fylmora_format.h"
#include "fylmora/livestitch/keyframe_map.h"
#include "fylmora/livestitch/lattice.h"
#include "fylmora/livestitch/stitch_event.h"
#include "fylmora/livestitch/zxblend.h"

namespace fylmora {

enum eFylmoraStitchQuality : int {
    StitchQualityGood = 1,    // registered with confidence; blended when the canvas takes it
    StitchQualityWeak = 2,    // registered and placed, not confident enough to blend
    StitchQualityLost = 3,    // tracking lost, too far from the last blended frame, or repair
    StitchQualityFailed = 4,  // registration failed; the position is unchanged
};

// Every processed frame: the canvas pixels (read them only through
// CZxBlend::getData), the frame's size and OpenCV type, its top-left corner as
// a canvas position, its quality and sharpness, and whether the canvas was
// blended into (bupdate) or grew (bsize) since the last report.
using FylmoraStitchCallback = void (*)(void* userData, void* outData, int outStep, int outW,
                                       int outH, int curW, int curH, int curType, int posX,
                                       int posY, eFylmoraStitchQuality quality, float sharpness,
                                       int bupdate, int bsize);

// What the worker decided about one frame, for measurements and tests.
struct FylmoraFrameObservation {
    uint64_t sequence = 0;           // the frame's pushBack, counted from 0
    uint64_t referenceSequence = 0;  // the reference frame it was registered against
    bool startFrame = false;         // it became the reference without registration
    cv::Point2d offset;              // estimated offset from the reference frame
    cv::Point2d position;            // view position after the frame (unrounded)
    cv::Point2d referencePosition;   // view position of the reference frame it used
    double score = 0;                // match score
    double background = 0;           // background score beside it
    bool precise = true;
    bool featureOffset = false;  // the features decided the offset (else the template)
    // The reference showed a lattice: what the choice among its offsets did
    // (LatticeChoice::Outcome); -1 when it showed none.
    int latticeChoice = -1;
    eFylmoraStitchQuality quality = StitchQualityGood;  // as last reported
    double sharpness = 0;                               // of the reduced frame
    bool keyframe = false;                              // it became the next reference
    int tiedKeyframes = 0;   // earlier references its position was also measured against
    bool handedOff = false;  // the canvas queued it
    int mode = 0;            // engine mode afterwards
    double cpuSeconds = 0;   // worker thread time from the choice to the report
};
using FylmoraStitchObserver = void (*)(void* user, const FylmoraFrameObservation& observation);

// A frame waiting for the worker, with the number of its pushBack.
struct ZxQueuedFrame {
    cv::Mat frame;
    uint64_t sequence = 0;
};

// The sharpness measure of the engine: Sobel derivatives of the grey image,
// the larger of the two per pixel mapped through `lut`, the root mean square
// of the result over 255. 0 for an empty or uniform image, at most 1.
double frameSharpness(const cv::Mat& image, const cv::Mat& lut);
// Entry i is i * i / 255, rounded.
cv::Mat squareLut();

class CZxProcessor {
  public:
    // `width` x `height` frames of `format` (the canvas takes FormatRgb24 only)
    // on a canvas of the given size; a null stitch callback, or sizes the
    // canvas refuses, raise std::invalid_argument. The smallest frame the
    // worker takes is the region size (roiSize: 200 x 200 for small frames);
    // a smaller one, or a frame of another size than this, stops the worker
    // with event 1. Following motion needs room around the region: 320 x 240
    // frames register a pan of a few per cent of the frame per frame.
    CZxProcessor(int width, int height, long long canvasWidth, long long canvasHeight,
                 int background, FylmoraStitchCallback stitchCallBack,
                 FylmoraStitchEventCallback eventCallBack, void* userData, eFylmoraFormat format);
    virtual ~CZxProcessor();
    CZxProcessor(const CZxProcessor&) = delete;
    CZxProcessor& operator=(const CZxProcessor&) = delete;

    // Starts the worker in tracking mode; does nothing while it runs.
    void startProcess();
    // Copies one frame into the queue (at most 21 wait, the oldest dropped
    // first); ignored unless running. A null buffer with pixels, or an odd
    // stride for a 16-bit format, raises cv::Exception.
    void pushBack(void* data, int width, int height, int depth, int stride);
    // Stops taking frames and joins the worker after the frame in hand; the
    // frames still queued stay. The canvas keeps running.
    void stopProcess();
    // Bounding box in canvas pixels of every frame reported to the canvas.
    void getCropParams(int& x, int& y, int& width, int& height);

    // Manual repair and restart.
    void setMRepairMode(bool on);
    void doMRepair(bool arm);
    void setRestartMode(bool on);
    void doRestart(bool restart);
    bool setRefPos(int x, int y);

    // Sharpness of an image by the engine's own table.
    double calFV(const cv::Mat& image) const;
    const cv::Mat& sqrLut() const { return m_sqrLut; }

    // Sizes fixed at construction: template side K, the feature region and
    // the template search window.
    int templateSize() const { return m_tplSize.width; }
    cv::Size roiSize() const { return m_roiSize; }
    cv::Size searchSize() const { return m_searchSize; }
    int mode() const { return m_mode; }
    bool running() const { return m_running; }

    // The canvas. Its position bookkeeping (offsetToView, offsetFromView)
    // belongs to the worker: call those only inside the stitch callback.
    CZxBlend& canvas() { return *m_blend; }

    // Seams for measurements and tests; call the setters before startProcess.
    // The consensus draws from an engine-local generator seeded once.
    void setSeed(uint32_t seed) { m_rng.seed(seed); }
    void setObserver(FylmoraStitchObserver observer, void* user);
    size_t queuedFrames();
    uint64_t pushedFrames() const { return m_pushed; }
    uint64_t droppedFrames() const { return m_dropped; }  // by the full queue
    uint64_t handedOffFrames() const { return m_handedOff; }
    uint64_t blendedFrames() const { return m_blended; }  // taken by the blend worker

  private:
    friend class ZxProcessorProbe;

    // A score pair: match score and background score.
    using Scores = std::pair<double, double>;
    // What the feature stage returns when it fails (2 to the 32nd power).
    static constexpr float kFailedOffset = 4294967296.0f;

    // Worker.
    void threadProcess();
    bool takeSharpest(ZxQueuedFrame& taken);
    void processGuarded(const ZxQueuedFrame& taken, double cpuStart);
    void processBuffer(const cv::Mat& frame, uint64_t sequence);
    void applyRequests();
    void startFrame(const cv::Mat& frame, const cv::Mat& grey, uint64_t sequence);
    // A new reference for registration, at a view position: its frame, grey
    // image and lattice; it joins the keyframe map.
    void adoptReference(const cv::Mat& frame, const cv::Mat& grey, uint64_t sequence,
                        cv::Point2d position);
    // A new reference's position measured against the earlier references it
    // overlaps besides the current one, and set to the mean of all of them.
    void tieToKeyframes(const cv::Mat& grey);
    // The motion so far: where a frame of this sequence number should lie.
    void noteAccepted(uint64_t sequence);
    std::optional<cv::Point2d> predictedOffset(uint64_t sequence) const;
    bool keyframeTest(const cv::Mat& frame, double dx, double dy);
    void doStitchCallBack(const cv::Mat& frame, cv::Point2d viewPos, eFylmoraStitchQuality quality,
                          double sharpness);
    std::optional<bool> sharpnessTest(const cv::Mat& frame, int canvasX, int canvasY);
    void growCanvas(int& x, int& y);
    static void blendCallBack(void* engine, eFylmoraStitchEvent event);
    // Enters `mode`, or leaves it for tracking when it is the mode now.
    void switchMode(bool on, int mode, eFylmoraStitchEvent entered, eFylmoraStitchEvent left);
    void doEventCallBack(eFylmoraStitchEvent event);

    // Bilinear reduction by m_scale, for the frame choice and the coarse stage.
    cv::Mat reduce(const cv::Mat& image) const;

    // Registration.
    eFylmoraStitchQuality doRegister(const cv::Mat& current, const cv::Mat& reference, double& dx,
                                     double& dy);
    eFylmoraStitchQuality classify(double s, double s2, double dx, double dy, cv::Size frame);
    double estimateOffset(const cv::Mat& current, const cv::Mat& reference, double& dx, double& dy,
                          double& second);
    // The fine stages for a coarse offset (px, py) in reduced pixels, with the
    // regions that the coarse stage chose.
    double fineOffset(const cv::Mat& current, const cv::Mat& reference, double px, double py,
                      double& dx, double& dy, double& second);
    void preRegister(const cv::Mat& current, const cv::Mat& referenceSmall, double& px, double& py);
    double matchEval(const cv::Mat& a, const cv::Mat& b, int dx, int dy) const;
    void subProc(const cv::Mat& integralImage, const int& columns, const int& rows, const int& dx,
                 const int& dy, cv::Point& region, cv::Point& searchCorner) const;
    double correlationCheck(const cv::Mat& currentRegion, const cv::Mat& reference, double dx,
                            double dy, double& second, cv::Point2d& peak) const;
    // The offset refined below a pixel on the primary region from `seed`;
    // false, (dx, dy) untouched, when the refinement did not settle.
    bool subPixelOffset(const cv::Mat& current, const cv::Mat& reference, cv::Point2d seed,
                        double& dx, double& dy, double* correlation = nullptr) const;
    // On a periodic reference: the offset among the lattice's that the
    // specimen under it decides; the score 0 when none can be decided.
    double resolveLattice(const cv::Mat& current, const cv::Mat& reference, double s, double& dx,
                          double& dy, double& second);
    cv::Point2f featureAlign(const cv::Mat& currentRegion, const cv::Mat& referenceRegion);
    int calThreshold(const cv::Mat& image8) const;
    cv::Point2f chGoodPoint(const std::vector<cv::Point2f>& fa, const std::vector<cv::Point2f>& fb,
                            const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b,
                            int n, double r);
    Scores templateMatch(const cv::Mat& current, const cv::Mat& reference, double& dx, double& dy,
                         bool& precise) const;
    static cv::Point2d weightedCentroid(cv::Mat& response, cv::Point peak, cv::Size window,
                                        double& value);

    const int m_scale = 10;
    eFylmoraFormat m_format;
    cv::Size m_frameSize;
    cv::Point m_origin;
    // Built first, destroyed explicitly after the worker: its blend worker
    // reports into this engine.
    std::unique_ptr<CZxBlend> m_blend;
    std::mutex m_mutex;  // m_frames
    std::condition_variable m_wake;
    std::unique_ptr<std::thread> m_thread;
    cv::Ptr<cv::DescriptorMatcher> m_matcher;
    FylmoraStitchCallback m_stitchCallBack;
    FylmoraStitchEventCallback m_eventCallBack;
    void* m_userData;
    std::deque<ZxQueuedFrame> m_frames;
    std::atomic<int> m_mode{0};
    cv::Ptr<cv::ORB> m_orb;
    cv::Point2d m_curPos;
    cv::Point2d m_refPos;
    cv::Point2d m_secondPos;
    cv::Point m_roiPt;
    cv::Point m_searchPt;
    cv::Point m_roiPt2;
    cv::Point m_searchPt2;
    cv::Mat m_refFrame;
    cv::Mat m_sqrLut;
    cv::Mat m_refGray;
    cv::Mat m_refSmall;  // m_refGray reduced, made once per reference
    std::atomic<bool> m_running{false};
    std::atomic<int> m_sizeChanged{1};
    std::atomic<int> m_updated{0};
    bool m_locked = true;
    std::atomic<bool> m_repairArmed{false};
    bool m_firstPushed = false;
    std::atomic<bool> m_restartPending{false};
    bool m_precise = true;
    bool m_far = false;
    cv::Size m_roiSize;
    cv::Size m_searchSize;
    int m_okCount = 0;
    int m_failCount = 0;
    cv::Size m_tplSize;
    cv::Size m_margin{20, 20};
    int m_fastMax = 30;
    int m_fastMin = 3;
    int m_chainMany = 30;
    int m_chainFew = 20;
    int m_trials = 80;
    int m_manyMatches = 250;
    int m_minMatches = 20;
    double m_refSharpness = 0;
    double m_sharpness = 0;
    std::unique_ptr<LatticeResolver> m_lattice;  // of m_refGray
    KeyframeMap m_keyframes;
    // The last accepted frame and the motion per frame number before it.
    std::optional<std::pair<cv::Point2d, uint64_t>> m_lastAccepted;
    std::optional<cv::Point2d> m_motion;

    std::mt19937 m_rng;
    FylmoraStitchObserver m_observer = nullptr;
    void* m_observerUser = nullptr;
    FylmoraFrameObservation m_observation;  // of the frame in hand
    uint64_t m_refSequence = 0;
    uint64_t m_nextSequence = 0;  // under m_mutex
    std::atomic<uint64_t> m_pushed{0};
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_handedOff{0};
    std::atomic<uint64_t> m_blended{0};

    // Handed over by setRefPos, applied by the worker before its next frame.
    std::mutex m_requestMutex;
    std::optional<cv::Point2d> m_pendingRefPos;
    cv::Mat m_pendingRefFrame;
};

}  // namespace fylmora
