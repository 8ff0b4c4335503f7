/* The network-camera library of the desktop program, loaded by name from the
   program's folder like the camera library. Every entry the program calls is
   named by the prefix that DllPrefix returns followed by a suffix ("_Init").

   This form answers the calls the program makes at start and close; it
   finds no network cameras yet. It keeps a journal of the calls it received,
   read by the program's tests through the Dll* test entries below. */
#ifndef VANDRELNAM_H
#define VANDRELNAM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VANDRELNAM_API __attribute__((visibility("default")))

typedef struct OrvixnamEventExtra OrvixnamEventExtra;

/* Called on a thread of this library. Event 1: the list of network cameras
   changed; other events belong to an open network camera. */
typedef void (*PVANDRELNAM_EVENT_CALLBACK)(unsigned event, unsigned param, void* context,
                                           OrvixnamEventExtra* extra);

VANDRELNAM_API const char* DllPrefix(void);

/* Starts the library; the callback receives its events until _Fini. */
VANDRELNAM_API int32_t Vandrelnam_Init(PVANDRELNAM_EVENT_CALLBACK funEvent, void* ctxEvent);
/* Sets the bits of `mask` in the private flags to those of `value`. */
VANDRELNAM_API int32_t Vandrelnam_PriFlag(uint32_t value, uint32_t mask);
/* Stops the library: no event is delivered after it returns. */
VANDRELNAM_API int32_t Vandrelnam_Fini(void);

/* ---- Test entries --------------------------------------------------------
   The journal: one line per call received, "Init", "PriFlag 0 1", "Fini",
   "Event 1 0". DllJournal copies it (NUL-terminated, cut to `size`) and
   returns its full length without the NUL. */
VANDRELNAM_API uint32_t DllJournal(char* buffer, uint32_t size);
VANDRELNAM_API void DllClearJournal(void);
/* Delivers one event to the callback of _Init from a thread of this library
   and waits for the callback to return; 1 when delivered, 0 when there is no
   callback (before _Init or after _Fini). */
VANDRELNAM_API int32_t DllPostEvent(uint32_t event, uint32_t param);
VANDRELNAM_API uint32_t DllPrivateFlags(void);

#ifdef __cplusplus
}
#endif

#endif /* VANDRELNAM_H */
