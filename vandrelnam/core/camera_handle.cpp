/*
 * Sits between the camera's thread, which delivers frames, and the program's calls, which fetch or
 * record them. A new frame replaces the waiting one, goes to the recorder if its size fits, and is
 * then announced through Library. The waiting frame and the recording have a mutex each, and the
 * two are not held together.
 */
#include "core/camera_handle.h"

#include <cstring>

#include "core/library.h"

namespace vandrelnam {

CameraHandle::CameraHandle(const OrvixnamDevice& device, std::unique_ptr<NetworkCamera> camera)
    : device_(device), camera_(std::move(camera)) {}

CameraHandle::~CameraHandle() {
    // The stream ends first, so no frame arrives while the recording is closed and the members go.
    Stop();
    Record(nullptr);
}

bool CameraHandle::Start() {
    // Only Stop clears streaming_, so when a camera ends by itself, Stop must come before a new
    // Start.
    if (streaming_) return true;
    streaming_ = camera_->Start(*this);
    return streaming_;
}

void CameraHandle::Stop() {
    if (!streaming_) return;
    camera_->Stop();  // no frame arrives after it returns
    streaming_ = false;
}

void CameraHandle::OnFrame(const uint8_t* bgr, int width, int height) {
    const size_t bytes = PaddedRow(width) * static_cast<size_t>(height);
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        frame_.resize(bytes);
        std::memcpy(frame_.data(), bgr, bytes);
        width_ = width;
        height_ = height;
        fresh_ = true;
    }
    {
        std::lock_guard<std::mutex> lock(recordMutex_);
        if (recorder_ && width == recordWidth_ && height == recordHeight_) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - recordStart_);
            recorder_->Write(bgr, static_cast<uint32_t>(ms.count()));
        }
    }
    // Raised with both locks free, so a callback can call Pull without blocking on its own thread.
    Library::Instance().Raise(VANDRELNAM_EVENT_IMAGE, 0);
}

void CameraHandle::OnEvent(unsigned event, unsigned param) {
    Library::Instance().Raise(event, param);
}

int CameraHandle::Pull(void* buffer, int* width, int* height) {
    std::lock_guard<std::mutex> lock(frameMutex_);
    if (!fresh_) return -1;
    if (!buffer) return -2;
    // No size is passed, so the buffer must hold the whole padded frame: 1280 × 720 takes 3840 ×
    // 720 = 2764800 bytes.
    std::memcpy(buffer, frame_.data(), frame_.size());
    if (width) *width = width_;
    if (height) *height = height_;
    fresh_ = false;
    return 0;
}

int CameraHandle::Record(const char* path) {
    std::unique_ptr<VideoWriter> previous;
    {
        std::lock_guard<std::mutex> lock(recordMutex_);
        // Taken out before anything else, so the old recording ends even when the new file cannot
        // be made.
        previous = std::move(recorder_);
    }
    if (previous) previous->Close();  // outside the lock: frames keep flowing
    if (!path) return 0;
    int width = 0, height = 0;
    if (!camera_->Size(width, height)) return -1;
    VideoFormat format;
    format.order = PixelOrder::Bgr;  // the camera's frames, as _PullImage gives them
    format.width = width;
    format.height = height;
    std::unique_ptr<VideoWriter> writer = VideoWriter::Open(path, format);
    if (!writer) return -1;
    std::lock_guard<std::mutex> lock(recordMutex_);
    recorder_ = std::move(writer);
    recordWidth_ = width;
    recordHeight_ = height;
    recordStart_ = std::chrono::steady_clock::now();
    return 0;
}

}  // namespace vandrelnam
