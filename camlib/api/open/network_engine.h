#pragma once
// What the enumeration, the open road and the by-identifier exports ask of
// the network camera engine. The engine exists only while it runs; the
// running engine registers itself here and withdraws before it stops.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/device_record.h"
#include "vandrelcam.h"

namespace vandrel {

class BaseImpl;
class Implcfg;
class GCam;
class GNet;

// One camera the engine discovered.
class NetCamera {
  public:
    virtual ~NetCamera() = default;
    virtual std::string Address() const = 0;
    virtual std::string ProductionDate() const = 0;
    virtual std::string Oem() const = 0;
    virtual std::string ModelText() const = 0;
    // The display name of its model; the pointer stays valid while the camera
    // object is referenced.
    virtual const char* ModelName() const = 0;
    // The engine's model record of the camera (flags, resolutions).
    virtual const OrvixcamModelInfo* Model() const = 0;
    // The name stored in the camera (at most 63 characters).
    virtual std::string StoredName() const = 0;
    // Bytes of the trailer the camera sends behind each frame's pixels.
    virtual uint32_t TrailerBytes() const { return 0; }
};

class NetworkEngine {
  public:
    virtual ~NetworkEngine() = default;

    // Appends the device record of every discovered camera, in map order.
    virtual void AppendGigeCameras(DeviceList& list) = 0;
    // "~key" or "#address" (the last camera with that address); null when unknown.
    virtual std::shared_ptr<NetCamera> LookupCamera(const char* id) = 0;
    // 0 and the camera's address text, or 0x80070057 when the id is unknown.
    virtual HRESULT GetGigeCameraAddress(const char* id, std::string& address) = 0;
    // Kind 1: the 49-byte address record; kind 0: the 6-byte hardware
    // address; other kinds are asked of the camera. The byte count, or an
    // HRESULT.
    virtual HRESULT ReadGigeId(NetCamera& camera, int32_t kind, void* buffer, uint32_t length,
                               uint32_t timeoutMs) = 0;
    // Kinds 0 and 1 are broadcast through the camera's adapter; `wait` not
    // 0 waits for the camera's answer.
    virtual HRESULT WriteGigeId(NetCamera& camera, uint32_t kind, const void* data, uint32_t length,
                                uint32_t wait, uint32_t timeoutMs) = 0;
    // Builds the network camera object with its pipeline object and device
    // part, seeded from the camera's self-description; null when it fails.
    virtual std::unique_ptr<BaseImpl> BuildCamera(std::shared_ptr<NetCamera> camera,
                                                  std::unique_ptr<Implcfg> cfg,
                                                  uint32_t frameBufferSize) = 0;
};

// The running engine, or null.
NetworkEngine* RunningNetworkEngine();
// The engine registers itself when it runs and passes null before it stops.
void SetRunningNetworkEngine(NetworkEngine* engine);

// The enable entry: the first call starts the process's engine and
// registers it here (0); later calls answer 1 and change nothing. Windows
// binds its socket layer by name first (network_engine_windows.cpp).
HRESULT EnableNetworkEngine(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context);
// The Windows unload's stop of the engine at FreeLibrary (Windows tree): its
// threads are told to end and waited for, at most `waitMs` each, never
// joined under the loader lock. Nothing when it never started.
void StopNetworkEngineWithin(uint32_t waitMs);
// The socket engine's seam, served by an engine: the process's
// own, or one a test runs.
std::unique_ptr<NetworkEngine> MakeNetworkEngineSeam(GNet& engine);
// The engine's camera behind a camera that such a seam handed out; null for
// any other camera.
std::shared_ptr<GCam> EngineCameraOf(const NetCamera& camera);

// Bytes of one raw frame buffer of a network camera whose first resolution is
// width × height: one 8-bit frame and a spare row, three bytes a sample for
// the packed layouts, two for the deeper ones.
uint32_t NetworkFrameBufferSize(uint64_t modelFlags, uint32_t width, uint32_t height);
// The front buffer of a network camera: at least that size, and room for
// every frame of every resolution in every pixel format its flags name, the
// trailer included (0 when a frame exceeds 4 GiB).
uint32_t NetworkFrameBufferSize(const OrvixcamModelInfo& model, uint32_t trailerBytes);

}  // namespace vandrel
