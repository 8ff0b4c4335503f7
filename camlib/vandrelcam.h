/* The public C interface of the Vandrel camera library.

   Naming: exports are `Vandrelcam_` plus a verb or a put_/get_ property, the
   private ones `Dll` plus a verb. Constants carry the prefix VANDRELCAM_ and
   keep the library's own name as their tail (VANDRELCAM_OPTION_NOFRAME_TIMEOUT,
   VANDRELCAM_EVENT_IMAGE); the model flags keep their own MF_ names. Callback
   types are PVANDRELCAM_<WHAT>_CALLBACK. Records are named Orvixcam<Record>.

   Argument types are those of the camera operations behind the exports. Where
   an export narrows an argument itself (put_Speed to 16 bits, for instance) it
   takes the full 32-bit form here and narrows in its body, so a host that
   binds the library by name with a wider type gets the same result. */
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

/* The text of camera identifiers and of the enumeration records: wide
   characters in the Windows builds (identifiers there are device paths as the
   system gives them), UTF-8 elsewhere. */
#if defined(_WIN32)
#define VANDRELCAM_IDCHAR wchar_t
#else
#define VANDRELCAM_IDCHAR char
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Result codes ========================================================
   Failures have bit 31 set; 0 and 1 are both success. The names follow the
   usual COM ones, so a Windows host's own definitions win. */
#if !defined(_WIN32)
typedef int32_t HRESULT;
#elif !defined(_HRESULT_DEFINED)
/* Windows' own type (a 32-bit long); the SDK's guard keeps one definition. */
#define _HRESULT_DEFINED
typedef long HRESULT;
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
#define VANDRELCAM_E_BUSY ((HRESULT)0x800700AA)        /* ERROR_BUSY in HRESULT form */
#define VANDRELCAM_E_MORE_DATA ((HRESULT)0x800700EA)   /* ERROR_MORE_DATA */
#define VANDRELCAM_E_CRC ((HRESULT)0x80070017)         /* ERROR_CRC */
#define VANDRELCAM_E_GEN_FAILURE ((HRESULT)0x8007001F) /* ERROR_GEN_FAILURE */

#define VANDRELCAM_VERSION "3.12.20261221"

#define VANDRELCAM_MAX 128     /* most cameras one enumeration reports */
#define VANDRELCAM_NAME_LEN 64 /* display names, identifiers and stored names, NUL included */

/* ==== Event codes (event callback, code and context) ====================== */
#define VANDRELCAM_EVENT_EXPOSURE 0x0001          /* exposure time or gain changed */
#define VANDRELCAM_EVENT_TEMPTINT 0x0002          /* white balance found as temperature/tint */
#define VANDRELCAM_EVENT_CHROME 0x0003            /* colour or monochrome output changed */
#define VANDRELCAM_EVENT_IMAGE 0x0004             /* a video frame waits to be pulled */
#define VANDRELCAM_EVENT_STILLIMAGE 0x0005        /* a still frame waits to be pulled */
#define VANDRELCAM_EVENT_WBGAIN 0x0006            /* white-balance gains found */
#define VANDRELCAM_EVENT_BLACK 0x0008             /* black balance found */
#define VANDRELCAM_EVENT_FFC 0x0009               /* flat-field capture progress or end */
#define VANDRELCAM_EVENT_DFC 0x000A               /* dark-field capture progress or end */
#define VANDRELCAM_EVENT_ROI 0x000B               /* region of interest rewritten on the camera */
#define VANDRELCAM_EVENT_LEVELRANGE 0x000C        /* level range changed */
#define VANDRELCAM_EVENT_AUTOEXPO_CONV 0x000D     /* automatic exposure within its threshold */
#define VANDRELCAM_EVENT_AUTOEXPO_CONVFAIL 0x000E /* one-shot automatic exposure gave up */
#define VANDRELCAM_EVENT_FPNC 0x000F              /* fixed-pattern capture progress or end */
#define VANDRELCAM_EVENT_ERROR 0x0080             /* stream error */
#define VANDRELCAM_EVENT_DISCONNECTED 0x0081      /* the camera is gone */
#define VANDRELCAM_EVENT_NOFRAMETIMEOUT 0x0082    /* no frame within NOFRAME_TIMEOUT */
#define VANDRELCAM_EVENT_FOCUSPOS 0x0084          /* focus position changed */
#define VANDRELCAM_EVENT_NOPACKETTIMEOUT 0x0085   /* no packet within NOPACKET_TIMEOUT */
#define VANDRELCAM_EVENT_EXPO_START 0x4000        /* hardware event: exposure started */
#define VANDRELCAM_EVENT_EXPO_STOP 0x4001         /* hardware event: exposure stopped */
#define VANDRELCAM_EVENT_TRIGGER_ALLOW 0x4002     /* hardware event: trigger allowed */
#define VANDRELCAM_EVENT_DEVICE_STATUS 0x4003     /* hardware event 0xEE: device status */
#define VANDRELCAM_EVENT_TRIGGER_IN 0x4004        /* hardware event: trigger input */
#define VANDRELCAM_EVENT_FACTORY 0x8001           /* factory settings restored */

/* ==== Options by number (put_Option, get_Option) ==========================
   Ids below 0x01000000 name one option; the four family ids take an index n
   in their low 24 bits (VANDRELCAM_OPTION_MOTOR_POS | n). */
#define VANDRELCAM_OPTION_NOFRAME_TIMEOUT 0x01
#define VANDRELCAM_OPTION_THREAD_PRIORITY 0x02
#define VANDRELCAM_OPTION_RAW 0x04
#define VANDRELCAM_OPTION_HISTOGRAM 0x05
#define VANDRELCAM_OPTION_BITDEPTH 0x06
#define VANDRELCAM_OPTION_FAN 0x07
#define VANDRELCAM_OPTION_TEC 0x08
#define VANDRELCAM_OPTION_LINEAR 0x09
#define VANDRELCAM_OPTION_CURVE 0x0A
#define VANDRELCAM_OPTION_TRIGGER 0x0B
#define VANDRELCAM_OPTION_RGB 0x0C
#define VANDRELCAM_OPTION_COLORMATIX 0x0D
#define VANDRELCAM_OPTION_WBGAIN 0x0E
#define VANDRELCAM_OPTION_TECTARGET 0x0F
#define VANDRELCAM_OPTION_AUTOEXP_POLICY 0x10
#define VANDRELCAM_OPTION_FRAMERATE 0x11
#define VANDRELCAM_OPTION_DEMOSAIC 0x12
#define VANDRELCAM_OPTION_DEMOSAIC_VIDEO 0x13
#define VANDRELCAM_OPTION_DEMOSAIC_STILL 0x14
#define VANDRELCAM_OPTION_BLACKLEVEL 0x15
#define VANDRELCAM_OPTION_MULTITHREAD 0x16
#define VANDRELCAM_OPTION_BINNING 0x17
#define VANDRELCAM_OPTION_ROTATE 0x18
#define VANDRELCAM_OPTION_CG 0x19
#define VANDRELCAM_OPTION_PIXEL_FORMAT 0x1A
#define VANDRELCAM_OPTION_FFC 0x1B
#define VANDRELCAM_OPTION_DDR_DEPTH 0x1C
#define VANDRELCAM_OPTION_DFC 0x1D
#define VANDRELCAM_OPTION_SHARPENING 0x1E
#define VANDRELCAM_OPTION_FACTORY 0x1F
#define VANDRELCAM_OPTION_TEC_VOLTAGE 0x20
#define VANDRELCAM_OPTION_TEC_VOLTAGE_MAX 0x21
#define VANDRELCAM_OPTION_DEVICE_RESET 0x22
#define VANDRELCAM_OPTION_UPSIDE_DOWN 0x23
#define VANDRELCAM_OPTION_FOCUSPOS 0x24
#define VANDRELCAM_OPTION_AFMODE 0x25
#define VANDRELCAM_OPTION_AFSTATUS 0x27
#define VANDRELCAM_OPTION_TESTPATTERN 0x28
#define VANDRELCAM_OPTION_AUTOEXP_THRESHOLD 0x29
#define VANDRELCAM_OPTION_BYTEORDER 0x2A
#define VANDRELCAM_OPTION_NOPACKET_TIMEOUT 0x2B
#define VANDRELCAM_OPTION_PRECISE_FRAMERATE_MAX 0x2C
#define VANDRELCAM_OPTION_PRECISE_FRAMERATE 0x2D
#define VANDRELCAM_OPTION_BANDWIDTH 0x2E
#define VANDRELCAM_OPTION_RELOAD 0x2F
#define VANDRELCAM_OPTION_CALLBACK_THREAD 0x30
#define VANDRELCAM_OPTION_FRONTEND_DEQUE_LENGTH 0x31
#define VANDRELCAM_OPTION_PRECISE_FRAMERATE_MIN 0x32
#define VANDRELCAM_OPTION_SEQUENCER_ONOFF 0x33
#define VANDRELCAM_OPTION_SEQUENCER_NUMBER 0x34
#define VANDRELCAM_OPTION_DENOISE 0x35
#define VANDRELCAM_OPTION_HEAT_MAX 0x36
#define VANDRELCAM_OPTION_HEAT 0x37
#define VANDRELCAM_OPTION_LOW_NOISE 0x38
#define VANDRELCAM_OPTION_NET_PARAM_0022 0x39
#define VANDRELCAM_OPTION_GLOBAL_RESET 0x3A
#define VANDRELCAM_OPTION_DEVICE_OPEN_RESULT 0x3B
#define VANDRELCAM_OPTION_FLUSH 0x3D
#define VANDRELCAM_OPTION_FRAME_BACKLOG 0x3E
#define VANDRELCAM_OPTION_DUMP_CFG 0x3F
#define VANDRELCAM_OPTION_DEFECT_PIXEL 0x40
#define VANDRELCAM_OPTION_BACKEND_DEQUE_LENGTH 0x41
#define VANDRELCAM_OPTION_LIGHTSOURCE_MAX 0x42
#define VANDRELCAM_OPTION_LIGHTSOURCE 0x43
#define VANDRELCAM_OPTION_HEARTBEAT 0x44
#define VANDRELCAM_OPTION_FRONTEND_QUEUED 0x45
#define VANDRELCAM_OPTION_BACKEND_QUEUED 0x46
#define VANDRELCAM_OPTION_PACKET_COUNT 0x47
#define VANDRELCAM_OPTION_SLOT 0x48     /* accessory models only */
#define VANDRELCAM_OPTION_POSITION 0x49 /* accessory models only */
#define VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT 0x4A
#define VANDRELCAM_OPTION_ANTI_SHUTTER_EFFECT 0x4B
#define VANDRELCAM_OPTION_NET_PARAM_1024 0x4C
#define VANDRELCAM_OPTION_NET_PARAM_1025 0x4D
#define VANDRELCAM_OPTION_EXPOSURE_PRE_DELAY 0x4E
#define VANDRELCAM_OPTION_EXPOSURE_POST_DELAY 0x4F
#define VANDRELCAM_OPTION_AUTOEXP_STABLE 0x50
#define VANDRELCAM_OPTION_AUTOEXPO_TRIGGER 0x51
#define VANDRELCAM_OPTION_LINE_PRE_DELAY 0x52
#define VANDRELCAM_OPTION_LINE_POST_DELAY 0x53
#define VANDRELCAM_OPTION_TEC_VOLTAGE_RANGE 0x54
#define VANDRELCAM_OPTION_HIGH_FULLWELL 0x55
#define VANDRELCAM_OPTION_DYNAMIC_DEFECT 0x56
#define VANDRELCAM_OPTION_HDR_KB 0x57
#define VANDRELCAM_OPTION_HDR_THRESHOLD 0x58
#define VANDRELCAM_OPTION_GIGETIMEOUT 0x5A
#define VANDRELCAM_OPTION_DEVICE_VALUE 0x5B
#define VANDRELCAM_OPTION_OVERCLOCK_MAX 0x5C
#define VANDRELCAM_OPTION_OVERCLOCK 0x5D
#define VANDRELCAM_OPTION_RESET_SENSOR 0x5E
#define VANDRELCAM_OPTION_ISP 0x5F
#define VANDRELCAM_OPTION_AUTOEXP_EXPOTIME_DAMP 0x60
#define VANDRELCAM_OPTION_AUTOEXP_GAIN_DAMP 0x61
#define VANDRELCAM_OPTION_MOTOR_NUMBER 0x62
#define VANDRELCAM_OPTION_PSEUDO_COLOR_START 0x63
#define VANDRELCAM_OPTION_PSEUDO_COLOR_END 0x64
#define VANDRELCAM_OPTION_PSEUDO_COLOR_ENABLE 0x65
#define VANDRELCAM_OPTION_LOW_POWERCONSUMPTION 0x66
#define VANDRELCAM_OPTION_FPNC 0x67
#define VANDRELCAM_OPTION_AUTOEXP_OVEREXP_POLICY 0x68
#define VANDRELCAM_OPTION_READOUT_MODE 0x69
#define VANDRELCAM_OPTION_DIGITAL_GAIN 0x1001
#define VANDRELCAM_OPTION_ACCESSORY_SIGNATURE 0x1002    /* accessory models only */
#define VANDRELCAM_OPTION_SEQUENCER_EXPOTIME 0x01000000 /* | step n */
#define VANDRELCAM_OPTION_SEQUENCER_EXPOGAIN 0x02000000 /* | step n */
#define VANDRELCAM_OPTION_EVENT_HARDWARE 0x04000000 /* | hardware-event type, 0 = master switch */
#define VANDRELCAM_OPTION_MOTOR_POS 0x10000000      /* | motor n */
#define VANDRELCAM_OPTION_BLACKLEVEL_PRIVATE 0x80000015 /* raw, unscaled black level */

/* Values of TRIGGER. */
#define VANDRELCAM_TRIGGERMODE_VIDEO 0
#define VANDRELCAM_TRIGGERMODE_SOFTWARE 1
#define VANDRELCAM_TRIGGERMODE_EXTERNAL 2
#define VANDRELCAM_TRIGGERMODE_EXTERNAL_SEQUENCER 3
#define VANDRELCAM_TRIGGERMODE_SELF 4

/* Values of RGB: the delivered pixel layout (24, 48, 32, 8, 16 and 64 bits). */
#define VANDRELCAM_RGB_RGB24 0
#define VANDRELCAM_RGB_RGB48 1
#define VANDRELCAM_RGB_RGB32 2
#define VANDRELCAM_RGB_GREY8 3
#define VANDRELCAM_RGB_GREY16 4
#define VANDRELCAM_RGB_RGB64 5

/* Mode bits of BINNING (factor in bits 0-3). */
#define VANDRELCAM_BINNING_SATURATE 0x00 /* sum, saturating at the sample maximum */
#define VANDRELCAM_BINNING_SUM 0x40      /* sum without saturation; needs RAW */
#define VANDRELCAM_BINNING_AVERAGE 0x80

/* Correction status of FFC, DFC and FPNC. */
#define VANDRELCAM_CORRECTION_OFF 0
#define VANDRELCAM_CORRECTION_ON 1
#define VANDRELCAM_CORRECTION_CLEAR (-1)
/* Frames (1 to 255) the next one-shot capture averages. */
#define VANDRELCAM_CORRECTION_AVERAGE(n) ((int)(0xFF000000u | (0xFFu & (unsigned)(n))))

/* Pixel-format indices (PIXEL_FORMAT, get_PixelFormatSupport, get_PixelFormatName). */
#define VANDRELCAM_PIXELFORMAT_RAW8 0
#define VANDRELCAM_PIXELFORMAT_RAW10 1
#define VANDRELCAM_PIXELFORMAT_RAW12 2
#define VANDRELCAM_PIXELFORMAT_RAW14 3
#define VANDRELCAM_PIXELFORMAT_RAW16 4
#define VANDRELCAM_PIXELFORMAT_YUV411 5
#define VANDRELCAM_PIXELFORMAT_VUYY 6
#define VANDRELCAM_PIXELFORMAT_YUV444 7
#define VANDRELCAM_PIXELFORMAT_RGB888 8
#define VANDRELCAM_PIXELFORMAT_GMCY8 9
#define VANDRELCAM_PIXELFORMAT_GMCY12 10
#define VANDRELCAM_PIXELFORMAT_UYVY 11
#define VANDRELCAM_PIXELFORMAT_RAW12PACK 12
#define VANDRELCAM_PIXELFORMAT_RAW11 13
#define VANDRELCAM_PIXELFORMAT_HDR8HL 14
#define VANDRELCAM_PIXELFORMAT_HDR10HL 15
#define VANDRELCAM_PIXELFORMAT_HDR11HL 16
#define VANDRELCAM_PIXELFORMAT_HDR12HL 17
#define VANDRELCAM_PIXELFORMAT_HDR14HL 18
#define VANDRELCAM_PIXELFORMAT_COUNT 19

/* Four-character codes: the lowest byte holds the first letter. */
#define VANDRELCAM_MAKEFOURCC(a, b, c, d)                                                      \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
     ((uint32_t)(uint8_t)(d) << 24))
#define VANDRELCAM_FOURCC_GBRG VANDRELCAM_MAKEFOURCC('G', 'B', 'R', 'G')
#define VANDRELCAM_FOURCC_RGGB VANDRELCAM_MAKEFOURCC('R', 'G', 'G', 'B')
#define VANDRELCAM_FOURCC_BGGR VANDRELCAM_MAKEFOURCC('B', 'G', 'G', 'R')
#define VANDRELCAM_FOURCC_GRBG VANDRELCAM_MAKEFOURCC('G', 'R', 'B', 'G')
#define VANDRELCAM_FOURCC_YYYY VANDRELCAM_MAKEFOURCC('Y', 'Y', 'Y', 'Y') /* monochrome */
#define VANDRELCAM_FOURCC_YUY2 VANDRELCAM_MAKEFOURCC('Y', 'U', 'Y', '2')
#define VANDRELCAM_FOURCC_YUYV VANDRELCAM_MAKEFOURCC('Y', 'U', 'Y', 'V')

/* ==== I/O control types (IoControl): odd types read, even types write ===== */
#define VANDRELCAM_IOCONTROLTYPE_GET_SUPPORTEDMODE 1
#define VANDRELCAM_IOCONTROLTYPE_GET_GPIODIR 3
#define VANDRELCAM_IOCONTROLTYPE_SET_GPIODIR 4
#define VANDRELCAM_IOCONTROLTYPE_GET_FORMAT 5
#define VANDRELCAM_IOCONTROLTYPE_GET_OUTPUTINVERTER 7
#define VANDRELCAM_IOCONTROLTYPE_SET_OUTPUTINVERTER 8
#define VANDRELCAM_IOCONTROLTYPE_GET_INPUTACTIVATION 9
#define VANDRELCAM_IOCONTROLTYPE_SET_INPUTACTIVATION 10
#define VANDRELCAM_IOCONTROLTYPE_GET_DEBOUNCERTIME 11
#define VANDRELCAM_IOCONTROLTYPE_SET_DEBOUNCERTIME 12
#define VANDRELCAM_IOCONTROLTYPE_GET_TRIGGERSOURCE 13
#define VANDRELCAM_IOCONTROLTYPE_SET_TRIGGERSOURCE 14
#define VANDRELCAM_IOCONTROLTYPE_GET_TRIGGERDELAY 15
#define VANDRELCAM_IOCONTROLTYPE_SET_TRIGGERDELAY 16
#define VANDRELCAM_IOCONTROLTYPE_GET_BURSTCOUNTER 17 /* frames per trigger */
#define VANDRELCAM_IOCONTROLTYPE_SET_BURSTCOUNTER 18
#define VANDRELCAM_IOCONTROLTYPE_GET_COUNTERSOURCE 19
#define VANDRELCAM_IOCONTROLTYPE_SET_COUNTERSOURCE 20
#define VANDRELCAM_IOCONTROLTYPE_GET_COUNTERVALUE 21
#define VANDRELCAM_IOCONTROLTYPE_SET_COUNTERVALUE 22
#define VANDRELCAM_IOCONTROLTYPE_SET_RESETCOUNTER 24
#define VANDRELCAM_IOCONTROLTYPE_GET_PWMSOURCE 29
#define VANDRELCAM_IOCONTROLTYPE_SET_PWMSOURCE 30
#define VANDRELCAM_IOCONTROLTYPE_GET_OUTPUTMODE 31
#define VANDRELCAM_IOCONTROLTYPE_SET_OUTPUTMODE 32
#define VANDRELCAM_IOCONTROLTYPE_GET_STROBEDELAYMODE 33
#define VANDRELCAM_IOCONTROLTYPE_SET_STROBEDELAYMODE 34
#define VANDRELCAM_IOCONTROLTYPE_GET_STROBEDELAYTIME 35
#define VANDRELCAM_IOCONTROLTYPE_SET_STROBEDELAYTIME 36
#define VANDRELCAM_IOCONTROLTYPE_GET_STROBEDURATION 37
#define VANDRELCAM_IOCONTROLTYPE_SET_STROBEDURATION 38
#define VANDRELCAM_IOCONTROLTYPE_GET_USERVALUE 39
#define VANDRELCAM_IOCONTROLTYPE_SET_USERVALUE 40
/* 41 to 46 need a camera with a sequencer, 47 to 54 one whose I/O controller
   reports them; their meaning is the camera firmware's. */
#define VANDRELCAM_IOCONTROLTYPE_GET_41 41
#define VANDRELCAM_IOCONTROLTYPE_SET_42 42
#define VANDRELCAM_IOCONTROLTYPE_GET_43 43
#define VANDRELCAM_IOCONTROLTYPE_SET_44 44
#define VANDRELCAM_IOCONTROLTYPE_GET_45 45
#define VANDRELCAM_IOCONTROLTYPE_SET_46 46
#define VANDRELCAM_IOCONTROLTYPE_GET_47 47
#define VANDRELCAM_IOCONTROLTYPE_SET_48 48
#define VANDRELCAM_IOCONTROLTYPE_GET_49 49
#define VANDRELCAM_IOCONTROLTYPE_SET_50 50
#define VANDRELCAM_IOCONTROLTYPE_GET_51 51
#define VANDRELCAM_IOCONTROLTYPE_SET_52 52
#define VANDRELCAM_IOCONTROLTYPE_GET_53 53
#define VANDRELCAM_IOCONTROLTYPE_SET_54 54
#define VANDRELCAM_IOCONTROLTYPE_GET_55 55 /* answers with the value as the result */
#define VANDRELCAM_IOCONTROLTYPE_SET_56 56
#define VANDRELCAM_IOCONTROLTYPE_SET_58 58
#define VANDRELCAM_IOCONTROLTYPE_GET_INPUTSTATE 60 /* an even type that reads */

/* ==== Model flags (OrvixcamModelInfo.flag) ================================ */
#define MF_SENSOR0 0x0000000000000001ULL
#define MF_SENSOR1 0x0000000000000002ULL
#define MF_SENSOR2 0x0000000000000004ULL
#define MF_HW_ROI 0x0000000000000008ULL  /* the sensor crops the region of interest */
#define MF_MONO 0x0000000000000010ULL    /* monochrome sensor */
#define MF_BINSKIP 0x0000000000000020ULL /* bin or skip readout */
#define MF_USB3 0x0000000000000040ULL
#define MF_TEC_ONOFF 0x0000000000000080ULL /* cooler can be switched */
#define MF_USB3_ON_USB2 0x0000000000000100ULL
#define MF_TEMPERATURE 0x0000000000000400ULL /* sensor temperature readable */
#define MF_HIGH_FULLWELL 0x0000000000000800ULL
#define MF_DEPTH10 0x0000000000001000ULL
#define MF_DEPTH12 0x0000000000002000ULL
#define MF_DEPTH14 0x0000000000004000ULL
#define MF_DEPTH16 0x0000000000008000ULL
#define MF_FAN 0x0000000000010000ULL
#define MF_TEC 0x0000000000020000ULL /* thermo-electric cooler */
#define MF_ISP 0x0000000000040000ULL /* the camera processes the image itself */
#define MF_TRIGGER_SOFT 0x0000000000080000ULL
#define MF_TRIGGER_EXT 0x0000000000100000ULL
#define MF_TRIGGER_SINGLE 0x0000000000200000ULL
#define MF_BLACKLEVEL 0x0000000000400000ULL
#define MF_AUTOFOCUS 0x0000000000800000ULL
#define MF_DDR_ALIAS 0x0000000001000000ULL
#define MF_DDR 0x0000000002000000ULL /* frame memory in the camera */
#define MF_CG 0x0000000004000000ULL  /* conversion gain */
#define MF_RAW8_DEFAULT 0x0000000080000000ULL
#define MF_GMCY8 0x0000000100000000ULL
#define MF_GMCY12 0x0000000200000000ULL
#define MF_HDR 0x0000000800000000ULL
#define MF_SENSOR_ALT 0x0000001000000000ULL
#define MF_FOCUSMOTOR 0x0000002000000000ULL
#define MF_PRECISE_FRAMERATE 0x0000004000000000ULL
#define MF_HEAT 0x0000008000000000ULL /* window heater */
#define MF_LOWNOISE 0x0000010000000000ULL
#define MF_HW_LEVELRANGE 0x0000020000000000ULL
#define MF_EVENT_HARDWARE 0x0000040000000000ULL
#define MF_LIGHTSOURCE 0x0000080000000000ULL
#define MF_FILTERWHEEL 0x0000100000000000ULL  /* accessory without image */
#define MF_NETWORK 0x0001E00000000000ULL      /* 4-bit network camera kind, bits 45-48 */
#define MF_AAF 0x0002000000000000ULL          /* accessory without image */
#define MF_LIGHT_DEVICE 0x0004000000000000ULL /* accessory without image */
#define MF_AE_HW_RECT 0x0020000000000000ULL
#define MF_SELF_TRIGGER 0x0040000000000000ULL
#define MF_DEPTH11 0x0080000000000000ULL
#define MF_HW_DEFECT 0x0100000000000000ULL /* the camera corrects defective pixels */
#define MF_ACCESSORY (MF_FILTERWHEEL | MF_AAF | MF_LIGHT_DEVICE)

/* ==== Value ranges and special values of the camera operations ============ */
#define VANDRELCAM_TEMP_MIN 1000 /* colour temperature, kelvin */
#define VANDRELCAM_TEMP_MAX 25000
#define VANDRELCAM_TEMP_DEF 6503
#define VANDRELCAM_TINT_MIN 100
#define VANDRELCAM_TINT_MAX 2500
#define VANDRELCAM_TINT_DEF 1000
#define VANDRELCAM_HUE_MIN (-180)
#define VANDRELCAM_HUE_MAX 180
#define VANDRELCAM_SATURATION_MIN 0
#define VANDRELCAM_SATURATION_MAX 255
#define VANDRELCAM_BRIGHTNESS_MIN (-128)
#define VANDRELCAM_BRIGHTNESS_MAX 128
#define VANDRELCAM_CONTRAST_MIN (-150)
#define VANDRELCAM_CONTRAST_MAX 150
#define VANDRELCAM_GAMMA_MIN 20
#define VANDRELCAM_GAMMA_MAX 180
#define VANDRELCAM_AETARGET_MIN 16
#define VANDRELCAM_AETARGET_MAX 220
#define VANDRELCAM_WBGAIN_MIN (-127) /* RGB-gain white balance */
#define VANDRELCAM_WBGAIN_MAX 127
#define VANDRELCAM_AE_MAXTIME_DEF 350000 /* automatic-exposure time limit, microseconds */
#define VANDRELCAM_AE_MAXTIME_LIMIT 5000000
#define VANDRELCAM_AE_MAXGAIN_DEF 500 /* automatic-exposure gain limit, percent */
#define VANDRELCAM_AE_MINGAIN_DEF 100
#define VANDRELCAM_TEC_TARGET_MIN (-500) /* tenths of a degree Celsius */
#define VANDRELCAM_TEC_TARGET_MAX 400
#define VANDRELCAM_TEC_TARGET_DEFAULT (-2730) /* this or less: the model's default target */
#define VANDRELCAM_FAN_DEFAULT 0x8000         /* put_Fan: the model's default speed */
#define VANDRELCAM_SNAP_CURRENT 0xFFFFFFFFu   /* Snap: the current resolution */
#define VANDRELCAM_TRIGGER_CONTINUOUS 0xFFFF  /* Trigger: frames without end */
#define VANDRELCAM_WAIT_INFINITE 0xFFFFFFFFu  /* TriggerSync: no time-out */
#define VANDRELCAM_ROWPITCH_TIGHT (-1)        /* pulls: rows without padding */

/* ==== Records ============================================================= */

/* An open camera: opaque, returned by Vandrelcam_Open, freed by Vandrelcam_Close. */
typedef struct VandrelcamCamera* HVandrelcam;

typedef struct {
    uint32_t width;
    uint32_t height;
} OrvixcamResolution;

/* Public model record of the model table (read-only, valid while loaded). */
typedef struct {
    const char* name;     /* display name */
    uint64_t flag;        /* model flags MF_* */
    uint32_t maxspeed;    /* highest frame-rate level */
    uint32_t preview;     /* preview resolution count, 0..16 */
    uint32_t still;       /* still resolution count */
    uint32_t maxfanspeed; /* highest fan speed */
    uint32_t ioctrol;     /* configurable I/O lines */
    float xpixsz;         /* pixel width, micrometres */
    float ypixsz;         /* pixel height, micrometres */
    OrvixcamResolution res[16];
} OrvixcamModelInfo;

/* The shorter model record of the legacy enumeration. */
typedef struct {
    const char* name;
    uint32_t flag; /* low 32 bits of the model flags */
    uint32_t maxspeed;
    uint32_t preview;
    uint32_t still;
    OrvixcamResolution res[16];
} OrvixcamModelLegacy;

/* One enumerated camera (136 bytes; 264 in the Windows builds, whose texts
   are wide). */
typedef struct {
    VANDRELCAM_IDCHAR displayname[VANDRELCAM_NAME_LEN];
    VANDRELCAM_IDCHAR id[VANDRELCAM_NAME_LEN];
    const OrvixcamModelInfo* model;
} OrvixcamDeviceV2;

/* One camera of the legacy enumeration (136 bytes). */
typedef struct {
    char displayname[VANDRELCAM_NAME_LEN];
    char id[VANDRELCAM_NAME_LEN];
    const OrvixcamModelLegacy* model;
} OrvixcamDeviceLegacy;

/* Bits of the frame information's flag. */
#define VANDRELCAM_FRAMEINFO_FLAG_SEQ 0x0001        /* seq valid */
#define VANDRELCAM_FRAMEINFO_FLAG_TIMESTAMP 0x0002  /* timestamp valid */
#define VANDRELCAM_FRAMEINFO_FLAG_EXPOTIME 0x0004   /* expotime valid */
#define VANDRELCAM_FRAMEINFO_FLAG_EXPOGAIN 0x0008   /* expogain valid */
#define VANDRELCAM_FRAMEINFO_FLAG_BLACKLEVEL 0x0010 /* blacklevel valid */
#define VANDRELCAM_FRAMEINFO_FLAG_SHUTTERSEQ 0x0020 /* shutterseq valid */
#define VANDRELCAM_FRAMEINFO_FLAG_STILL 0x8000      /* the frame is a still image */

/* Frame information: the 64-byte record that travels with every frame. The
   two shorter forms handed to callers are its first 24 and 40 bytes. */
typedef struct {
    uint32_t width;
    uint32_t height;
    uint32_t flag;      /* VANDRELCAM_FRAMEINFO_FLAG_* */
    uint32_t seq;       /* sequence number */
    uint64_t timestamp; /* camera time stamp */
    uint32_t shutterseq;
    uint32_t expotime; /* microseconds */
    uint16_t expogain; /* percent */
    uint16_t blacklevel;
    uint32_t reserved0;
    int32_t brightness;    /* camera's average brightness, 8-bit scale; negative: none */
    int32_t brightpercent; /* camera's brightest-percent brightness; negative: none */
    uint32_t focuscount;   /* samples of the per-frame focus measure */
    uint32_t reserved1;
    uint64_t focussum; /* sum of the per-frame focus measure */
} OrvixcamFrameInfo;

typedef struct {
    uint32_t width;
    uint32_t height;
    uint32_t flag;
    uint32_t seq;
    uint64_t timestamp;
} OrvixcamFrameInfoV2;

typedef struct {
    uint32_t width;
    uint32_t height;
    uint32_t flag;
    uint32_t seq;
    uint64_t timestamp;
    uint32_t shutterseq;
    uint32_t expotime;
    uint16_t expogain;
    uint16_t blacklevel;
    uint32_t reserved0;
} OrvixcamFrameInfoV3;

/* Image header of a delivered image (40 bytes, little-endian). */
typedef struct {
    uint32_t size; /* 40 */
    int32_t width;
    int32_t height;
    uint16_t planes; /* 1 */
    uint16_t bitcount;
    uint32_t compression; /* FourCC of raw data, 0 for processed data */
    uint32_t sizeimage;
    uint32_t reserved[4]; /* 0 */
} OrvixcamImageHeader;

/* Window rectangle in pixels of the delivered image; right and bottom exclusive. */
typedef struct {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} OrvixcamRect;

/* Self-trigger settings (36 bytes, compared as a whole). */
typedef struct {
    uint32_t sensingleft; /* sensing window in the current resolution */
    uint32_t sensingtop;
    uint32_t sensingwidth;
    uint32_t sensingheight;
    uint32_t threshold[2];
    uint32_t expotime; /* microseconds */
    uint16_t expogain; /* percent */
    uint16_t count[2]; /* 1..1000 each */
    uint16_t reserved;
} OrvixcamSelfTriggerSettings;

/* Attached lens (48 bytes). */
typedef struct {
    uint16_t lensid;
    uint8_t lenskind;
    uint8_t afmf; /* bit 0x80: auto-focus switch */
    int16_t valuea;
    int16_t focallength; /* millimetres */
    int16_t valueb;
    int16_t farpos; /* focus-motor positions */
    int16_t curpos;
    int16_t nearpos;
    uint16_t distance1;
    uint16_t distance2;
    uint8_t curaperture; /* aperture codes, eighths of a stop */
    uint8_t minaperture;
    uint8_t maxaperture;
    uint8_t reqaperture; /* index asked for with put_AFAperture */
    int32_t reqfocuspos; /* position asked for with put_AFFMPos */
    int32_t fnumbercount;
    const char* const* fnumbers; /* texts of the f-numbers between min and max aperture */
    const char* lensname;        /* null for an unknown lens */
} OrvixcamLensInfo;

/* Auto-focus state. */
typedef struct {
    uint32_t mode;   /* 0..4 */
    uint32_t status; /* as the lens thread last set it */
    uint8_t flags[2];
} OrvixcamAFState;

/* Focus motor; all zero when the model describes none. */
typedef struct {
    int32_t maxpos;
    int32_t minpos;
    int32_t defpos;
    int32_t reserved[4];
} OrvixcamFocusMotor;

/* Network camera vendor command (16 bytes). */
typedef struct {
    int32_t word[4];
} OrvixcamVendorCommand;

/* ==== Callback types ====================================================== */

/* Event code and context; runs on a library thread. */
typedef void (*PVANDRELCAM_EVENT_CALLBACK)(unsigned nEvent, void* ctxEvent);
/* Push mode: a library-owned image valid during the call only; null data once
   after a stream error. */
typedef void (*PVANDRELCAM_DATA_CALLBACK)(const void* pData, const OrvixcamImageHeader* pHeader,
                                          int bSnap, void* ctxData);
typedef void (*PVANDRELCAM_DATA_CALLBACK_V2)(const void* pData, const OrvixcamFrameInfoV2* pInfo,
                                             int bSnap, void* ctxData);
typedef void (*PVANDRELCAM_EXPOSURE_CALLBACK)(void* ctxExpo);
typedef void (*PVANDRELCAM_CHROME_CALLBACK)(void* ctxChrome);
/* Results of the one-push balances. */
typedef void (*PVANDRELCAM_TEMPTINT_CALLBACK)(int nTemp, int nTint, void* ctxTT);
typedef void (*PVANDRELCAM_WBGAIN_CALLBACK)(const int aGain[3], void* ctxWB);
typedef void (*PVANDRELCAM_BLACKBALANCE_CALLBACK)(const unsigned short aSub[3], void* ctxBB);
/* Four arrays of 256 counts: luma, red, green, blue. */
typedef void (*PVANDRELCAM_HISTOGRAM_CALLBACK)(const float aHistY[256], const float aHistR[256],
                                               const float aHistG[256], const float aHistB[256],
                                               void* ctxHistogram);
/* Full-depth histogram of every frame. */
typedef void (*PVANDRELCAM_HISTOGRAM_CALLBACK_V2)(const unsigned* aHist, unsigned nFlag,
                                                  void* ctxHistogramV2);
/* Takes over the demosaic of each frame. */
typedef void (*PVANDRELCAM_DEMOSAIC_CALLBACK)(unsigned nFourCC, int nW, int nH, const void* pInput,
                                              void* pOutput, unsigned char nBitDepth,
                                              void* ctxDemosaic);
/* The set of connected cameras may have changed (USB hot plug, network engine). */
typedef void (*PVANDRELCAM_HOTPLUG_CALLBACK)(void* ctxHotPlug);
/* Firmware update progress in percent, 0 to 100, on the caller's thread. */
typedef void (*PVANDRELCAM_PROGRESS_CALLBACK)(unsigned nPercent, void* ctxProgress);

/* ==== Library identity, log and private flags ============================= */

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

/* ==== Enumeration, open and the cameras known by identifier ===============
   The arrays take up to VANDRELCAM_MAX records; the result is the count.
   Identifiers are VANDRELCAM_IDCHAR text, as the records hold them. In the
   Windows builds: "\\?\usb#vid_0547&pid_xxxx#<instance>" for a WinUSB camera,
   "<instance>-<product id>" for one of the camera driver, "~..." for a
   network camera. */

VANDRELCAM_API unsigned Vandrelcam_EnumV2(OrvixcamDeviceV2 arr[VANDRELCAM_MAX]);
VANDRELCAM_API unsigned DllEnumV2(OrvixcamDeviceV2 arr[VANDRELCAM_MAX]);
VANDRELCAM_API unsigned DllEnumCamera(OrvixcamDeviceV2 arr[VANDRELCAM_MAX]);
VANDRELCAM_API unsigned Vandrelcam_EnumWithName(OrvixcamDeviceV2 arr[VANDRELCAM_MAX]);
VANDRELCAM_API unsigned Vandrelcam_Enum(OrvixcamDeviceLegacy arr[VANDRELCAM_MAX]);

VANDRELCAM_API HVandrelcam Vandrelcam_Open(const VANDRELCAM_IDCHAR* id);
VANDRELCAM_API HVandrelcam DllOpen(const VANDRELCAM_IDCHAR* id);
VANDRELCAM_API HVandrelcam Vandrelcam_OpenByIndex(unsigned index);

VANDRELCAM_API HRESULT Vandrelcam_get_Name(const VANDRELCAM_IDCHAR* id,
                                           char name[VANDRELCAM_NAME_LEN]);
VANDRELCAM_API HRESULT DllgetName(const VANDRELCAM_IDCHAR* id, char name[VANDRELCAM_NAME_LEN]);
VANDRELCAM_API HRESULT Vandrelcam_put_Name(const VANDRELCAM_IDCHAR* id, const char* name);
VANDRELCAM_API HRESULT DllputName(const VANDRELCAM_IDCHAR* id, const char* name);
VANDRELCAM_API HRESULT Vandrelcam_Replug(const VANDRELCAM_IDCHAR* id);
VANDRELCAM_API HRESULT DllReplug(const VANDRELCAM_IDCHAR* id);
/* Network camera address records: kind 'I' (49 bytes) or 'M' (6 bytes). */
VANDRELCAM_API HRESULT DllGigeReadId(const VANDRELCAM_IDCHAR* id, char kind, unsigned length,
                                     void* buffer);
VANDRELCAM_API HRESULT DllGigeWriteId(const VANDRELCAM_IDCHAR* id, char kind, unsigned length,
                                      const void* data);

VANDRELCAM_API HRESULT Vandrelcam_Update(const VANDRELCAM_IDCHAR* id, const char* filePath,
                                         PVANDRELCAM_PROGRESS_CALLBACK funProgress,
                                         void* ctxProgress);

/* ==== Hot plug and the network engine ===================================== */

/* A null callback stops the watcher. */
VANDRELCAM_API void Vandrelcam_HotPlug(PVANDRELCAM_HOTPLUG_CALLBACK funHotPlug, void* ctxHotPlug);
/* Starts the network engine once; later calls return 1 and change nothing. */
VANDRELCAM_API HRESULT Vandrelcam_GigeEnable(PVANDRELCAM_HOTPLUG_CALLBACK funHotPlug,
                                             void* ctxHotPlug);
VANDRELCAM_API HRESULT DllGigeEnable(PVANDRELCAM_HOTPLUG_CALLBACK funHotPlug, void* ctxHotPlug);

/* ==== Model table ========================================================= */

VANDRELCAM_API const OrvixcamModelInfo* Vandrelcam_get_Model(unsigned short idVendor,
                                                             unsigned short idProduct);
/* The registered models in registration order, then a null pointer. */
VANDRELCAM_API const OrvixcamModelInfo* const* Vandrelcam_all_Model(void);

/* ==== Stateless utilities ================================================= */

/* Only the low 8 bits of the format count; null beyond HDR14HL. */
VANDRELCAM_API const char* Vandrelcam_get_PixelFormatName(unsigned nPixelFormat);
/* A raw, packed-YUV or monochrome buffer to RGB with rows padded to 4 bytes;
   the last two arguments count with their low 8 bits. */
VANDRELCAM_API void Vandrelcam_deBayer(unsigned nFourCC, int nW, int nH, const void* pInput,
                                       void* pOutput, unsigned nBitDepth);
VANDRELCAM_API void Vandrelcam_deBayerV2(unsigned nFourCC, int nW, int nH, const void* pInput,
                                         void* pOutput, unsigned nBitDepth, unsigned nBitCount);
/* Focus measure of the centred fifth, or of the given region. */
VANDRELCAM_API double Vandrelcam_calc_ClarityFactor(const void* pImageData, int bits,
                                                    unsigned nImgWidth, unsigned nImgHeight);
VANDRELCAM_API double Vandrelcam_calc_ClarityFactorV2(const void* pImageData, int bits,
                                                      unsigned nImgWidth, unsigned nImgHeight,
                                                      unsigned xOffset, unsigned yOffset,
                                                      unsigned xWidth, unsigned yHeight);
/* White-balance gains (256 = 1.0) and temperature/tint. */
VANDRELCAM_API void Vandrelcam_TempTint2Gain(int nTemp, int nTint, int aGain[3]);
VANDRELCAM_API HRESULT Vandrelcam_Gain2TempTint(const int aGain[3], int* nTemp, int* nTint);
VANDRELCAM_API HRESULT DllGetDefAE(unsigned* pMaxTime, unsigned short* pMaxGain);
/* One-push white balance applied in place to a caller's bottom-up RGB image. */
VANDRELCAM_API HRESULT DllAwbOnce(void* pImage, int nWidth, int nHeight, int left, int top,
                                  int right, int bottom, int bitsPerChannel);

/* ==== Streaming: start, stop, pause ======================================= */

VANDRELCAM_API HRESULT Vandrelcam_StartPushMode(HVandrelcam h, PVANDRELCAM_DATA_CALLBACK funData,
                                                void* ctxData);
VANDRELCAM_API HRESULT Vandrelcam_StartPushModeV2(HVandrelcam h,
                                                  PVANDRELCAM_DATA_CALLBACK_V2 funData,
                                                  void* ctxData);
VANDRELCAM_API HRESULT Vandrelcam_StartPushModeV3(HVandrelcam h,
                                                  PVANDRELCAM_DATA_CALLBACK_V2 funData,
                                                  void* ctxData,
                                                  PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                  void* ctxEvent);
VANDRELCAM_API HRESULT Vandrelcam_StartPullModeWithCallback(HVandrelcam h,
                                                            PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                            void* ctxEvent);
VANDRELCAM_API HRESULT DllStartPullModeWithCallback(HVandrelcam h,
                                                    PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                    void* ctxEvent);
VANDRELCAM_API HRESULT Vandrelcam_Stop(HVandrelcam h);
VANDRELCAM_API HRESULT Vandrelcam_Pause(HVandrelcam h, int bPause);
/* Neither Stop nor Close may be called from a library thread (a callback). */
VANDRELCAM_API void Vandrelcam_Close(HVandrelcam h);
VANDRELCAM_API HRESULT Vandrelcam_Flush(HVandrelcam h);

/* ==== Pulling and waiting for frames ======================================
   bits (8, 16, 24, 32, 48 or 64) must suit the RGB option's output; row
   pitch 0 is rows padded to 4 bytes, VANDRELCAM_ROWPITCH_TIGHT unpadded rows,
   any other value the destination's row length. A null buffer reports the
   next frame's size without taking it. */

VANDRELCAM_API HRESULT Vandrelcam_PullImageWithRowPitchV2(HVandrelcam h, void* pImageData, int bits,
                                                          int rowPitch, OrvixcamFrameInfoV2* pInfo);
VANDRELCAM_API HRESULT DllPullImageWithRowPitchV2(HVandrelcam h, void* pImageData, int bits,
                                                  int rowPitch, OrvixcamFrameInfoV2* pInfo);
VANDRELCAM_API HRESULT Vandrelcam_PullImageV2(HVandrelcam h, void* pImageData, int bits,
                                              OrvixcamFrameInfoV2* pInfo);
VANDRELCAM_API HRESULT Vandrelcam_PullImageWithRowPitch(HVandrelcam h, void* pImageData, int bits,
                                                        int rowPitch, unsigned* pnWidth,
                                                        unsigned* pnHeight);
VANDRELCAM_API HRESULT Vandrelcam_PullImage(HVandrelcam h, void* pImageData, int bits,
                                            unsigned* pnWidth, unsigned* pnHeight);
VANDRELCAM_API HRESULT Vandrelcam_PullStillImageWithRowPitchV2(HVandrelcam h, void* pImageData,
                                                               int bits, int rowPitch,
                                                               OrvixcamFrameInfoV2* pInfo);
VANDRELCAM_API HRESULT Vandrelcam_PullStillImageV2(HVandrelcam h, void* pImageData, int bits,
                                                   OrvixcamFrameInfoV2* pInfo);
VANDRELCAM_API HRESULT Vandrelcam_PullStillImageWithRowPitch(HVandrelcam h, void* pImageData,
                                                             int bits, int rowPitch,
                                                             unsigned* pnWidth, unsigned* pnHeight);
VANDRELCAM_API HRESULT Vandrelcam_PullStillImage(HVandrelcam h, void* pImageData, int bits,
                                                 unsigned* pnWidth, unsigned* pnHeight);
/* bStill 0 waits for a video frame, any other value for a still. */
VANDRELCAM_API HRESULT Vandrelcam_WaitImageV3(HVandrelcam h, unsigned nWaitMS, void* pImageData,
                                              int bStill, int bits, int rowPitch,
                                              OrvixcamFrameInfoV3* pInfo);
VANDRELCAM_API HRESULT Vandrelcam_PullImageV3(HVandrelcam h, void* pImageData, int bStill, int bits,
                                              int rowPitch, OrvixcamFrameInfoV3* pInfo);
VANDRELCAM_API HRESULT DllPullImageV3(HVandrelcam h, void* pImageData, int bStill, int bits,
                                      int rowPitch, OrvixcamFrameInfoV3* pInfo);
VANDRELCAM_API HRESULT DllPullImageExt(HVandrelcam h, void* pImageData, int bStill, int bits,
                                       int rowPitch, OrvixcamFrameInfo* pInfo);
VANDRELCAM_API HRESULT Vandrelcam_get_FrameRate(HVandrelcam h, unsigned* nFrame, unsigned* nTime,
                                                unsigned* nTotalFrame);

/* ==== Still capture and trigger =========================================== */

VANDRELCAM_API HRESULT Vandrelcam_Snap(HVandrelcam h, unsigned nResolutionIndex);
VANDRELCAM_API HRESULT Vandrelcam_SnapN(HVandrelcam h, unsigned nResolutionIndex, unsigned nNumber);
/* As SnapN, delivering raw sensor data. */
VANDRELCAM_API HRESULT Vandrelcam_SnapR(HVandrelcam h, unsigned nResolutionIndex, unsigned nNumber);
/* Count in the low 16 bits; VANDRELCAM_TRIGGER_CONTINUOUS runs without end. */
VANDRELCAM_API HRESULT Vandrelcam_Trigger(HVandrelcam h, unsigned nNumber);
/* Triggers one frame in pull mode and waits for it. */
VANDRELCAM_API HRESULT Vandrelcam_TriggerSync(HVandrelcam h, unsigned nWaitMS, void* pImageData,
                                              int bits, int rowPitch, OrvixcamFrameInfoV3* pInfo);
VANDRELCAM_API HRESULT Vandrelcam_put_SelfTrigger(HVandrelcam h,
                                                  const OrvixcamSelfTriggerSettings* pSt);
VANDRELCAM_API HRESULT Vandrelcam_get_SelfTrigger(HVandrelcam h, OrvixcamSelfTriggerSettings* pSt);

/* ==== Resolution, region and readout ====================================== */

VANDRELCAM_API HRESULT Vandrelcam_put_Size(HVandrelcam h, unsigned nWidth, unsigned nHeight);
VANDRELCAM_API HRESULT Vandrelcam_get_Size(HVandrelcam h, unsigned* pWidth, unsigned* pHeight);
VANDRELCAM_API HRESULT Vandrelcam_put_eSize(HVandrelcam h, unsigned nResolutionIndex);
VANDRELCAM_API HRESULT Vandrelcam_get_eSize(HVandrelcam h, unsigned* pnResolutionIndex);
/* Delivered size after region, binning and rotation. */
VANDRELCAM_API HRESULT Vandrelcam_get_FinalSize(HVandrelcam h, unsigned* pWidth, unsigned* pHeight);
/* The preview resolution count (or a failure code). */
VANDRELCAM_API HRESULT Vandrelcam_get_ResolutionNumber(HVandrelcam h);
VANDRELCAM_API HRESULT Vandrelcam_get_Resolution(HVandrelcam h, unsigned nResolutionIndex,
                                                 unsigned* pWidth, unsigned* pHeight);
VANDRELCAM_API HRESULT Vandrelcam_get_ResolutionRatio(HVandrelcam h, unsigned nResolutionIndex,
                                                      int* pNumerator, int* pDenominator);
VANDRELCAM_API HRESULT Vandrelcam_get_StillResolution(HVandrelcam h, unsigned nResolutionIndex,
                                                      unsigned* pWidth, unsigned* pHeight);
/* The still resolution count (or a failure code). */
VANDRELCAM_API HRESULT Vandrelcam_get_StillResolutionNumber(HVandrelcam h);
/* All four 0 clears the region. */
VANDRELCAM_API HRESULT Vandrelcam_put_Roi(HVandrelcam h, unsigned xOffset, unsigned yOffset,
                                          unsigned xWidth, unsigned yHeight);
VANDRELCAM_API HRESULT Vandrelcam_get_Roi(HVandrelcam h, unsigned* pxOffset, unsigned* pyOffset,
                                          unsigned* pxWidth, unsigned* pyHeight);
VANDRELCAM_API HRESULT Vandrelcam_put_RoiN(HVandrelcam h, const unsigned xOffset[],
                                           const unsigned yOffset[], const unsigned xWidth[],
                                           const unsigned yHeight[], unsigned num);
VANDRELCAM_API HRESULT Vandrelcam_put_RoiMode(HVandrelcam h, int bRoiMode, unsigned xOffset,
                                              unsigned yOffset);
VANDRELCAM_API HRESULT Vandrelcam_get_RoiMode(HVandrelcam h, int* pbRoiMode, unsigned* pxOffset,
                                              unsigned* pyOffset);
VANDRELCAM_API HRESULT Vandrelcam_put_XY(HVandrelcam h, int x, int y);
/* Micrometres, for resolution nResolutionIndex. */
VANDRELCAM_API HRESULT Vandrelcam_get_PixelSize(HVandrelcam h, unsigned nResolutionIndex, float* x,
                                                float* y);
VANDRELCAM_API HRESULT Vandrelcam_get_Field(HVandrelcam h, unsigned* pField);
/* 0 bin, 1 skip. */
VANDRELCAM_API HRESULT Vandrelcam_put_Mode(HVandrelcam h, int bSkip);
VANDRELCAM_API HRESULT Vandrelcam_get_Mode(HVandrelcam h, int* pbSkip);
VANDRELCAM_API HRESULT Vandrelcam_get_RawFormat(HVandrelcam h, unsigned* pFourCC,
                                                unsigned* pBitsPerPixel);
/* Index in the low 8 bits, signed: -1 gives the number of supported formats. */
VANDRELCAM_API HRESULT Vandrelcam_get_PixelFormatSupport(HVandrelcam h, int cmd, int* pPixelFormat);
/* The sensor's bit depth (or a failure code). */
VANDRELCAM_API HRESULT Vandrelcam_get_MaxBitDepth(HVandrelcam h);
/* 0 monochrome model, 1 colour model (or a failure code). */
VANDRELCAM_API HRESULT Vandrelcam_get_MonoMode(HVandrelcam h);
/* Speed in the low 16 bits. */
VANDRELCAM_API HRESULT Vandrelcam_put_Speed(HVandrelcam h, unsigned nSpeed);
VANDRELCAM_API HRESULT Vandrelcam_get_Speed(HVandrelcam h, unsigned short* pSpeed);
/* The highest speed level (or a failure code). */
VANDRELCAM_API HRESULT Vandrelcam_get_MaxSpeed(HVandrelcam h);
/* Light frequency of the anti-flicker exposure steps. */
VANDRELCAM_API HRESULT Vandrelcam_put_HZ(HVandrelcam h, int nHZ);
VANDRELCAM_API HRESULT Vandrelcam_get_HZ(HVandrelcam h, int* nHZ);
/* -2 to 2: 0 queues every frame, non-zero keeps the newest. */
VANDRELCAM_API HRESULT Vandrelcam_put_RealTime(HVandrelcam h, int val);
VANDRELCAM_API HRESULT Vandrelcam_get_RealTime(HVandrelcam h, int* val);

/* ==== Exposure and gain ===================================================
   Times in microseconds, gains in percent (100 = unity); the 16-bit gains
   and targets are taken from the low 16 bits of their argument. */

/* 0 off, 1 on, 2 once (values above 2 refused). */
VANDRELCAM_API HRESULT Vandrelcam_put_AutoExpoEnable(HVandrelcam h, int bAutoExposure);
VANDRELCAM_API HRESULT Vandrelcam_get_AutoExpoEnable(HVandrelcam h, int* bAutoExposure);
VANDRELCAM_API HRESULT Vandrelcam_put_AutoExpoTarget(HVandrelcam h, unsigned Target);
VANDRELCAM_API HRESULT Vandrelcam_get_AutoExpoTarget(HVandrelcam h, unsigned short* Target);
VANDRELCAM_API HRESULT Vandrelcam_put_ExpoTime(HVandrelcam h, unsigned Time);
VANDRELCAM_API HRESULT Vandrelcam_get_ExpoTime(HVandrelcam h, unsigned* Time);
/* The time after rounding to the light frequency. */
VANDRELCAM_API HRESULT Vandrelcam_get_RealExpoTime(HVandrelcam h, unsigned* Time);
VANDRELCAM_API HRESULT Vandrelcam_get_ExpTimeRange(HVandrelcam h, unsigned* nMin, unsigned* nMax,
                                                   unsigned* nDef);
VANDRELCAM_API HRESULT Vandrelcam_put_ExpoAGain(HVandrelcam h, unsigned Gain);
VANDRELCAM_API HRESULT Vandrelcam_get_ExpoAGain(HVandrelcam h, unsigned short* Gain);
VANDRELCAM_API HRESULT Vandrelcam_get_ExpoAGainRange(HVandrelcam h, unsigned short* nMin,
                                                     unsigned short* nMax, unsigned short* nDef);
/* Limits of the automatic exposure. */
VANDRELCAM_API HRESULT Vandrelcam_put_MaxAutoExpoTimeAGain(HVandrelcam h, unsigned maxTime,
                                                           unsigned maxGain);
VANDRELCAM_API HRESULT Vandrelcam_get_MaxAutoExpoTimeAGain(HVandrelcam h, unsigned* maxTime,
                                                           unsigned short* maxGain);
VANDRELCAM_API HRESULT Vandrelcam_put_MinAutoExpoTimeAGain(HVandrelcam h, unsigned minTime,
                                                           unsigned minGain);
VANDRELCAM_API HRESULT Vandrelcam_get_MinAutoExpoTimeAGain(HVandrelcam h, unsigned* minTime,
                                                           unsigned short* minGain);
VANDRELCAM_API HRESULT Vandrelcam_put_AutoExpoRange(HVandrelcam h, unsigned maxTime,
                                                    unsigned minTime, unsigned maxGain,
                                                    unsigned minGain);
VANDRELCAM_API HRESULT Vandrelcam_get_AutoExpoRange(HVandrelcam h, unsigned* maxTime,
                                                    unsigned* minTime, unsigned short* maxGain,
                                                    unsigned short* minGain);
/* Called after each change the automatic exposure makes. */
VANDRELCAM_API HRESULT Vandrelcam_put_ExpoCallback(HVandrelcam h,
                                                   PVANDRELCAM_EXPOSURE_CALLBACK funExpo,
                                                   void* ctxExpo);
VANDRELCAM_API HRESULT Vandrelcam_put_AEAuxRect(HVandrelcam h, const OrvixcamRect* pAuxRect);
VANDRELCAM_API HRESULT Vandrelcam_get_AEAuxRect(HVandrelcam h, OrvixcamRect* pAuxRect);

/* ==== White balance, black balance and colour =============================
   Temperature/tint and RGB gains are the two white-balance modes, fixed at
   open ("wb" parameter); the operations of the other mode answer E_NOTIMPL. */

VANDRELCAM_API HRESULT Vandrelcam_put_TempTint(HVandrelcam h, int nTemp, int nTint);
VANDRELCAM_API HRESULT Vandrelcam_get_TempTint(HVandrelcam h, int* nTemp, int* nTint);
VANDRELCAM_API HRESULT Vandrelcam_put_WhiteBalanceGain(HVandrelcam h, const int aGain[3]);
VANDRELCAM_API HRESULT Vandrelcam_get_WhiteBalanceGain(HVandrelcam h, int aGain[3]);
VANDRELCAM_API HRESULT Vandrelcam_AwbOnce(HVandrelcam h, PVANDRELCAM_TEMPTINT_CALLBACK funTT,
                                          void* ctxTT);
VANDRELCAM_API HRESULT Vandrelcam_AwbOnePush(HVandrelcam h, PVANDRELCAM_TEMPTINT_CALLBACK funTT,
                                             void* ctxTT);
VANDRELCAM_API HRESULT Vandrelcam_AwbInit(HVandrelcam h, PVANDRELCAM_WBGAIN_CALLBACK funWB,
                                          void* ctxWB);
VANDRELCAM_API HRESULT Vandrelcam_put_AWBAuxRect(HVandrelcam h, const OrvixcamRect* pAuxRect);
VANDRELCAM_API HRESULT Vandrelcam_get_AWBAuxRect(HVandrelcam h, OrvixcamRect* pAuxRect);
/* Initial gains R, G, B, 256 = 1.0. */
VANDRELCAM_API HRESULT Vandrelcam_put_InitWBGain(HVandrelcam h, const unsigned short aInitGain[3]);
VANDRELCAM_API HRESULT Vandrelcam_put_BlackBalance(HVandrelcam h, const unsigned short aSub[3]);
VANDRELCAM_API HRESULT Vandrelcam_get_BlackBalance(HVandrelcam h, unsigned short aSub[3]);
VANDRELCAM_API HRESULT Vandrelcam_AbbOnce(HVandrelcam h, PVANDRELCAM_BLACKBALANCE_CALLBACK funBB,
                                          void* ctxBB);
VANDRELCAM_API HRESULT Vandrelcam_AbbOnePush(HVandrelcam h, PVANDRELCAM_BLACKBALANCE_CALLBACK funBB,
                                             void* ctxBB);
VANDRELCAM_API HRESULT Vandrelcam_put_ABBAuxRect(HVandrelcam h, const OrvixcamRect* pAuxRect);
VANDRELCAM_API HRESULT Vandrelcam_get_ABBAuxRect(HVandrelcam h, OrvixcamRect* pAuxRect);
VANDRELCAM_API HRESULT Vandrelcam_put_Hue(HVandrelcam h, int Hue);
VANDRELCAM_API HRESULT Vandrelcam_get_Hue(HVandrelcam h, int* Hue);
VANDRELCAM_API HRESULT Vandrelcam_put_Saturation(HVandrelcam h, int Saturation);
VANDRELCAM_API HRESULT Vandrelcam_get_Saturation(HVandrelcam h, int* Saturation);
VANDRELCAM_API HRESULT Vandrelcam_put_Brightness(HVandrelcam h, int Brightness);
VANDRELCAM_API HRESULT Vandrelcam_get_Brightness(HVandrelcam h, int* Brightness);
VANDRELCAM_API HRESULT Vandrelcam_put_Contrast(HVandrelcam h, int Contrast);
VANDRELCAM_API HRESULT Vandrelcam_get_Contrast(HVandrelcam h, int* Contrast);
VANDRELCAM_API HRESULT Vandrelcam_put_Gamma(HVandrelcam h, int Gamma);
VANDRELCAM_API HRESULT Vandrelcam_get_Gamma(HVandrelcam h, int* Gamma);
/* Non-zero: monochrome output of a colour camera. */
VANDRELCAM_API HRESULT Vandrelcam_put_Chrome(HVandrelcam h, int bChrome);
VANDRELCAM_API HRESULT Vandrelcam_get_Chrome(HVandrelcam h, int* bChrome);
VANDRELCAM_API HRESULT Vandrelcam_put_ChromeCallback(HVandrelcam h,
                                                     PVANDRELCAM_CHROME_CALLBACK funChrome,
                                                     void* ctxChrome);
/* Nine values row by row; null restores the model's matrix. */
VANDRELCAM_API HRESULT Vandrelcam_put_ColorMatrix(HVandrelcam h, const double v[9]);
VANDRELCAM_API HRESULT Vandrelcam_put_Demosaic(HVandrelcam h,
                                               PVANDRELCAM_DEMOSAIC_CALLBACK funDemosaic,
                                               void* ctxDemosaic);

/* ==== Tone, level range, orientation and histogram ======================== */

VANDRELCAM_API HRESULT Vandrelcam_put_VFlip(HVandrelcam h, int bVFlip);
VANDRELCAM_API HRESULT Vandrelcam_get_VFlip(HVandrelcam h, int* bVFlip);
VANDRELCAM_API HRESULT Vandrelcam_put_HFlip(HVandrelcam h, int bHFlip);
VANDRELCAM_API HRESULT Vandrelcam_get_HFlip(HVandrelcam h, int* bHFlip);
VANDRELCAM_API HRESULT Vandrelcam_put_Negative(HVandrelcam h, int bNegative);
VANDRELCAM_API HRESULT Vandrelcam_get_Negative(HVandrelcam h, int* bNegative);
/* Low and high per channel: R, G, B, grey. */
VANDRELCAM_API HRESULT Vandrelcam_put_LevelRange(HVandrelcam h, const unsigned short aLow[4],
                                                 const unsigned short aHigh[4]);
VANDRELCAM_API HRESULT Vandrelcam_get_LevelRange(HVandrelcam h, unsigned short aLow[4],
                                                 unsigned short aHigh[4]);
/* Mode in the low 16 bits; the window is optional. */
VANDRELCAM_API HRESULT Vandrelcam_put_LevelRangeV2(HVandrelcam h, unsigned mode,
                                                   const OrvixcamRect* pRoiRect,
                                                   const unsigned short aLow[4],
                                                   const unsigned short aHigh[4]);
VANDRELCAM_API HRESULT Vandrelcam_get_LevelRangeV2(HVandrelcam h, unsigned short* pMode,
                                                   OrvixcamRect* pRoiRect, unsigned short aLow[4],
                                                   unsigned short aHigh[4]);
VANDRELCAM_API HRESULT Vandrelcam_LevelRangeAuto(HVandrelcam h);
/* The tables stay the caller's: they must stay valid until replaced or closed. */
VANDRELCAM_API HRESULT Vandrelcam_put_Linear(HVandrelcam h, const unsigned char* v8,
                                             const unsigned short* v16);
VANDRELCAM_API HRESULT Vandrelcam_put_Curve(HVandrelcam h, const unsigned char* v8,
                                            const unsigned short* v16);
VANDRELCAM_API HRESULT Vandrelcam_put_VignetEnable(HVandrelcam h, int bEnable);
VANDRELCAM_API HRESULT Vandrelcam_get_VignetEnable(HVandrelcam h, int* bEnable);
VANDRELCAM_API HRESULT Vandrelcam_put_VignetAmountInt(HVandrelcam h, int nAmount);
VANDRELCAM_API HRESULT Vandrelcam_get_VignetAmountInt(HVandrelcam h, int* nAmount);
VANDRELCAM_API HRESULT Vandrelcam_put_VignetMidPointInt(HVandrelcam h, int nMidPoint);
VANDRELCAM_API HRESULT Vandrelcam_get_VignetMidPointInt(HVandrelcam h, int* nMidPoint);
/* The histogram once per request (HISTOGRAM option: every frame). */
VANDRELCAM_API HRESULT Vandrelcam_GetHistogram(HVandrelcam h,
                                               PVANDRELCAM_HISTOGRAM_CALLBACK funHistogram,
                                               void* ctxHistogram);
VANDRELCAM_API HRESULT Vandrelcam_GetHistogramV2(HVandrelcam h,
                                                 PVANDRELCAM_HISTOGRAM_CALLBACK_V2 funHistogramV2,
                                                 void* ctxHistogramV2);

/* ==== Field corrections and defect tables ================================= */

VANDRELCAM_API HRESULT Vandrelcam_FfcOnce(HVandrelcam h);
VANDRELCAM_API HRESULT Vandrelcam_FfcOnePush(HVandrelcam h);
VANDRELCAM_API HRESULT Vandrelcam_DfcOnce(HVandrelcam h);
VANDRELCAM_API HRESULT Vandrelcam_DfcOnePush(HVandrelcam h);
VANDRELCAM_API HRESULT Vandrelcam_FpncOnce(HVandrelcam h);
/* Correction files: the paths are wide text (UTF-16) in the Windows build. */
#if defined(_WIN32)
typedef wchar_t VandrelcamPathChar;
#else
typedef char VandrelcamPathChar;
#endif
VANDRELCAM_API HRESULT Vandrelcam_FfcImport(HVandrelcam h, const VandrelcamPathChar* filePath);
VANDRELCAM_API HRESULT Vandrelcam_FfcExport(HVandrelcam h, const VandrelcamPathChar* filePath);
VANDRELCAM_API HRESULT Vandrelcam_DfcImport(HVandrelcam h, const VandrelcamPathChar* filePath);
VANDRELCAM_API HRESULT Vandrelcam_DfcExport(HVandrelcam h, const VandrelcamPathChar* filePath);
VANDRELCAM_API HRESULT Vandrelcam_FpncImport(HVandrelcam h, const VandrelcamPathChar* filePath);
VANDRELCAM_API HRESULT Vandrelcam_FpncExport(HVandrelcam h, const VandrelcamPathChar* filePath);
/* Defect table in the camera: bytes moved, or a failure code. */
VANDRELCAM_API HRESULT DllReadDefect(HVandrelcam h, unsigned length, void* buffer);
VANDRELCAM_API HRESULT DllWriteDefect(HVandrelcam h, unsigned length, const void* buffer);
VANDRELCAM_API HRESULT DllResetDefect(HVandrelcam h);
/* Sensor offset table; length in the low 8 bits. */
VANDRELCAM_API HRESULT DllWrAdOffset(HVandrelcam h, const void* data, unsigned length);
VANDRELCAM_API HRESULT DllRdAdOffset(HVandrelcam h, void* data, unsigned length);

/* ==== Temperature, cooling and options ==================================== */

/* Cooler target in tenths of a degree Celsius, low 16 bits as a signed value. */
VANDRELCAM_API HRESULT Vandrelcam_put_Temperature(HVandrelcam h, int nTemperature);
VANDRELCAM_API HRESULT Vandrelcam_get_Temperature(HVandrelcam h, short* pTemperature);
/* The highest fan speed (or a failure code). */
VANDRELCAM_API HRESULT Vandrelcam_get_FanMaxSpeed(HVandrelcam h);
VANDRELCAM_API HRESULT Vandrelcam_put_Option(HVandrelcam h, unsigned iOption, int iValue);
VANDRELCAM_API HRESULT Vandrelcam_get_Option(HVandrelcam h, unsigned iOption, int* piValue);
/* put_Option with ISP. */
VANDRELCAM_API HRESULT DllIspEnable(HVandrelcam h, int value);

/* ==== Device input/output, memory and raw access ========================== */

/* Odd types read into *outVal, even types write inVal (VANDRELCAM_IOCONTROLTYPE_*). */
VANDRELCAM_API HRESULT Vandrelcam_IoControl(HVandrelcam h, unsigned ioLineNumber, unsigned nType,
                                            int inVal, int* outVal);
/* Each value in its low 16 bits; state 2 blinks with the period in milliseconds. */
VANDRELCAM_API HRESULT Vandrelcam_put_LEDState(HVandrelcam h, unsigned iLed, unsigned iState,
                                               unsigned iPeriod);
/* Results of the memory, serial and pipe reads and writes: bytes moved or a failure code. */
VANDRELCAM_API HRESULT Vandrelcam_read_EEPROM(HVandrelcam h, unsigned addr, unsigned char* pBuffer,
                                              unsigned nBufferLen);
VANDRELCAM_API HRESULT Vandrelcam_write_EEPROM(HVandrelcam h, unsigned addr,
                                               const unsigned char* pBuffer, unsigned nBufferLen);
VANDRELCAM_API HRESULT DllRdEEPROM(HVandrelcam h, unsigned addr, unsigned char* pBuffer,
                                   unsigned nBufferLen);
VANDRELCAM_API HRESULT DllWrEEPROM(HVandrelcam h, unsigned addr, const unsigned char* pBuffer,
                                   unsigned nBufferLen);
VANDRELCAM_API HRESULT Vandrelcam_read_UART(HVandrelcam h, unsigned char* pBuffer,
                                            unsigned nBufferLen);
VANDRELCAM_API HRESULT Vandrelcam_write_UART(HVandrelcam h, const unsigned char* pBuffer,
                                             unsigned nBufferLen);
VANDRELCAM_API HRESULT Vandrelcam_read_Pipe(HVandrelcam h, unsigned pipeId, void* pBuffer,
                                            unsigned nBufferLen);
VANDRELCAM_API HRESULT Vandrelcam_write_Pipe(HVandrelcam h, unsigned pipeId, const void* pBuffer,
                                             unsigned nBufferLen);
VANDRELCAM_API HRESULT Vandrelcam_feed_Pipe(HVandrelcam h, unsigned pipeId);
/* User flash: action 0 to 6 in the low 24 bits. */
VANDRELCAM_API HRESULT Vandrelcam_rwc_Flash(HVandrelcam h, unsigned action, unsigned addr,
                                            unsigned len, void* pData);
VANDRELCAM_API HRESULT DllRwcFlash(HVandrelcam h, unsigned action, unsigned addr, unsigned len,
                                   void* pData);
VANDRELCAM_API HRESULT DllWriteFlashBlock(HVandrelcam h, const void* data, unsigned length,
                                          unsigned flashAddress, unsigned blockLength);
/* One vendor control request: the switch, request and request type count
   with their low 8 bits, index and value with their low 16 bits. */
VANDRELCAM_API HRESULT DllVenReq(HVandrelcam h, unsigned maskSwitch, unsigned request,
                                 unsigned requestType, unsigned index, unsigned value, void* data,
                                 unsigned length, unsigned* pTransferred);
/* Arms hardware event eventCode (low 16 bits). */
VANDRELCAM_API HRESULT DllSetHwEvent(HVandrelcam h, unsigned eventCode, int bOn, void* data,
                                     unsigned value1, unsigned value2);
/* Direction 0 to 3 with a duration in milliseconds; direction 4 takes none. */
VANDRELCAM_API HRESULT Vandrelcam_ST4PlusGuide(HVandrelcam h, unsigned nDirect, unsigned nDuration);
/* S_OK while a guide pulse runs, S_FALSE when none does. */
VANDRELCAM_API HRESULT Vandrelcam_ST4PlusGuideState(HVandrelcam h);

/* ==== Identity, names and settings ======================================== */

VANDRELCAM_API HRESULT Vandrelcam_get_SerialNumber(HVandrelcam h, char sn[32]);
VANDRELCAM_API HRESULT Vandrelcam_get_FwVersion(HVandrelcam h, char fwver[16]);
VANDRELCAM_API HRESULT Vandrelcam_get_HwVersion(HVandrelcam h, char hwver[16]);
VANDRELCAM_API HRESULT Vandrelcam_get_ProductionDate(HVandrelcam h, char pdate[10]);
VANDRELCAM_API HRESULT Vandrelcam_get_FpgaVersion(HVandrelcam h, char fpgaver[16]);
VANDRELCAM_API HRESULT Vandrelcam_get_Revision(HVandrelcam h, unsigned short* pRevision);
VANDRELCAM_API const OrvixcamModelInfo* Vandrelcam_query_Model(HVandrelcam h);
/* The name stored in the camera, at most 63 characters. */
VANDRELCAM_API HRESULT Vandrelcam_set_Name(HVandrelcam h, const char* name);
VANDRELCAM_API HRESULT Vandrelcam_query_Name(HVandrelcam h, char name[VANDRELCAM_NAME_LEN]);
/* Writes the camera's settings to cfgFile. */
VANDRELCAM_API HRESULT Vandrelcam_export_Cfg(HVandrelcam h, const char* cfgFile);

/* ==== Lens and focus ====================================================== */

VANDRELCAM_API HRESULT Vandrelcam_get_FocusMotor(HVandrelcam h, OrvixcamFocusMotor* pFocusMotor);
VANDRELCAM_API HRESULT Vandrelcam_get_LensInfo(HVandrelcam h, OrvixcamLensInfo* pInfo);
VANDRELCAM_API HRESULT Vandrelcam_get_AFState(HVandrelcam h, OrvixcamAFState* pState);
VANDRELCAM_API HRESULT Vandrelcam_put_AFMode(HVandrelcam h, unsigned mode);
/* x, y and width all 0 select the automatic region. */
VANDRELCAM_API HRESULT Vandrelcam_put_AFRoi(HVandrelcam h, unsigned xOffset, unsigned yOffset,
                                            unsigned xWidth, unsigned yHeight);
VANDRELCAM_API HRESULT Vandrelcam_put_AFAperture(HVandrelcam h, unsigned char iAperture);
VANDRELCAM_API HRESULT Vandrelcam_put_AFFMPos(HVandrelcam h, int iFMPos);
/* Auto-focus adapter command. */
VANDRELCAM_API HRESULT Vandrelcam_AAF(HVandrelcam h, int action, int outVal, void* inVal);

/* ==== Network camera access =============================================== */

/* Raw access by kind letter ('E', 'H', 'I', 'M', 'N', 'O', 'P', 'S'), in the low 8 bits. */
VANDRELCAM_API HRESULT DllGigeRead(HVandrelcam h, int kind, unsigned length, void* buffer);
VANDRELCAM_API HRESULT DllGigeWrite(HVandrelcam h, int kind, unsigned length, const void* data);
VANDRELCAM_API HRESULT DllGigeVendor(HVandrelcam h, const OrvixcamVendorCommand* pCommand,
                                     int value);

/* ==== Windows builds only =================================================
   The Windows library exports these. The frame entries below are compiled by
   every build of the library (and seen here while it builds); the others do
   not export them. */
#if defined(_WIN32) || defined(VANDRELCAM_BUILDING)
#define VANDRELCAM_WINDOWS_API VANDRELCAM_API

/* Push mode with the 40-byte frame information. */
typedef void (*PVANDRELCAM_DATA_CALLBACK_V3)(const void* pData, const OrvixcamFrameInfoV3* pInfo,
                                             int bSnap, void* ctxData);
/* Pull mode whose events are posted to the window hWnd as the message nMsg
   (wParam the event code, lParam 0); hWnd, nMsg and the handle must all be
   non-zero. */
VANDRELCAM_WINDOWS_API HRESULT Vandrelcam_StartPullModeWithWndMsg(HVandrelcam h, void* hWnd,
                                                                  unsigned nMsg);
VANDRELCAM_WINDOWS_API HRESULT Vandrelcam_StartPushModeV4(HVandrelcam h,
                                                          PVANDRELCAM_DATA_CALLBACK_V3 funData,
                                                          void* ctxData,
                                                          PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                          void* ctxEvent);
/* The one-push temperature/tint balance (Vandrelcam_AwbOnce). */
VANDRELCAM_WINDOWS_API HRESULT Vandrelcam_put_TempTintInit(HVandrelcam h,
                                                           PVANDRELCAM_TEMPTINT_CALLBACK funTT,
                                                           void* ctxTT);
/* Compatibility stubs: no process mode exists. put_ProcessMode changes
   nothing and answers 0; get_ProcessMode writes 0 and answers 0. A null
   handle gets 0x80070057, as everywhere. */
VANDRELCAM_WINDOWS_API HRESULT Vandrelcam_put_ProcessMode(HVandrelcam h, unsigned nProcessMode);
VANDRELCAM_WINDOWS_API HRESULT Vandrelcam_get_ProcessMode(HVandrelcam h, unsigned* pnProcessMode);

#if defined(_WIN32)
#define VANDRELCAM_STACK_LINES 16     /* most lines DllDumpStack writes */
#define VANDRELCAM_STACK_LINE_LEN 512 /* wide characters of each line, NUL included */

/* The device nodes above a camera, from its parent up to the first ACPI node,
   one line each: "name[provider;version;yyyymmdd;manufacturer;hardware id]".
   Line i goes into lines[i], cut to fit VANDRELCAM_STACK_LINE_LEN; a null
   entry ends the array. Nothing is written for an unknown camera. */
VANDRELCAM_WINDOWS_API void DllDumpStack(const wchar_t* id, wchar_t* lines[VANDRELCAM_STACK_LINES]);

/* The process's guide port, without opening a camera: the first camera whose
   model guides (ST4) and whose device opens, else the guide adapter.
   DllST4Connect(non-zero) connects (1, or 0 when no port is found; a held
   port is kept), DllST4Connect(0) releases (1). DllST4PlusGuide sends a pulse
   of direction 0 to 3 (4 stops one) for nDuration ms: on a camera the
   request's HRESULT, on the adapter 1 sent / 0 not sent; E_INVALIDARG (camera)
   or 0 (adapter) for a direction above 4; E_UNEXPECTED with no port.
   DllST4PlusGuideState: 1 while a pulse runs, else 0. */
VANDRELCAM_WINDOWS_API int DllST4Connect(int bConnect);
VANDRELCAM_WINDOWS_API HRESULT DllST4PlusGuide(unsigned nDirect, unsigned nDuration);
VANDRELCAM_WINDOWS_API int DllST4PlusGuideState(void);
/* Vandrelcam_ST4PlusGuide and Vandrelcam_ST4PlusGuideState under a second name. */
VANDRELCAM_WINDOWS_API HRESULT HandleST4PlusGuide(HVandrelcam h, unsigned nDirect, unsigned nDuration);
VANDRELCAM_WINDOWS_API HRESULT HandleST4PlusGuideState(HVandrelcam h);
#endif
#endif

#ifdef __cplusplus
}
#endif

/* ==== Checked layouts ===================================================== */

#if defined(__cplusplus)
#define VANDRELCAM_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define VANDRELCAM_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
#define VANDRELCAM_ASSERT_NAME2(line) vandrelcam_layout_check_##line
#define VANDRELCAM_ASSERT_NAME(line) VANDRELCAM_ASSERT_NAME2(line)
#define VANDRELCAM_STATIC_ASSERT(cond, msg) \
    typedef char VANDRELCAM_ASSERT_NAME(__LINE__)[(cond) ? 1 : -1]
#endif

VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamResolution) == 8, "OrvixcamResolution layout");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamFrameInfo) == 64, "frame information is 64 bytes");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamFrameInfo, timestamp) == 16, "frame information layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamFrameInfo, shutterseq) == 24, "frame information layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamFrameInfo, expotime) == 28, "frame information layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamFrameInfo, expogain) == 32, "frame information layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamFrameInfo, blacklevel) == 34, "frame information layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamFrameInfo, brightness) == 40, "frame information layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamFrameInfo, brightpercent) == 44,
                         "frame information layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamFrameInfo, focuscount) == 48, "frame information layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamFrameInfo, focussum) == 56, "frame information layout");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamFrameInfoV2) == 24, "OrvixcamFrameInfoV2 is 24 bytes");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamFrameInfoV3) == 40, "OrvixcamFrameInfoV3 is 40 bytes");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamFrameInfoV3, blacklevel) == 34, "V3 layout");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamImageHeader) == 40, "the image header is 40 bytes");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamImageHeader, planes) == 12, "image header layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamImageHeader, compression) == 16, "image header layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamImageHeader, sizeimage) == 20, "image header layout");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamRect) == 16, "OrvixcamRect layout");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamSelfTriggerSettings) == 36,
                         "self-trigger settings are 36 bytes");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamSelfTriggerSettings, expogain) == 28,
                         "self-trigger layout");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamAFState) == 12, "OrvixcamAFState layout");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamFocusMotor) == 28, "OrvixcamFocusMotor layout");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamVendorCommand) == 16, "vendor command is 16 bytes");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamDeviceV2, id) == 64 * sizeof(VANDRELCAM_IDCHAR),
                         "OrvixcamDeviceV2 layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamDeviceV2, model) == 128 * sizeof(VANDRELCAM_IDCHAR),
                         "OrvixcamDeviceV2 layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamLensInfo, reqfocuspos) == 24, "OrvixcamLensInfo layout");
/* Records with pointers have their sizes on 64-bit platforms. */
#if UINTPTR_MAX > 0xFFFFFFFFu
#if defined(_WIN32)
VANDRELCAM_STATIC_ASSERT(sizeof(wchar_t) == 2, "wide text is UTF-16");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamDeviceV2) == 264, "OrvixcamDeviceV2 is 264 bytes");
#else
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamDeviceV2) == 136, "OrvixcamDeviceV2 is 136 bytes");
#endif
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamDeviceLegacy) == 136, "OrvixcamDeviceLegacy is 136 bytes");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamModelInfo) == 176, "OrvixcamModelInfo layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamModelInfo, flag) == 8, "OrvixcamModelInfo layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamModelInfo, xpixsz) == 36, "OrvixcamModelInfo layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamModelInfo, res) == 44, "OrvixcamModelInfo layout");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamModelLegacy) == 152, "OrvixcamModelLegacy layout");
VANDRELCAM_STATIC_ASSERT(offsetof(OrvixcamModelLegacy, res) == 24, "OrvixcamModelLegacy layout");
VANDRELCAM_STATIC_ASSERT(sizeof(OrvixcamLensInfo) == 48, "OrvixcamLensInfo is 48 bytes");
#endif

#endif /* VANDRELCAM_H */
