#pragma once
// The working images of the homogeneity-directed demosaic, owned by the
// pipeline and kept from frame to frame: two candidate images, their luma and
// chroma, and the two candidates' homogeneity counts. (The luma and chroma
// limits are used where they are made and need no maps.)
#include <cstddef>
#include <cstdint>

#include "base/aligned_buffer.h"

namespace vandrel {

class HomogeneityScratch {
  public:
    using Allocator = AlignedBuffer (*)(size_t bytes);

    // maxWidth, maxHeight: the model's largest frame, so that the first frame
    // allocates for every later one. `allocate` is the allocation used (tests
    // hand in one that fails).
    explicit HomogeneityScratch(int maxWidth = 0, int maxHeight = 0,
                                Allocator allocate = &AllocateAligned);

    // Makes room for a frame of width x height pixels of `sampleBytes`-byte
    // samples (1 or 2), keeping the present buffers when they suffice; buffers
    // are zeroed when allocated. False when an allocation fails: all buffers
    // are then released and the next call tries again.
    bool Reserve(int width, int height, int sampleBytes);

    // Candidate images and their luma/chroma images: 3 samples per pixel, rows of
    // 3 x width samples, image row y in row y.
    void* candidateH() const { return candidateH_.get(); }
    void* candidateV() const { return candidateV_.get(); }
    void* yccH() const { return yccH_.get(); }
    void* yccV() const { return yccV_.get(); }
    // Per-pixel maps, index y x width + x: the homogeneity counts of both
    // candidates.
    uint8_t* countsH() const { return countsH_.get(); }
    uint8_t* countsV() const { return countsV_.get(); }

    void Release();

    // The working rows of a band that goes down the frame, one set per thread
    // (slot 0 .. slots - 1): kWindowRows rows of each image and map above at
    // the frame's width (same layout), and one output row of up to 4 channels
    // for the border fill. Kept from frame to frame like the images; false when
    // an allocation fails (the windows are then released).
    static constexpr int kWindowRows = 12;
    struct Window {
        void* candidateH;
        void* candidateV;
        void* yccH;
        void* yccV;
        uint8_t* countsH;
        uint8_t* countsV;
        void* borderRow;
    };
    bool ReserveWindows(int slots, int width, int sampleBytes);
    Window window(int slot) const;

  private:
    int maxWidth_;
    int maxHeight_;
    Allocator allocate_;
    size_t pixels_ = 0;    // pixels each buffer holds
    int sampleBytes_ = 0;  // sample width the buffers were sized for
    AlignedBuffer candidateH_, candidateV_, yccH_, yccV_;
    AlignedBuffer countsH_, countsV_;
    static constexpr int kMaxSlots = 16;
    AlignedBuffer windows_[kMaxSlots];
    int windowSlots_ = 0;
    int windowWidth_ = 0;
    int windowSampleBytes_ = 0;
};

}  // namespace vandrel
