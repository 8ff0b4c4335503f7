/* The public C interface of the Vandrel camera library. */
#ifndef VANDRELCAM_H
#define VANDRELCAM_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define VANDRELCAM_EXPORT __declspec(dllexport)
#define VANDRELCAM_IMPORT __declspec(dllimport)
#else
#define VANDRELCAM_EXPORT __attribute__((visibility("default")))
#define VANDRELCAM_IMPORT
#endif

#if defined(VANDRELCAM_BUILDING)
#define VANDRELCAM_API VANDRELCAM_EXPORT
#else
#define VANDRELCAM_API VANDRELCAM_IMPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. Failures have bit 31 set; 0 and 1 are both success. The names
   follow the usual COM ones, so a Windows host's own definitions win. */
#if !defined(_WIN32)
typedef int32_t HRESULT;
#endif
#ifndef S_OK
#define S_OK ((HRESULT)0x00000000)
#endif
#ifndef S_FALSE
#define S_FALSE ((HRESULT)0x00000001)
#endif
#ifndef E_NOTIMPL
#define E_NOTIMPL ((HRESULT)0x80004001)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002)
#endif
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005)
#endif
#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#endif
#ifndef E_PENDING
#define E_PENDING ((HRESULT)0x8000000A)
#endif
#ifndef E_ACCESSDENIED
#define E_ACCESSDENIED ((HRESULT)0x80070005)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#endif
#ifndef RPC_E_WRONG_THREAD
#define RPC_E_WRONG_THREAD ((HRESULT)0x8001010E)
#endif
#ifndef RPC_E_TIMEOUT
#define RPC_E_TIMEOUT ((HRESULT)0x8001011F)
#endif
#define VANDRELCAM_E_BUSY ((HRESULT)0x800700AA)      /* ERROR_BUSY in HRESULT form */
#define VANDRELCAM_E_MORE_DATA ((HRESULT)0x800700EA) /* ERROR_MORE_DATA */
#define VANDRELCAM_E_CRC ((HRESULT)0x80070017)       /* ERROR_CRC */
#define VANDRELCAM_E_GEN_FAILURE ((HRESULT)0x8007001F) /* ERROR_GEN_FAILURE */

#define VANDRELCAM_VERSION "3.12.20261221"

#define VANDRELCAM_MAX 128 /* most cameras one enumeration reports */

/* ---- Records ------------------------------------------------------------- */

/* An open camera: opaque, returned by Vandrelcam_Open, freed by Vandrelcam_Close. */
typedef struct VandrelcamCamera* HVandrelcam;

typedef struct {
    uint32_t width;
    uint32_t height;
} OrvixcamResolution;

/* Public model record of the model table (read-only, valid while loaded). */
typedef struct {
    const char* name;          /* display name */
    uint64_t flag;             /* model flags MF_* */
    uint32_t maxspeed;         /* highest frame-rate level */
    uint32_t preview;          /* preview resolution count, 0..16 */
    uint32_t still;            /* still resolution count */
    uint32_t maxfanspeed;      /* highest fan speed */
    uint32_t ioctrol;          /* configurable I/O lines */
    float xpixsz;              /* pixel width, micrometres */
    float ypixsz;              /* pixel height, micrometres */
    OrvixcamResolution res[16];
} OrvixcamModelInfo;

/* One enumerated camera (136 bytes). */
typedef struct {
    char displayname[64];
    char id[64];
    const OrvixcamModelInfo* model;
} OrvixcamDeviceV2;

/* Host callback for events (code, context). */
typedef void (*PVANDRELCAM_EVENT_CALLBACK)(unsigned nEvent, void* ctxEvent);

/* ---- Library-level entry points ------------------------------------------ */

VANDRELCAM_API const char* Vandrelcam_Version(void);
VANDRELCAM_API const char* DllVersion(void);
VANDRELCAM_API const char* DllPrefix(void);
VANDRELCAM_API const char* DllCompany(void);
VANDRELCAM_API const char* DllMmgrName(void);
VANDRELCAM_API const char* DllCamName(void);
VANDRELCAM_API void DllAppName(const char* name);

VANDRELCAM_API HRESULT Vandrelcam_log_Level(uint32_t level);
VANDRELCAM_API HRESULT Vandrelcam_log_File(const char* path);
VANDRELCAM_API uint32_t DllgetPrivateFlag(void);
VANDRELCAM_API HRESULT DllputPrivateFlag(uint32_t value, uint32_t mask);

/* ---- Enumeration, open and the pull road (sample-program subset; the rest
   of the camera-handle entry points follow) ---------------------------------- */

VANDRELCAM_API unsigned Vandrelcam_EnumV2(OrvixcamDeviceV2 arr[VANDRELCAM_MAX]);
VANDRELCAM_API HVandrelcam Vandrelcam_Open(const char* id);
VANDRELCAM_API void Vandrelcam_Close(HVandrelcam h);
VANDRELCAM_API HRESULT Vandrelcam_StartPullModeWithCallback(HVandrelcam h, PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                            void* ctxEvent);
VANDRELCAM_API HRESULT Vandrelcam_PullImage(HVandrelcam h, void* pImageData, int bits, unsigned* pnWidth,
                                            unsigned* pnHeight);
VANDRELCAM_API HRESULT Vandrelcam_Stop(HVandrelcam h);

/* Event codes. */
#define VANDRELCAM_EVENT_EXPOSURE 0x0001
#define VANDRELCAM_EVENT_IMAGE 0x0004
#define VANDRELCAM_EVENT_STILLIMAGE 0x0005
#define VANDRELCAM_EVENT_ERROR 0x0080
#define VANDRELCAM_EVENT_DISCONNECTED 0x0081
#define VANDRELCAM_EVENT_NOFRAMETIMEOUT 0x0082
#define VANDRELCAM_EVENT_NOPACKETTIMEOUT 0x0085

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus)
static_assert(sizeof(OrvixcamDeviceV2) == 136, "OrvixcamDeviceV2 is 136 bytes");
static_assert(sizeof(OrvixcamModelInfo) == 176, "OrvixcamModelInfo layout");
static_assert(offsetof(OrvixcamModelInfo, res) == 44, "OrvixcamModelInfo layout");
#else
_Static_assert(sizeof(OrvixcamDeviceV2) == 136, "OrvixcamDeviceV2 is 136 bytes");
#endif

#endif /* VANDRELCAM_H */
