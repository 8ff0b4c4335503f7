// H.264 in MP4 through libavformat, libavcodec and libswscale: RGB or BGR
// frames become 4:2:0 pictures (odd widths and heights lose their last column or
// row), stamped in milliseconds from the first frame. The encoder runs on as
// many threads as it chooses for the frame size.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>

#include "video/video_encoder.h"

namespace vandrelnam {
namespace {

struct FormatContextFree {
    void operator()(AVFormatContext* c) const {
        if (!c) return;
        if (c->pb) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// The encoder's quality scale (constant rate factor, lower is better) for
// quality 1 to 100: 100 gives 18, 1 gives 51.
int RateFactorOf(int quality) {
    return 18 + (100 - quality) * 33 / 99;
}

class Mp4Encoder : public VideoEncoder {
  public:
    ~Mp4Encoder() override {
        if (output_ && !finished_) {
            output_.reset();
            std::remove(path_.c_str());
        }
    }

    bool Open(const std::string& path, const VideoFormat& format) override {
        path_ = path;
        width_ = format.width & ~1;
        height_ = format.height & ~1;
        sourceWidth_ = format.width;
        if (width_ < 2 || height_ < 2) return false;
        if (!OpenCodec(format)) return false;
        if (!OpenOutput(path)) return false;
        picture_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!picture_ || !packet_) return Fail();
        picture_->format = AV_PIX_FMT_YUV420P;
        picture_->width = width_;
        picture_->height = height_;
        if (av_frame_get_buffer(picture_.get(), 0) < 0) return Fail();
        const AVPixelFormat source =
            format.order == PixelOrder::Rgb ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_BGR24;
        scale_.reset(sws_getContext(width_, height_, source, width_, height_, AV_PIX_FMT_YUV420P,
                                    SWS_POINT, nullptr, nullptr, nullptr));
        return scale_ ? true : Fail();
    }

    bool Write(const uint8_t* frame, uint32_t stampMs) override {
        if (!output_ || finished_) return false;
        if (av_frame_make_writable(picture_.get()) < 0) return false;
        const uint8_t* source[1] = {frame};
        const int stride[1] = {static_cast<int>(PaddedRow(sourceWidth_))};
        sws_scale(scale_.get(), source, stride, 0, height_, picture_->data, picture_->linesize);
        // Two frames of one millisecond still need rising stamps.
        int64_t pts = stampMs;
        if (lastPts_ >= 0 && pts <= lastPts_) pts = lastPts_ + 1;
        lastPts_ = pts;
        picture_->pts = pts;
        return Send(picture_.get());
    }

    bool Finish() override {
        if (!output_ || finished_) return false;
        bool ok = Send(nullptr);
        ok = av_write_trailer(output_.get()) == 0 && ok;
        ok = avio_closep(&output_->pb) == 0 && ok;
        finished_ = true;
        return ok;
    }

    int threads() const { return codec_ ? codec_->thread_count : 0; }

  private:
    bool OpenCodec(const VideoFormat& format) {
        // The encoder's progress lines are no business of the program's stderr.
        av_log_set_level(AV_LOG_ERROR);
        const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!h264) return false;
        codec_.reset(avcodec_alloc_context3(h264));
        if (!codec_) return false;
        codec_->width = width_;
        codec_->height = height_;
        codec_->pix_fmt = AV_PIX_FMT_YUV420P;
        codec_->time_base = AVRational{1, 1000};
        frameMs_ = std::max(1, 1000 / format.fps);
        codec_->framerate = AVRational{format.fps, 1};
        codec_->gop_size = format.fps * 2;
        // Frames in written order: no reordering delay for the container to
        // hide behind an edit list, so every frame shows from its own stamp.
        codec_->max_b_frames = 0;
        codec_->thread_count = 0;  // the encoder's own choice
        codec_->rc_max_rate = format.bitrate;
        codec_->rc_buffer_size = format.bitrate * 2;
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(codec_->priv_data, "preset", "veryfast", 0);
        av_opt_set_int(codec_->priv_data, "crf", RateFactorOf(format.quality), 0);
        return avcodec_open2(codec_.get(), h264, nullptr) == 0;
    }

    bool OpenOutput(const std::string& path) {
        AVFormatContext* raw = nullptr;
        if (avformat_alloc_output_context2(&raw, nullptr, "mp4", path.c_str()) < 0) return false;
        output_.reset(raw);
        stream_ = avformat_new_stream(raw, nullptr);
        if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, codec_.get()) < 0)
            return Fail();
        stream_->time_base = codec_->time_base;
        if (avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail();
        return avformat_write_header(raw, nullptr) >= 0 ? true : Fail();
    }

    bool Send(AVFrame* frame) {
        if (avcodec_send_frame(codec_.get(), frame) < 0) return false;
        for (;;) {
            const int got = avcodec_receive_packet(codec_.get(), packet_.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            // The last frame needs a length of its own, or the file's edit
            // list ends where it begins and players drop it.
            if (packet_->duration <= 0) packet_->duration = frameMs_;
            av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            if (av_interleaved_write_frame(output_.get(), packet_.get()) < 0) return false;
        }
    }

    bool Fail() {
        const bool made = output_ && output_->pb;
        output_.reset();
        if (made) std::remove(path_.c_str());
        return false;
    }

    std::string path_;
    int width_ = 0, height_ = 0, sourceWidth_ = 0;
    int64_t lastPts_ = -1;
    int frameMs_ = 40;
    bool finished_ = false;
    std::unique_ptr<AVCodecContext, CodecContextFree> codec_;
    std::unique_ptr<AVFormatContext, FormatContextFree> output_;
    AVStream* stream_ = nullptr;
    std::unique_ptr<AVFrame, FrameFree> picture_;
    std::unique_ptr<AVPacket, PacketFree> packet_;
    std::unique_ptr<SwsContext, ScaleFree> scale_;
};

}  // namespace

std::unique_ptr<VideoEncoder> MakeMp4Encoder() {
    return std::make_unique<Mp4Encoder>();
}

}  // namespace vandrelnam
