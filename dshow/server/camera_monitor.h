#pragma once
// DshowMon: the per-camera filters kept in step with the connected cameras.
// The caller keeps a state buffer of 2,049 characters between calls; the
// state names the first 16 cameras ("name|id|" each, in enumeration order),
// so an unchanged list costs one enumeration and no registry work. A changed
// one unregisters every filter of the server and registers one per camera,
// the first camera always on entry 1. A null state registers the generic
// filter alone.
#include "dshow/base/filter_mapper.h"
#include "dshow/server/camera_source.h"
#include "win/registry.h"

namespace vandrel::dshow {

// Characters of the state buffer with its terminator: 16 x (63 + 1 + 63 + 1) + 1.
constexpr size_t kMonitorStateChars = 2049;
constexpr size_t kPublishedCameras = 16;

// The state of the first 16 cameras.
win::WideString MonitorState(const std::vector<CameraEntry>& cameras);

// `state` null or a buffer of kMonitorStateChars characters, which is read
// and written only within them.
void RunCameraMonitor(win::WCHAR* state, bool mirror32, CameraSource& cameras,
                      FilterMapperFactory& mappers, win::Registry& registry);

}  // namespace vandrel::dshow
