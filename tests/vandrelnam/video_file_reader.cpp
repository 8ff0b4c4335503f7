/*
 * Builds numbered test frames and reads finished video files back, so a test can compare what it
 * wrote with what a file holds. NumberedFrame makes a frame with padded rows and Packed strips the
 * padding, which gives the layout the readers' frames are compared in. ReadSer slices frames and
 * stamps out of the file's bytes; ReadMp4 decodes each picture and converts it to RGB. Both leave
 * ok false when they return early, so callers check it before they use the rest.
 */
#include "video_file_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vntest {

// Rounds the row's bits up to whole 32-bit words: width 63 gives (1512 + 31) / 32 * 4 = 192 bytes
// for 189 bytes of pixels.
size_t PaddedRow(int width) {
    return (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
}

std::vector<uint8_t> NumberedFrame(int width, int height, int n) {
    std::vector<uint8_t> frame(PaddedRow(width) * height, 0xEE);  // padding marked
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &frame[PaddedRow(width) * y + 3 * x];
            // The casts wrap modulo 256, so in frames wider than 256 pixels this byte repeats
            // along the row.
            p[0] = static_cast<uint8_t>(20 * n + x);
            p[1] = static_cast<uint8_t>(y * 3);
            p[2] = static_cast<uint8_t>(200 - 10 * n);
        }
    return frame;
}

std::vector<uint8_t> Packed(const std::vector<uint8_t>& frame, int width, int height) {
    std::vector<uint8_t> packed(static_cast<size_t>(width) * 3 * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&packed[static_cast<size_t>(width) * 3 * y], &frame[PaddedRow(width) * y],
                    static_cast<size_t>(width) * 3);
    return packed;
}

namespace {

// Little-endian on any host: the bytes 100, 0, 0, 0 give 100. The caller must know that four bytes
// exist from `at` on.
int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
    return static_cast<int32_t>(v);
}

int64_t Int64At(const std::vector<uint8_t>& b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + i];
    return static_cast<int64_t>(v);
}

}  // namespace

VideoFile ReadSer(const std::string& path) {
    VideoFile file;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives no bytes and fails the length check below.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 178 || std::memcmp(bytes.data(), "LUCAM-RECORDER", 14) != 0) return file;
    file.colour = Int32At(bytes, 18);
    file.width = Int32At(bytes, 26);
    file.height = Int32At(bytes, 30);
    file.depth = Int32At(bytes, 34);
    file.headerFrames = Int32At(bytes, 38);
    const size_t frameBytes = static_cast<size_t>(file.width) * file.height * 3;
    const size_t count = static_cast<size_t>(file.headerFrames);
    // The length must match exactly: five frames of 64x48 need 178 + 5 * (9216 + 8) = 46298 bytes,
    // and an empty recording is 178. The stamps follow the last frame as one table.
    if (bytes.size() != 178 + count * (frameBytes + 8)) return file;
    for (size_t i = 0; i < count; ++i) {
        const auto* start = bytes.data() + 178 + i * frameBytes;
        file.frames.emplace_back(start, start + frameBytes);
    }
    for (size_t i = 0; i < count; ++i)
        file.stamps.push_back(Int64At(bytes, 178 + count * frameBytes + 8 * i));
    file.ok = true;
    return file;
}

VideoFile ReadMp4(const std::string& path) {
    VideoFile file;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return file;
    if (avformat_find_stream_info(format, nullptr) < 0 || format->nb_streams != 1) {
        avformat_close_input(&format);
        return file;
    }
    AVStream* stream = format->streams[0];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    file.width = codec->width;
    file.height = codec->height;
    // The size stays the same, so only the pixel format is converted.
    SwsContext* scale =
        sws_getContext(file.width, file.height, codec->pix_fmt, file.width, file.height,
                       AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    // One packet may yield no picture or several, so this takes pictures until the decoder has
    // none ready.
    auto drain = [&] {
        while (avcodec_receive_frame(codec, picture) == 0) {
            std::vector<uint8_t> rgb(static_cast<size_t>(file.width) * 3 * file.height);
            uint8_t* planes[1] = {rgb.data()};
            const int stride[1] = {file.width * 3};
            sws_scale(scale, picture->data, picture->linesize, 0, file.height, planes, stride);
            file.frames.push_back(std::move(rgb));
            file.stamps.push_back(av_rescale_q(picture->best_effort_timestamp, stream->time_base,
                                               AVRational{1, 1000}));
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        drain();
    }
    // A null packet starts the flush: pictures the decoder still holds back come out in the last
    // drain.
    avcodec_send_packet(codec, nullptr);
    drain();
    // Set whatever the number of pictures, so callers compare frames.size() themselves.
    file.ok = true;
    av_frame_free(&picture);
    av_packet_free(&packet);
    sws_freeContext(scale);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return file;
}

}  // namespace vntest
