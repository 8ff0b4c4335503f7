#pragma once
// Where the library's network cameras come from: the camera library's
// network engine in the shipped library, a script in the test build. The
// library asks a source for its list, opens cameras through it and lets a
// camera report frames and changes to the handle that opened it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vandrelnam.h"

namespace vandrelnam {

// What an open camera tells its handle, on the camera's own thread.
class CameraSink {
  public:
    virtual ~CameraSink() = default;
    // One frame: 24-bit BGR, rows padded to 4 bytes.
    virtual void OnFrame(const uint8_t* bgr, int width, int height) = 0;
    // An event for the program (3 with the parameter id, 128).
    virtual void OnEvent(unsigned event, unsigned param) = 0;
};

class NetworkCamera {
  public:
    virtual ~NetworkCamera() = default;
    virtual bool Size(int& width, int& height) = 0;
    // Streams until Stop or the camera's end; the sink outlives the stream.
    virtual bool Start(CameraSink& sink) = 0;
    virtual void Stop() = 0;
    // 0 done, negative: no such parameter here, or refused.
    virtual int GetPara(int id, int& value) = 0;
    virtual int PutPara(int id, int value) = 0;
};

using Resolutions = std::vector<std::pair<int, int>>;

class CameraSource {
  public:
    virtual ~CameraSource() = default;
    virtual std::vector<OrvixnamDevice> List() = 0;
    virtual std::unique_ptr<NetworkCamera> Open(const OrvixnamDevice& device) = 0;
    virtual Resolutions ResolutionsOf(const OrvixnamDevice& device) = 0;
    // How often the library compares the list to report changes (0: the
    // source reports them itself through Library::ListChanged).
    virtual int WatchIntervalMs() const = 0;
    // A line for the test build's call journal; the shipped source keeps none.
    virtual void Note(const std::string& /*line*/) {}
};

// The one source of this build of the library.
std::unique_ptr<CameraSource> MakeCameraSource();

// Record helpers: fields NUL-terminated inside their size.
void SetText(char* field, size_t size, const char* text);
void SetPara(OrvixnamDevice& device, int id, int min, int max, int def);
bool HasPara(const OrvixnamDevice& device, int id);

}  // namespace vandrelnam
