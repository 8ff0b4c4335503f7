#pragma once
// The fuser of methods 0 and 1: a running Laplacian pyramid per colour
// channel. Each new frame is decomposed the same way and merged into it level
// by level, then the running pyramids are collapsed into the fused image.
// Method 0 keeps the band-pass coefficient of larger magnitude and the mean
// of the frames' low-pass levels; method 1 mixes every level with a weight
// from the magnitudes of the frame's grey pyramid and the running pyramids.
//
// Each call fuses the channels at once, one thread per channel, and waits for
// all of them before it returns; the threads live as long as the fuser (see
// ChannelThreads). An error in a channel thread is raised again on the
// calling thread.
#include <opencv2/core.hpp>

#include <exception>
#include <vector>

#include "fylmora/liveedf/edffuser/channel_threads.h"
#include "fylmora/liveedf/edffuser/edffuser.h"

namespace fylmora {

class CPyrFuser : public CEdfFuser {
  public:
    // Entries 0..6: band-pass levels, entry 0 at full size, each next at the
    // size cv::pyrDown gives; entry 7: the low-pass rest. 1.0 is byte 255.
    static constexpr int kLevels = 8;
    using Pyramid = std::vector<cv::Mat>;

    // What one channel thread of method 1 works on: its own source, output
    // and running pyramid, and the two weight pyramids every channel reads.
    struct Params1 {
        cv::Mat source;
        cv::Mat output;
        const Pyramid* frameWeights = nullptr;    // grey pyramid of the new frame
        const Pyramid* runningWeights = nullptr;  // mean running magnitude
        Pyramid* running = nullptr;
        std::exception_ptr error;
    };
    // Method 0: the channel's source, output and running pyramid, and how
    // many frames its low-pass level already averages.
    struct Params2 {
        cv::Mat source;
        cv::Mat output;
        Pyramid* running = nullptr;
        int frames = 0;
        std::exception_ptr error;
    };

    // `method`: EdfMethodPyramidMax or EdfMethodPyramidWeighted; anything
    // else raises std::invalid_argument.
    explicit CPyrFuser(int method);
    ~CPyrFuser() override;

    // A CV_8UC3 first frame; anything else raises std::invalid_argument.
    void init(const cv::Mat& first) override;
    // A CV_8UC3 frame of the first frame's size; otherwise, or before init,
    // std::invalid_argument.
    void doFuse(const cv::Mat& in, cv::Mat& out) override;

    void fuse1(const cv::Mat& in, cv::Mat& out);
    void fuse2(const cv::Mat& in, cv::Mat& out);
    // w1: the grey pyramid of the frame (the channels' mean); w2: per level,
    // the mean magnitude of the three running pyramids.
    void genWeightMat(const std::vector<cv::Mat>& channels, Pyramid& w1, Pyramid& w2) const;

    // Appends the kLevels entries of an 8-bit single-channel image.
    static void buildPyr(const cv::Mat& img, Pyramid& pyr);
    // Collapses a pyramid into an 8-bit image (rounded, saturated).
    static void fusePyr(const Pyramid& pyr, cv::Mat& out);

    static void threadFuse1(Params1& block);
    static void threadFuse2(Params2& block);

    int method() const { return m_method; }
    const Pyramid& runningPyramid(int channel) const { return m_pyramids[channel]; }

  private:
    static void sthreadFuse1(Params1* block);
    static void sthreadFuse2(Params2* block);
    // Runs body(block c) on the thread of channel c, waits for them all,
    // then raises the first channel's error, if any.
    template <typename Block>
    void runChannels(Block (&blocks)[3], int channels, void (*body)(Block*));
    void requireStarted(const cv::Mat& in) const;

    Params1 m_params1[3];
    Params2 m_params2[3];
    Pyramid m_pyramids[3];
    int m_method;
    int m_frames = 0;           // frames in the series so far
    ChannelThreads m_channels;  // last: its threads end before the blocks go
};

}  // namespace fylmora
