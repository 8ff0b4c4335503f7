#pragma once
// An open network camera as the program holds it: the source's camera, the
// newest frame waiting for _PullImage, and the camera's own recording, fed
// from every frame whether the program pulls it or not.
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "core/camera_source.h"
#include "video/video_writer.h"

struct OrvixnamCamera;

namespace vandrelnam {

class CameraHandle : public CameraSink {
  public:
    CameraHandle(const OrvixnamDevice& device, std::unique_ptr<NetworkCamera> camera);
    ~CameraHandle() override;

    const OrvixnamDevice& device() const { return device_; }
    NetworkCamera& camera() { return *camera_; }

    bool Start();
    void Stop();
    // 0 copied; -1 no frame waits; -2 bad argument.
    int Pull(void* buffer, int* width, int* height);
    // A null path stops the recording. 0 done; -1 the file cannot be made.
    int Record(const char* path);

    void OnFrame(const uint8_t* bgr, int width, int height) override;
    void OnEvent(unsigned event, unsigned param) override;

  private:
    OrvixnamDevice device_;
    std::unique_ptr<NetworkCamera> camera_;
    bool streaming_ = false;

    std::mutex frameMutex_;
    std::vector<uint8_t> frame_;
    int width_ = 0, height_ = 0;
    bool fresh_ = false;

    std::mutex recordMutex_;
    std::unique_ptr<VideoWriter> recorder_;
    int recordWidth_ = 0, recordHeight_ = 0;  // frames of another size are not recorded
    std::chrono::steady_clock::time_point recordStart_;
};

}  // namespace vandrelnam
