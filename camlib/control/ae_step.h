#pragma once
// One step of the automatic-exposure search on a pipeline whose state lock
// the caller holds. The search keeps up to four reference points (brightness,
// time, gain): points 1 and 2 bracket the target in time (in gain for the
// gain-first policies), points 3 and 4 bracket it in gain once policy 1 has
// pinned the time to one flicker step. From them it proposes the next time
// and gain, which the finalize step rounds to the flicker step and limits.
#include <cstdint>

#include "pipeline/pl_pipeline.h"
#include "vandrelcam.h"

namespace vandrel {

// Results of a step: nothing to report, the brightness is within the
// threshold, a one-shot run gave up.
constexpr uint32_t kAeNothing = 0;
constexpr uint32_t kAeStable = VANDRELCAM_EVENT_AUTOEXPO_CONV;
constexpr uint32_t kAeGaveUp = VANDRELCAM_EVENT_AUTOEXPO_CONVFAIL;

// Brightness above which a frame counts as over-exposed.
constexpr int32_t kAeOverExposed = 230;

// Policies: which of time and gain the search moves.
enum AePolicy : uint8_t {
    kAeTimeOnly = 0,
    kAeTimeThenGain = 1,
    kAeGainOnly = 2,
    kAeGainThenTime = 3,
};

class AeStep {
  public:
    // `brightness`: the frame's measure on the 8-bit scale.
    AeStep(PlPipeline& p, int32_t brightness);

    // Runs the step for a frame taken with `info`'s time and gain; may change
    // the pipeline's time and gain and its search state.
    uint32_t Run(const OrvixcamFrameInfo& info);

  private:
    struct Setting {
        int64_t time;
        int64_t gain;
    };

    // ---- Step (ae_step.cpp) ----
    bool Due(const OrvixcamFrameInfo& info);
    bool RepairRange();
    bool OnceExit();
    uint32_t GiveUp();
    // The search states; true when a proposal follows.
    bool HandleState();
    bool HandleState1();
    bool HandleState2();
    bool HandleGainStates();
    // The reaction to a changed scene; true when it moved the setting.
    bool React(uint8_t policy);
    bool ConditionChanged(uint8_t policy) const;
    void MoveIntoTime(bool limited);
    void MoveIntoGain(bool limited);
    void JumpToMinimum();
    uint32_t Apply(const Setting& proposal);
    void Finalize();

    // ---- Proposal (ae_propose.cpp) ----
    Setting Propose();
    void ProposeBrighter(Setting& out, double ratio) const;
    void ProposeDarker(Setting& out, double ratio);
    void ProposeFromBracket(Setting& out) const;
    void ProposeGainStates(Setting& out) const;
    int64_t Interpolate(int k, int64_t low, int64_t high, bool isTime) const;
    int64_t OneStepLess(int64_t rounded) const;
    int64_t CapGain(int64_t gain, bool overExposedRef);

    // ---- Reference points (k = 1 to 4) ----
    int32_t B(int k) const { return p_.aeRefBri[k - 1]; }
    int64_t T(int k) const { return p_.aeRefTime[k - 1]; }
    int64_t G(int k) const { return p_.aeRefGain[k - 1]; }
    void Record(int k);
    void CopyPoint(int to, int from);
    bool DiffersFrom(int k) const;

    // ---- Time and gain ----
    uint32_t Time() const { return p_.settings.expoTime; }
    uint16_t Gain() const { return p_.settings.expoGain; }
    void SetTime(int64_t t);
    void SetGain(int64_t g);
    int64_t AF(int64_t t) const;
    bool OwnsTime() const { return policy_ != kAeGainOnly; }
    bool OwnsGain() const { return policy_ != kAeTimeOnly; }
    bool FlickerSteps() const { return lightMode_ <= 1; }

    PlPipeline& p_;
    int32_t bri_;
    uint8_t policy_;
    uint8_t lightMode_;
    int32_t target_;
    int64_t threshold_;
    uint32_t overPolicy_;
    bool once_;
    uint32_t minT_, maxT_;  // the automatic-exposure limits rounded to the flicker step
    uint16_t minGain_, maxGain_;
    uint32_t prevTime_;
    uint16_t prevGain_;
    uint32_t step_;  // one flicker step
};

}  // namespace vandrel
