/* The network-camera library of the desktop program, loaded by name from the
   program's folder like the camera library. Every entry is named by the
   prefix that DllPrefix returns ("Vandrelnam") followed by a suffix
   ("_Init"); the three MJPEG decoder entries by their plain names.

   What it does: lists, opens and streams the network cameras that the camera
   library's network engine finds, reads and sets their parameters by number,
   records them by itself, writes the video files of every camera kind (H.264
   in MP4 for ".mp4", SER otherwise) and decodes MJPEG frames. */
#ifndef VANDRELNAM_H
#define VANDRELNAM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VANDRELNAM_API __attribute__((visibility("default")))

/* ==== Events (first argument of the event callback) ======================= */
#define VANDRELNAM_EVENT_LIST 1    /* the list of network cameras changed; param 0 */
#define VANDRELNAM_EVENT_PARA 3    /* parameter `param` changed on the camera */
#define VANDRELNAM_EVENT_IMAGE 4   /* a frame waits for _PullImage; param 0 */
#define VANDRELNAM_EVENT_ERROR 128 /* the stream failed or the camera is gone */

#define VANDRELNAM_MAX 64            /* most records one _Enum fills */
#define VANDRELNAM_MAX_RESOLUTION 64 /* most resolutions _get_Resolution fills */
#define VANDRELNAM_MAX_PARA 64       /* parameter ids with a range in the record */

/* Bits of the device record's capability word. */
#define VANDRELNAM_CAP_WB_RGB 0x0020u      /* white balance by the automatic switch (id 12) */
#define VANDRELNAM_CAP_WB_GAINS 0x0040u    /* white balance by red, green and blue gains */
#define VANDRELNAM_CAP_WB_RECT 0x0800u     /* a white-balance rectangle (ids 32 to 35) */
#define VANDRELNAM_CAP_AE_AFTER_HZ 0x4000u /* a mains-frequency change wants automatic exposure */

/* One parameter's entry in the device record. */
typedef struct {
    uint32_t absent; /* 0: the parameter exists */
    int32_t min;
    int32_t max;
    int32_t def;
} OrvixnamParaRange;

/* One network camera (1672 bytes). Identifier and name are NUL-terminated
   inside their fields; two records are the same camera when their
   identifiers compare equal. */
typedef struct {
    char id[128];                                /* byte 0 */
    char name[516];                              /* byte 128 */
    uint32_t capabilities;                       /* byte 644, VANDRELNAM_CAP_* */
    OrvixnamParaRange para[VANDRELNAM_MAX_PARA]; /* byte 648, indexed by parameter id */
} OrvixnamDevice;

/* Resolutions of a camera: count, then widths and heights. */
typedef struct {
    uint32_t count;
    int32_t width[VANDRELNAM_MAX_RESOLUTION];
    int32_t height[VANDRELNAM_MAX_RESOLUTION];
} OrvixnamResolution;

/* Passed as null: no event carries more than its code and parameter. */
typedef struct OrvixnamEventExtra OrvixnamEventExtra;

/* Called on a thread of this library, never while _Fini has returned. */
typedef void (*PVANDRELNAM_EVENT_CALLBACK)(unsigned event, unsigned param, void* context,
                                           OrvixnamEventExtra* extra);

typedef struct OrvixnamCamera* HOrvixnam;
typedef struct OrvixnamVideo* HOrvixnamVideo;
typedef struct OrvixnamDecoder* HOrvixnamDecoder;

VANDRELNAM_API const char* DllPrefix(void);

/* ---- Library ------------------------------------------------------------- */
/* Starts the library: the list watcher runs and the callback receives every
   event until _Fini. A second _Init replaces the callback. */
VANDRELNAM_API int32_t Vandrelnam_Init(PVANDRELNAM_EVENT_CALLBACK funEvent, void* ctxEvent);
/* Sets the bits of `mask` in the private flags to those of `value`. Bit 1:
   the program lists network cameras (the list watcher reports changes);
   bit 2: the program does not. Returns the flags. */
VANDRELNAM_API int32_t Vandrelnam_PriFlag(uint32_t value, uint32_t mask);
/* Stops the watcher; no event is delivered after it returns. Open cameras
   stay open until _Close. */
VANDRELNAM_API int32_t Vandrelnam_Fini(void);

/* ---- Cameras -------------------------------------------------------------- */
/* Fills at most `count` records (never more than VANDRELNAM_MAX); returns how
   many it filled. */
VANDRELNAM_API int32_t Vandrelnam_Enum(OrvixnamDevice* devices, int32_t count);
/* Null when the camera cannot be opened. */
VANDRELNAM_API HOrvixnam Vandrelnam_Open(const OrvixnamDevice* device);
VANDRELNAM_API void Vandrelnam_Close(HOrvixnam h);
VANDRELNAM_API int32_t Vandrelnam_get_Size(HOrvixnam h, int32_t* width, int32_t* height);
/* 0: streaming; event 4 follows each frame. `ctx` is kept for the caller. */
VANDRELNAM_API int32_t Vandrelnam_StartPullModeWithCallback(HOrvixnam h, void* ctx);
VANDRELNAM_API int32_t Vandrelnam_Stop(HOrvixnam h);
/* Copies the newest frame as 24-bit BGR, rows padded to 4 bytes; bits must be
   24. 0: copied; negative: no frame waits, or a bad argument. */
VANDRELNAM_API int32_t Vandrelnam_PullImage(HOrvixnam h, void* buffer, int32_t bits, int32_t* width,
                                            int32_t* height);
/* Parameters by id (1-14, 17-22, 32-37, 39, 128-130). 0: done; negative: the
   camera has no such parameter or refused the value. */
VANDRELNAM_API int32_t Vandrelnam_get_Para(HOrvixnam h, int32_t id, int32_t* value);
VANDRELNAM_API int32_t Vandrelnam_put_Para(HOrvixnam h, int32_t id, int32_t value);
/* The record the camera was opened with. */
VANDRELNAM_API int32_t Vandrelnam_get_Device(HOrvixnam h, OrvixnamDevice* device);
/* Fills at most VANDRELNAM_MAX_RESOLUTION resolutions; returns the count. */
VANDRELNAM_API int32_t Vandrelnam_get_Resolution(const OrvixnamDevice* device,
                                                 OrvixnamResolution* resolution);
/* Starts recording the camera's frames into `utf8Path` (the writer below);
   null stops. 0: done. */
VANDRELNAM_API int32_t Vandrelnam_Record(HOrvixnam h, const char* utf8Path);

/* ---- Video writer ----------------------------------------------------------
   `_OpenVideo(width, height, fps, bitrate, quality, utf8Path, flags)`: ".mp4"
   (any case) is H.264 in MP4, anything else SER. The file exists when it
   returns; null when it cannot be made. fps <= 0 is taken as 25. bitrate is
   the H.264 bit rate in bits per second (0: 10000000); quality is 1 to 100
   (100: the best the bit rate allows, mapped to the encoder's quality scale;
   0 taken as 100); flags 0 (others reserved). SER ignores the three.
   `_WriteVideo(writer, frame, ms)`: frame is 24-bit RGB (red first, the
   program's own frames of every camera kind) of the opened size,
   rows padded to 4 bytes; ms counts from any start, the file's stamps count
   from the first frame. It copies and returns; a full queue drops the frame
   (counted). `_CloseVideo` writes what is queued, completes the file and
   frees the writer. */
VANDRELNAM_API HOrvixnamVideo Vandrelnam_OpenVideo(int32_t width, int32_t height, int32_t fps,
                                                   int32_t bitrate, int32_t quality,
                                                   const char* utf8Path, int32_t flags);
VANDRELNAM_API int32_t Vandrelnam_WriteVideo(HOrvixnamVideo writer, const void* frame, uint32_t ms);
VANDRELNAM_API int32_t Vandrelnam_CloseVideo(HOrvixnamVideo writer);
/* Frames written and dropped so far (either pointer may be null). */
VANDRELNAM_API int32_t Vandrelnam_VideoStats(HOrvixnamVideo writer, uint32_t* written,
                                             uint32_t* dropped);

/* ---- MJPEG decoder ---------------------------------------------------------
   Decodes one JPEG frame into 24-bit BGR rows of `pitch` bytes (0: rows
   padded to 4); the size is written first. 0: decoded; negative: the data is
   no JPEG, or the buffer is too small (`size` bytes). A null buffer only
   reports the size. */
VANDRELNAM_API HOrvixnamDecoder MJPGDecoderOpen(void);
VANDRELNAM_API int32_t MJPGDecoderDecode(HOrvixnamDecoder decoder, const void* jpeg,
                                         uint32_t jpegSize, void* buffer, size_t size,
                                         int32_t pitch, int32_t* width, int32_t* height);
VANDRELNAM_API void MJPGDecoderClose(HOrvixnamDecoder decoder);

#ifdef __cplusplus
}
#endif

#endif /* VANDRELNAM_H */
