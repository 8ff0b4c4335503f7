// SER files: a 178-byte header, the frames packed (rows without padding,
// in the order they came, which the header's colour id names), then one 64-bit time stamp per
// frame. Stamps count 100 ns ticks from the year 1 (the format's clock); the first frame carries
// the time the file was opened, later ones their distance from it.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "video/video_encoder.h"

namespace vandrelnam {
namespace {

constexpr int kSerColourRgb = 100;
constexpr int kSerColourBgr = 101;
constexpr size_t kSerHeaderSize = 178;
constexpr size_t kFrameCountOffset = 38;
// Ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

void PutInt32(uint8_t* at, int32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

void PutInt64(uint8_t* at, int64_t value) {
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

int64_t NowTicks() {
    using namespace std::chrono;
    const auto since = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return kUnixEpochTicks + since.count() * 10;
}

class SerEncoder : public VideoEncoder {
  public:
    ~SerEncoder() override {
        if (file_) std::fclose(file_);
    }

    bool Open(const std::string& path, const VideoFormat& format) override {
        if (format.width <= 0 || format.height <= 0) return false;
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_) return false;
        path_ = path;
        format_ = format;
        startTicks_ = NowTicks();
        packed_.resize(static_cast<size_t>(format.width) * 3 * static_cast<size_t>(format.height));
        if (!WriteHeader(0)) {
            Abandon();
            return false;
        }
        return true;
    }

    bool Write(const uint8_t* frame, uint32_t stampMs) override {
        if (!file_ || failed_) return false;
        const size_t padded = PaddedRow(format_.width);
        const size_t tight = static_cast<size_t>(format_.width) * 3;
        const uint8_t* bytes = frame;
        if (padded != tight) {  // rows lose their padding; widths of 4n need no copy
            for (int y = 0; y < format_.height; ++y)
                std::memcpy(packed_.data() + tight * y, frame + padded * y, tight);
            bytes = packed_.data();
        }
        const size_t size = tight * static_cast<size_t>(format_.height);
        if (std::fwrite(bytes, 1, size, file_) != size) {
            failed_ = true;
            return false;
        }
        stamps_.push_back(startTicks_ + int64_t{stampMs} * 10000);
        return true;
    }

    bool Finish() override {
        if (!file_) return false;
        std::vector<uint8_t> trailer(stamps_.size() * 8);
        for (size_t i = 0; i < stamps_.size(); ++i) PutInt64(trailer.data() + 8 * i, stamps_[i]);
        // A recording stopped before its first frame has no trailer to write.
        bool ok = !failed_ &&
                  (trailer.empty() ||
                   std::fwrite(trailer.data(), 1, trailer.size(), file_) == trailer.size()) &&
                  WriteHeader(static_cast<int32_t>(stamps_.size()));
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        return ok;
    }

  private:
    bool WriteHeader(int32_t frames) {
        uint8_t header[kSerHeaderSize] = {};
        std::memcpy(header, "LUCAM-RECORDER", 14);
        PutInt32(header + 14, 0);  // LuID
        PutInt32(header + 18, format_.order == PixelOrder::Rgb ? kSerColourRgb : kSerColourBgr);
        PutInt32(header + 22, 0);  // little-endian samples (8-bit: no matter)
        PutInt32(header + 26, format_.width);
        PutInt32(header + 30, format_.height);
        PutInt32(header + 34, 8);
        PutInt32(header + kFrameCountOffset, frames);
        std::memcpy(header + 42, "Vandrel", 7);          // observer
        std::memcpy(header + 82, "Vandrel camera", 14);  // instrument
        PutInt64(header + 162, startTicks_);             // local time
        PutInt64(header + 170, startTicks_);             // UTC
        return std::fseek(file_, 0, SEEK_SET) == 0 &&
               std::fwrite(header, 1, sizeof header, file_) == sizeof header &&
               std::fseek(file_, 0, SEEK_END) == 0;
    }

    void Abandon() {
        std::fclose(file_);
        file_ = nullptr;
        std::remove(path_.c_str());
    }

    std::FILE* file_ = nullptr;
    std::string path_;
    VideoFormat format_;
    int64_t startTicks_ = 0;
    bool failed_ = false;
    std::vector<uint8_t> packed_;
    std::vector<int64_t> stamps_;
};

}  // namespace

std::unique_ptr<VideoEncoder> MakeSerEncoder() {
    return std::make_unique<SerEncoder>();
}

std::unique_ptr<VideoEncoder> MakeEncoderFor(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".mp4") return MakeMp4Encoder();
    return MakeSerEncoder();
}

}  // namespace vandrelnam
