// The video writer at 1920 x 1080: SER beside one write() of the same bytes
// per frame, the write call beside a memcpy of the frame, and MP4 beside a
// bare libavcodec loop (the same conversion, encoder and settings, no file).
// Each file restarts every 64 frames (outside the timing) so that the page
// cache, not the disk's size, is what both sides write into; the bare loop
// starts a new encoder as often.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "vandrelnam.h"

namespace vandrel::bench {
namespace {

constexpr int kFramesPerFile = 64;
constexpr int kMp4Threads = 8;

size_t FrameBytes(FrameSize s) {
    return (static_cast<size_t>(s.width) * 24 + 31) / 32 * 4 * s.height;
}

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/bench-vandrelnam-" + name;
}

// Frames that differ from each other, so the encoder has work.
const std::vector<uint8_t>& Frame(int n) {
    return RandomBytes(FrameBytes(kFrameHd), 100 + (n % 8));
}

// Waits (outside the timing) until the writer took every frame given it.
void Drain(HOrvixnamVideo writer, uint32_t count) {
    uint32_t written = 0, dropped = 0;
    for (;;) {
        Vandrelnam_VideoStats(writer, &written, &dropped);
        if (written + dropped >= count) return;
        // The benchmark runs on one core: the writer's thread needs it.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// One body for the writer's rows. `whole`: frames go in as fast as the
// writer takes them (a frame waits only while every slot is taken) and the
// time runs until each file is complete, so it is the writer's throughput.
// Otherwise only the write call is timed (the copy into a free slot).
void WriterLoop(benchmark::State& state, const char* name, bool whole) {
    constexpr uint32_t kSlots = 8;
    const std::string path = TempPath(name);
    HOrvixnamVideo writer = nullptr;
    uint32_t n = 0;
    uint32_t inFile = 0;  // the writer counts the frames of its own file
    for (auto _ : state) {
        if (n % kFramesPerFile == 0) {
            if (writer) Vandrelnam_CloseVideo(writer);  // timed when whole: it drains
            state.PauseTiming();
            inFile = 0;
            writer = Vandrelnam_OpenVideo(kFrameHd.width, kFrameHd.height, 50, 10000000, 100,
                                          path.c_str(), 0);
            state.ResumeTiming();
            if (!writer) {
                state.SkipWithError("OpenVideo failed");
                break;
            }
        }
        if (!whole) state.PauseTiming();
        Drain(writer, whole && inFile >= kSlots ? inFile - kSlots + 1 : inFile);
        if (!whole) state.ResumeTiming();
        const std::vector<uint8_t>& frame = Frame(static_cast<int>(n));
        if (Vandrelnam_WriteVideo(writer, frame.data(), n * 20) != 0) {
            state.SkipWithError("a frame was dropped");
            break;
        }
        ++n;
        ++inFile;
        // The last frames are still in the slots (and the encoder): the
        // throughput includes writing them, so the last file closes timed.
        if (whole && n == state.max_iterations) {
            Vandrelnam_CloseVideo(writer);
            writer = nullptr;
        }
    }
    if (writer) Vandrelnam_CloseVideo(writer);
    std::remove(path.c_str());
}

void PlainWriteLoop(benchmark::State& state) {
    const std::string path = TempPath("plain.raw");
    int fd = -1;
    uint32_t n = 0;
    // The SER file's rows carry no padding at this width: the same bytes.
    const size_t bytes = static_cast<size_t>(kFrameHd.width) * 3 * kFrameHd.height;
    for (auto _ : state) {
        if (n % kFramesPerFile == 0) {
            state.PauseTiming();
            if (fd >= 0) ::close(fd);
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            state.ResumeTiming();
        }
        const std::vector<uint8_t>& frame = Frame(static_cast<int>(n));
        if (::write(fd, frame.data(), bytes) != static_cast<ssize_t>(bytes)) {
            state.SkipWithError("write failed");
            break;
        }
        ++n;
    }
    if (fd >= 0) ::close(fd);
    std::remove(path.c_str());
}

// The encoder exactly as the writer sets it up, frames in and packets out.
class BareEncoder {
  public:
    BareEncoder() {
        const int w = kFrameHd.width, h = kFrameHd.height;
        av_log_set_level(AV_LOG_ERROR);
        const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
        codec_ = h264 ? avcodec_alloc_context3(h264) : nullptr;
        if (!codec_) return;
        codec_->width = w;
        codec_->height = h;
        codec_->pix_fmt = AV_PIX_FMT_YUV420P;
        codec_->time_base = AVRational{1, 1000};
        codec_->framerate = AVRational{50, 1};
        codec_->gop_size = 100;
        codec_->max_b_frames = 0;
        codec_->thread_count = 0;
        codec_->rc_max_rate = 10000000;
        codec_->rc_buffer_size = 20000000;
        av_opt_set(codec_->priv_data, "preset", "veryfast", 0);
        av_opt_set_int(codec_->priv_data, "crf", 18, 0);
        if (avcodec_open2(codec_, h264, nullptr) < 0) return;
        picture_ = av_frame_alloc();
        picture_->format = AV_PIX_FMT_YUV420P;
        picture_->width = w;
        picture_->height = h;
        av_frame_get_buffer(picture_, 0);
        scale_ = sws_getContext(w, h, AV_PIX_FMT_BGR24, w, h, AV_PIX_FMT_YUV420P, SWS_POINT,
                                nullptr, nullptr, nullptr);
        packet_ = av_packet_alloc();
    }
    ~BareEncoder() {
        av_packet_free(&packet_);
        sws_freeContext(scale_);
        av_frame_free(&picture_);
        avcodec_free_context(&codec_);
    }
    BareEncoder(const BareEncoder&) = delete;
    BareEncoder& operator=(const BareEncoder&) = delete;

    bool ok() const { return packet_ != nullptr; }
    void Encode(const uint8_t* bgr, int64_t pts) {
        const uint8_t* source[1] = {bgr};
        const int stride[1] = {kFrameHd.width * 3};
        av_frame_make_writable(picture_);
        sws_scale(scale_, source, stride, 0, kFrameHd.height, picture_->data, picture_->linesize);
        picture_->pts = pts;
        Send(picture_);
    }
    // The frames still inside the encoder, as a file's close has them.
    void Flush() { Send(nullptr); }

  private:
    void Send(AVFrame* frame) {
        avcodec_send_frame(codec_, frame);
        while (avcodec_receive_packet(codec_, packet_) == 0) av_packet_unref(packet_);
    }

    AVCodecContext* codec_ = nullptr;
    AVFrame* picture_ = nullptr;
    SwsContext* scale_ = nullptr;
    AVPacket* packet_ = nullptr;
};

// A new encoder for every file of the writer's rows (made outside the
// timing, flushed inside it), so both sides start and drain the encoder's
// threads as often.
void BareEncoderLoop(benchmark::State& state) {
    ThreadsScope threads(kMp4Threads);
    std::unique_ptr<BareEncoder> encoder;
    int64_t n = 0;
    for (auto _ : state) {
        if (n % kFramesPerFile == 0) {
            if (encoder) encoder->Flush();
            encoder.reset();  // its threads end, as a file's close ends them
            state.PauseTiming();
            encoder = std::make_unique<BareEncoder>();
            state.ResumeTiming();
            if (!encoder->ok()) {
                state.SkipWithError("no H.264 encoder");
                return;
            }
        }
        encoder->Encode(Frame(static_cast<int>(n)).data(), 20 * (n % kFramesPerFile));
        ++n;
        // As the writer's rows: the frames still inside the encoder count.
        if (n == state.max_iterations) {
            encoder->Flush();
            encoder.reset();
        }
    }
}

VANDREL_ISP_BENCH(VideoWriter) {
    AddComparison(
        {"SER write BGR24, 2 cores (to the file)", "write() of the bytes", kFrameHd, 6.0},
        [](benchmark::State& s) {
            // The writer's thread is not the caller's: two cores, as the program has.
            ThreadsScope threads(2);
            WriterLoop(s, "clip.ser", true);
        },
        PlainWriteLoop);
    AddComparison(
        {"_WriteVideo call (copy into its slot)", "memcpy of the frame", kFrameHd, 6.0},
        [](benchmark::State& s) {
            // The writer's thread on a core of its own, as in the program:
            // on the caller's core its wake-up would preempt the call.
            ThreadsScope threads(2);
            WriterLoop(s, "call.ser", false);
        },
        [](benchmark::State& state) {
            std::vector<uint8_t> slot(FrameBytes(kFrameHd));
            int n = 0;
            for (auto _ : state) {
                std::memcpy(slot.data(), Frame(n++).data(), slot.size());
                benchmark::DoNotOptimize(slot.data());
            }
        });
    AddComparison(
        {"MP4 H.264 write, 8 cores (to the file)", "bare libavcodec loop", kFrameHd, 6.0},
        [](benchmark::State& s) {
            ThreadsScope threads(kMp4Threads);
            WriterLoop(s, "clip.mp4", true);
        },
        BareEncoderLoop);
    AddReport("MP4 encoder threads", [] {
        ThreadsScope threads(kMp4Threads);
        return "the encoder chooses its own threads (thread count 0) on the " +
               std::to_string(threads.threads()) +
               " cores granted; x264 takes 1.5 x the cores it sees, 50 fps needs <= 20 ms per "
               "frame (" +
               std::to_string(20e6 / kFrameHd.Pixels()) + " ns/px)\n";
    });
}

}  // namespace
}  // namespace vandrel::bench
