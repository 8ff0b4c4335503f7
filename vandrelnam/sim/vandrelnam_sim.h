/* The test build of the network-camera library: the same file name and
   entries as the shipped one, with scripted network cameras in place of the
   camera library's network engine, and these test entries beside them.

   The script: three cameras, "~SIMNET-A" (capabilities 0x40 | 0x800, white
   balance by gains), "~SIMNET-B" (0x20 | 0x4000, white balance by the
   automatic switch; id 36 absent, so it flips vertically by 129) and
   "~SIMNET-C" (0, white balance by temperature and tint; id 12 absent).
   Each has the resolutions 640 x 480 and 320 x 240 (id 39) and streams
   generated frames at 25 per second from a thread of its own. */
#ifndef VANDRELNAM_SIM_H
#define VANDRELNAM_SIM_H

#include "vandrelnam.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Pixel (x, y) of frame n (BGR): blue (x + n) & 255, green y & 255, red (x ^ y) & 255. */
VANDRELNAM_API void VnSim_Pattern(uint32_t n, int32_t x, int32_t y, uint8_t bgr[3]);
/* Back to the script: every camera listed, none failing, values at their defaults. */
VANDRELNAM_API void VnSim_Reset(void);
/* The camera leaves the list (event 1 is raised); its open handle gets 128. */
VANDRELNAM_API int32_t VnSim_RemoveDevice(const char* id);
/* Opens of this camera fail while `fail` is non-zero. */
VANDRELNAM_API void VnSim_FailOpen(const char* id, int32_t fail);
/* A change on the camera's side: the value is stored and event 3 (id) raised
   while the camera is open. */
VANDRELNAM_API int32_t VnSim_ChangePara(const char* id, int32_t para, int32_t value);
/* Raises any event to the program from a thread of the library. */
VANDRELNAM_API int32_t VnSim_RaiseEvent(uint32_t event, uint32_t param);
/* The value last put or changed (0 when none). */
VANDRELNAM_API int32_t VnSim_Para(const char* id, int32_t para);

/* The call journal: one line per call ("Init", "PriFlag 0 1", "Fini",
   "Event 1 0", "Open ~SIMNET-A", "Put 1 5000", "Close"). DllJournal copies
   it (NUL-terminated, cut to `size`) and returns its full length. */
VANDRELNAM_API uint32_t DllJournal(char* buffer, uint32_t size);
VANDRELNAM_API void DllClearJournal(void);
/* As VnSim_RaiseEvent; 1 when delivered, 0 without a callback. */
VANDRELNAM_API int32_t DllPostEvent(uint32_t event, uint32_t param);
VANDRELNAM_API uint32_t DllPrivateFlags(void);

#ifdef __cplusplus
}
#endif

#endif /* VANDRELNAM_SIM_H */
