#pragma once
// An engine on loopback with one simulated camera it found and opened the
// way the camera object opens it (session id, open request, heartbeats), an
// event recorder, a frame collector and the process log for the test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/log.h"
#include "base/private_flags.h"
#include "net/gcam.h"
#include "net/gnet.h"
#include "net/net_protocol.h"
#include "support/temp_dir.h"
#include "tests/net/discovered_camera.h"

namespace nettest {

// Events the camera posted to the camera side, in order.
class EventRecorder {
  public:
    vandrel::EventCallback Callback() {
        return [this](uint32_t code, uint32_t value) {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back({code, value});
        };
    }
    std::vector<std::pair<uint32_t, uint32_t>> Events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    bool Saw(uint32_t code) const {
        for (const auto& e : Events())
            if (e.first == code) return true;
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<uint32_t, uint32_t>> events_;
};

// Frames the engine handed on, reassembled into their bytes.
class FrameCollector {
  public:
    struct Frame {
        uint32_t number = 0;
        std::vector<uint8_t> bytes;
        bool ordered = true;  // packet numbers 0, 1, 2, ... with no hole
    };
    vandrel::FrameCallback Callback() {
        return [this](const vandrel::PacketSlot* const* slots, uint32_t count) {
            Frame f;
            for (uint32_t i = 0; i < count; ++i) {
                const vandrel::PacketSlot* s = slots[i];
                if (!s || vandrel::netproto::GetU32(s->header + 8) != i) {
                    f.ordered = false;
                    continue;
                }
                f.number = vandrel::netproto::GetU32(s->header + 4);
                f.bytes.insert(f.bytes.end(), s->payload, s->payload + s->payloadLength);
            }
            std::lock_guard<std::mutex> lock(mutex_);
            frames_.push_back(std::move(f));
            count_.fetch_add(1);
        };
    }
    size_t count() const { return count_.load(); }
    std::vector<Frame> Frames() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Frame> frames_;
    std::atomic<size_t> count_{0};
};

// The process log at the verbose level while it lives.
class LogCapture {
  public:
    LogCapture() : saved_(vandrel::PrivateFlags()), path_(dir_.File("net.log")) {
        vandrel::g_privateFlags = vandrel::kFlagLogVerbose;
        vandrel::InstallLogFile(std::fopen(path_.c_str(), "wt"), vandrel::ClockGetTime());
    }
    ~LogCapture() {
        vandrel::CloseLogFile();
        vandrel::g_privateFlags = saved_;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string Text() const { return vandrel::test::ReadWholeFile(path_); }
    size_t Count(const std::string& piece) const {
        const std::string text = Text();
        size_t n = 0;
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }

  private:
    uint32_t saved_;
    vandrel::test::TempDir dir_;
    std::string path_;
};

class CameraSession : public DiscoveredCameraTest {
  protected:
    // Starts the camera and the engine and waits for discovery; false when
    // the private network or the camera is missing.
    void Discover(vandrel::GDesc desc = netsim::MinimalDescription(), double fps = 100) {
        StartAndDiscover({"SESSIONCAM", 41020}, std::move(desc), fps);
        if (HasFatalFailure() || IsSkipped()) return;
        gcam = engine->engine->FindCamera("~SESSIONCAM");
        ASSERT_TRUE(gcam);
        gcam->SetEventCallback(events.Callback());
        gcam->SetFrameCallback(frames.Callback());
    }
    // The open of the camera object: a session id, the open request, then
    // heartbeats. The camera's answer.
    std::vector<uint8_t> Open() {
        const uint8_t sid = engine->engine->NextSessionId();
        EXPECT_TRUE(gcam->ClaimSession(sid));
        auto open = vandrel::MakeRequest('P', vandrel::netproto::kParaOpen, {}, 90);
        EXPECT_EQ(gcam->PutEnqueue(open, true), S_OK);
        std::vector<uint8_t> answer = open->payload;
        if (answer.empty() || answer[0] != 'B') gcam->StartHeartbeat();
        return answer;
    }
    void OpenSession() {
        Discover();
        if (HasFatalFailure() || IsSkipped()) return;
        const std::vector<uint8_t> answer = Open();
        ASSERT_FALSE(answer.empty() || answer[0] == 'B');
        ASSERT_TRUE(WaitUntil([&] { return camera->SessionSid() == gcam->sid(); }, 500));
    }
    // The stream start of the camera object: engine, supervision, first push.
    void StartStream(uint8_t resolution = 0, uint8_t format = 0, vandrel::RoiRect roi = {}) {
        ASSERT_EQ(gcam->neweng(resolution, format, roi), S_OK);
        gcam->StartStreamSupervision();
        ASSERT_EQ(gcam->PutValue(vandrel::netproto::kParaFirstPush, 1, true), S_OK);
    }
    void TearDown() override {
        if (gcam) {
            gcam->stop();
            gcam->SetFrameCallback(nullptr);
            gcam->SetEventCallback(nullptr);
        }
        if (engine) engine->engine->Stop();
        gcam.reset();
        DiscoveredCameraTest::TearDown();
    }

    std::shared_ptr<vandrel::GCam> gcam;
    EventRecorder events;
    FrameCollector frames;
};

}  // namespace nettest
