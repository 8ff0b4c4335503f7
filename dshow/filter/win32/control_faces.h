/*
 * Adapts two COM interfaces to rule functions that work on an ICam pointer and int32_t values. A
 * call converts the host's long arguments, fetches the owner's current camera and hands both on; a
 * null camera is passed through too, so the rules decide the answer. Ranges travel through
 * LongOuts and CommitAfter, single reads through ReadInto, and writes go straight to the rule. The
 * faces keep no state between calls.
 */
#pragma once
// The standard proc-amp and camera-control interfaces of the filter and of
// both pins, over the rules of proc_amp.h and camera_control.h. `Owner`
// gives the open camera (ICam* FaceCamera(), null without one) and answers
// IUnknown for these faces.
#if defined(_WIN32)
#include <strmif.h>
#include <windows.h>

#include "dshow/filter/camera_control.h"
#include "dshow/filter/proc_amp.h"

namespace vandrel::dshow {

// The host's long outputs (32 bits here) filled from the rules' values.
class LongOuts {
  public:
    LongOuts(long* min, long* max, long* step, long* def, long* caps)
        : targets_{min, max, step, def, caps} {}
    // The slots point into this object, so it must stay in place until the rule has written
    // through them and Commit has run.
    RangeOut Range() { return {Slot(0), Slot(1), Slot(2), Slot(3), Slot(4)}; }
    // Copies what the rules wrote.
    void Commit() {
        // An output the rule left alone keeps the host's old value.
        for (int i = 0; i < 5; ++i)
            if (targets_[i] && written_[i] != kUnwritten) *targets_[i] = written_[i];
    }

  private:
    // Marks a slot as unwritten, so a rule that really wrote INT32_MIN would not have it copied.
    static constexpr int32_t kUnwritten = INT32_MIN;
    // A null host pointer becomes a null slot, which shows the rule that this output is not
    // wanted.
    int32_t* Slot(int i) { return targets_[i] ? &written_[i] : nullptr; }
    long* targets_[5];
    int32_t written_[5] = {kUnwritten, kUnwritten, kUnwritten, kUnwritten, kUnwritten};
};

// The rule call is an argument, so it has filled the slots before this body runs. Values are
// copied whatever the result says.
template <typename Result>
Result CommitAfter(LongOuts& outs, Result result) {
    outs.Commit();
    return result;
}

// Value and flags, likewise.
inline HRESULT ReadInto(long* value, long* flags, HRESULT (*read)(void*, int32_t*, int32_t*),
                        void* context) {
    int32_t v = 0, f = 0;
    const HRESULT hr = read(context, value ? &v : nullptr, flags ? &f : nullptr);
    // Unlike a range, a failed read leaves both outputs untouched; a successful one stores 0 where
    // the rule wrote nothing.
    if (hr >= 0) {
        if (value) *value = v;
        if (flags) *flags = f;
    }
    return hr;
}

bool ProcessIsLenientHost();

template <typename Owner>
class VideoProcAmpFace : public IAMVideoProcAmp {
  public:
    HRESULT STDMETHODCALLTYPE GetRange(long property, long* min, long* max, long* step, long* def,
                                       long* caps) override {
        LongOuts outs(min, max, step, def, caps);
        return CommitAfter(outs, ProcAmpGetRange(Camera(), ProcessIsLenientHost(),
                                                 static_cast<int32_t>(property), outs.Range()));
    }
    HRESULT STDMETHODCALLTYPE Set(long property, long value, long flags) override {
        return ProcAmpSet(Camera(), ProcessIsLenientHost(), static_cast<int32_t>(property),
                          static_cast<int32_t>(value), static_cast<int32_t>(flags));
    }
    HRESULT STDMETHODCALLTYPE Get(long property, long* value, long* flags) override {
        // The callback is a plain function pointer, so its lambda can capture nothing; camera and
        // property travel in this struct instead.
        struct Call {
            ICam* camera;
            int32_t property;
        } call{Camera(), static_cast<int32_t>(property)};
        return ReadInto(
            value, flags,
            [](void* c, int32_t* v, int32_t* f) {
                auto* self = static_cast<Call*>(c);
                return ProcAmpGet(self->camera, ProcessIsLenientHost(), self->property, v, f);
            },
            &call);
    }

  private:
    // Valid only when Owner derives from this face. Asking on each call picks up a camera opened
    // or closed in between.
    ICam* Camera() { return static_cast<Owner*>(this)->FaceCamera(); }
};

template <typename Owner>
class CameraControlFace : public IAMCameraControl {
  public:
    HRESULT STDMETHODCALLTYPE GetRange(long property, long* min, long* max, long* step, long* def,
                                       long* caps) override {
        // Refused before the camera is fetched or an output is touched.
        if (property != kCameraControlExposure) return kPropertyNotFound;
        LongOuts outs(min, max, step, def, caps);
        return CommitAfter(outs, ExposureGetRange(Camera(), outs.Range()));
    }
    HRESULT STDMETHODCALLTYPE Set(long property, long value, long flags) override {
        if (property != kCameraControlExposure) return kPropertyNotFound;
        return ExposureSet(Camera(), static_cast<int32_t>(value), static_cast<int32_t>(flags));
    }
    HRESULT STDMETHODCALLTYPE Get(long property, long* value, long* flags) override {
        if (property != kCameraControlExposure) return kPropertyNotFound;
        ICam* camera = Camera();
        return ReadInto(
            value, flags,
            [](void* c, int32_t* v, int32_t* f) {
                return ExposureGet(static_cast<ICam*>(c), v, f);
            },
            camera);
    }

  private:
    ICam* Camera() { return static_cast<Owner*>(this)->FaceCamera(); }
};

}  // namespace vandrel::dshow
#endif
