#pragma once
// The one engine of the process: started by the first enable call, stopped
// when the library unloads, never restarted within one load.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/adapter.h"
#include "net/gcam.h"
#include "net/gnet.h"
#include "vandrelcam.h"

namespace vandrel {

// Counts the started engines: the call that starts it (gige_init) answers 0,
// every later one answers 1 and changes nothing. A start that fails is not
// counted and answers its failure, so a later call tries again.
HRESULT GigeEnable(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context);
// The engine made, published and running; 0x80004005 (nothing kept) when it
// cannot run.
HRESULT gige_init(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context);
// Stops and joins the engine's threads; nothing when it never started. The
// engine object and its cameras stay.
void gige_fini();
// The unload's stop where no thread may be joined (the Windows loader lock):
// each of the engine's threads is told to end and waited for, at most
// `waitMs`, then let go. True when all ended (or it never started).
bool GigeStopWithin(uint32_t waitMs);

// The engine, or null when it never started.
GNet* GlobalEngine();

// Where the engine takes its adapter scans from; the system's interfaces
// unless a test installs a source of its own before the first enable call.
using AdapterSourceFactory = std::function<std::unique_ptr<AdapterSource>()>;
void SetAdapterSourceFactory(AdapterSourceFactory factory);

// Lookups on the engine: empty, or nothing appended, when it never started.
std::shared_ptr<GCam> LookupCamera(const char* id);
void AppendGigeCameras(DeviceList& list);
// 0 and the camera's address text; 0x80070057 for an unknown id;
// 0x8000FFFF when the engine never started.
HRESULT GigeCameraAddress(const char* id, std::string& address);

}  // namespace vandrel
