#pragma once
// The image stream of a simulated camera: frames of a deterministic pattern,
// back to back, cut into blocks the way the camera's firmware sends them, with
// the faults a test asks for. Blocks are sized by the host's transfer (the
// capacity handed to Fill), as the camera fills whatever the host asked for.
//
// Packetisations (transfer length T, remainder r = frame length mod T):
//   plain:  full blocks, then r bytes; a zero-length block when r is 0.
//   bridge: full blocks, then
//           r = 0:                       a zero-length block;
//           r a whole number of 16 KiB:  the r-byte block ends the frame;
//           other r:                     the r-byte block, then a zero-length block.
// A bridge frame's last data block may come short (fault kShortLast): the
// missing bytes follow as a block of their own, then a zero-length block.
//
// Thread safety: Fill runs under the simulator lock; the other members take
// the stream's own lock and may be called by a test at any time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/usb/bulk_source.h"
#include "sim/usb/frame_pattern.h"
#include "sim/usb/scene/scene_frames.h"
#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

enum class Packetisation : uint8_t { kPlain, kBridge };

// A fault at one block of one frame (frames counted from the stream's start,
// blocks from the frame's start, zero-length blocks included).
struct StreamFault {
    enum Kind : uint8_t {
        kWrongLength,  // `count` blocks from `block` carry their length + `bytes` (clamped at 0)
        kShortLast,    // bridge: the last data block of `frame` comes `bytes` short
        kStall,        // the endpoint halts at `block`; the block follows once the halt is cleared
        kError,        // the block's transfer ends with an error; its data is lost
        kDisconnect,   // the camera drops off the bus at `block`
        kSilence,      // nothing more from `block` on, until Resume()
    };
    Kind kind = kWrongLength;
    uint32_t frame = 0;
    uint32_t block = 0;
    uint32_t count = 1;
    int32_t bytes = -1;
};

// Bytes [offset, offset + length) of the frame being sent, as they go out
// (before the trailer is laid over them).
using FrameBytes = std::function<void(size_t offset, uint8_t* out, size_t length)>;

struct FrameStreamSpec {
    uint32_t frameLength = 0;
    Packetisation packetisation = Packetisation::kPlain;
    PatternSpec pattern;
    // A pattern built before (of frameLength bytes); else one is built.
    std::shared_ptr<const FramePattern> sharedPattern;
    // When set, frames show the scene of this geometry and light instead of
    // a pattern (the streaming profile builds `scene` from them).
    std::optional<SceneGeometry> sceneGeometry;
    SceneLight sceneLight;
    std::shared_ptr<SceneFrames> scene;
    // The last `trailerBytes` of every frame are the camera's own: `trailer`
    // writes them as the frame starts (its number, what its bytes will be,
    // the trailer), over the pattern or the scene.
    uint32_t trailerBytes = 0;
    std::function<void(uint32_t frame, const FrameBytes& bytes, uint8_t* trailer)> trailer;
    uint32_t frameIntervalUs =
        0;                // pacing: a frame starts no earlier than this after the last; 0 = none
    int64_t frames = -1;  // frames to send, then silence until Release; -1 = no end
    std::vector<StreamFault> faults;
};

struct FrameStreamStats {
    uint32_t framesStarted = 0;
    uint32_t framesSent = 0;  // sent to their last block
    uint64_t blocks = 0;
    uint64_t bytes = 0;
};

class VANDREL_USBSIM_API FrameStream : public BulkSource {
  public:
    explicit FrameStream(const FrameStreamSpec& spec);

    BulkFill Fill(uint8_t* buffer, size_t capacity) override;
    void Attach(CameraCore* core) override;

    void Inject(const StreamFault& fault);
    // Lets `frames` more frames go (streams with a frame count).
    void Release(uint32_t frames);
    // Ends a silence.
    void Resume();
    FrameStreamStats Stats() const;
    // The pattern of the frames (streams that show a scene have none).
    const FramePattern& Pattern() const { return *pattern_; }
    std::shared_ptr<const FramePattern> SharedPattern() const { return pattern_; }
    uint32_t FrameLength() const { return frameLength_; }
    // The scene the frames show, or null.
    std::shared_ptr<const SceneFrames> Scene() const { return scene_; }

  private:
    enum class Phase : uint8_t { kIdle, kData, kExtra, kZeroLength };
    using Clock = std::chrono::steady_clock;

    bool TakeFault(StreamFault::Kind kind, uint32_t block, StreamFault& out);
    const StreamFault* WrongLengthAt(uint32_t block) const;
    bool StartFrame();
    void EndFrame();
    void AfterLastData(size_t sent, size_t capacity);
    BulkFill Send(uint8_t* buffer, size_t capacity, size_t nominal, int32_t change);
    // Bytes of the frame being sent, from the scene or the pattern.
    void Render(size_t offset, uint8_t* out, size_t length) const;
    // Copies the part of the frame's trailer that falls in this block.
    void OverlayTrailer(uint8_t* buffer, size_t length) const;

    const uint32_t frameLength_;
    const Packetisation packetisation_;
    const std::shared_ptr<const FramePattern> pattern_;
    const std::shared_ptr<SceneFrames> scene_;
    const std::chrono::microseconds interval_;
    const std::function<void(uint32_t, const FrameBytes&, uint8_t*)> trailer_;
    std::vector<uint8_t> trailerData_;  // the trailer of the frame being sent

    mutable std::mutex mutex_;
    CameraCore* core_ = nullptr;
    std::vector<StreamFault> faults_;
    int64_t framesLeft_;
    bool silent_ = false;
    bool started_ = false;
    Clock::time_point nextStart_{};
    Phase phase_ = Phase::kIdle;
    uint32_t frame_ = 0;  // the frame being sent (or next to send)
    uint32_t block_ = 0;
    size_t offset_ = 0;
    size_t extra_ = 0;  // bytes of the block that follows a short last block
    FrameStreamStats stats_;
};

}  // namespace vandrel::usbsim
