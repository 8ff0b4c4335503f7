#pragma once
// Process-wide settings fixed while the library loads (the Windows build reads
// them from HKEY_LOCAL_MACHINE at start-up; elsewhere the defaults stay). Each
// is read by the one piece of code it governs. Written only before any camera
// opens; read without a lock.
#include <cstdint>

namespace vandrel {

// The grab delay's "none".
constexpr uint32_t kNoGrabDelay = 0xFFFFFFFF;

struct LoadSettings {
    // The pipeline's static defect correction.
    bool defectCorrectionAllowed = true;
    // Gamma, colour matrix and white-balance gains sent to a camera's own
    // image processor.
    bool ispGammaAllowed = true;
    bool ispMatrixAllowed = true;
    bool ispWbAllowed = true;
    // The software colour-matrix and white-balance stages of the pipeline.
    bool pipelineMatrixAllowed = true;
    bool pipelineWbAllowed = true;
    // Defaults of FRONTEND_DEQUE_LENGTH, BACKEND_DEQUE_LENGTH and the real-time
    // mode of every new camera.
    int32_t frontendDequeLength = 4;
    int32_t backendDequeLength = 3;
    int32_t realTimeMode = 0;
    // Milliseconds of pause before each bulk transfer is submitted
    // (kNoGrabDelay: none); the Windows USB transport reads it.
    uint32_t grabDelayMs = kNoGrabDelay;
};

extern LoadSettings g_loadSettings;

}  // namespace vandrel
