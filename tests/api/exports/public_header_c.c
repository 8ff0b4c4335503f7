/* A C host's view of the public header. Built once as C99 and once as C11
   with pedantic errors, so a C++-only construct in the header fails the
   build; the layout table lets the C++ test compare the two views. */
#include "layout_probes.h"

#ifndef VANDREL_C_LAYOUT_FN
#error "VANDREL_C_LAYOUT_FN names this unit's layout function"
#endif

#define PROBE_SIZE(type) {#type, sizeof(type)},
#define PROBE_FIELD(type, field) {#type "." #field, offsetof(type, field)},

static const struct VandrelLayoutProbe kProbes[] = {VANDREL_LAYOUT_PROBES(PROBE_SIZE, PROBE_FIELD)};

/* The constants are integer constant expressions a C host can use in static
   initialisers and case labels. */
static const uint32_t kCodes[] = {VANDRELCAM_FOURCC_GBRG, VANDRELCAM_FOURCC_YYYY,
                                  VANDRELCAM_OPTION_MOTOR_POS | 3u,
                                  (uint32_t)VANDRELCAM_CORRECTION_AVERAGE(16)};
static const uint64_t kFlags = MF_MONO | MF_ACCESSORY | MF_NETWORK;
static const char kPixelFormatSeen[VANDRELCAM_PIXELFORMAT_COUNT] = {0};

static int IsFrameEvent(unsigned code) {
    switch (code) {
        case VANDRELCAM_EVENT_IMAGE:
        case VANDRELCAM_EVENT_STILLIMAGE:
            return 1;
        case VANDRELCAM_EVENT_ERROR:
        case VANDRELCAM_EVENT_DISCONNECTED:
        default:
            return 0;
    }
}

/* Host callbacks of every form convert to the header's callback types. */
static void OnEvent(unsigned code, void* ctx) {
    (void)IsFrameEvent(code), (void)ctx;
}
static void OnData(const void* data, const OrvixcamImageHeader* header, int snap, void* ctx) {
    (void)data, (void)header, (void)snap, (void)ctx;
}
static void OnDataV2(const void* data, const OrvixcamFrameInfoV2* info, int snap, void* ctx) {
    (void)data, (void)info, (void)snap, (void)ctx;
}
static void OnContext(void* ctx) {
    (void)ctx;
}
static void OnTempTint(int temp, int tint, void* ctx) {
    (void)temp, (void)tint, (void)ctx;
}
static void OnGain(const int gain[3], void* ctx) {
    (void)gain, (void)ctx;
}
static void OnBlack(const unsigned short sub[3], void* ctx) {
    (void)sub, (void)ctx;
}
static void OnHistogram(const float y[256], const float r[256], const float g[256],
                        const float b[256], void* ctx) {
    (void)y, (void)r, (void)g, (void)b, (void)ctx;
}
static void OnHistogramV2(const unsigned* hist, unsigned flag, void* ctx) {
    (void)hist, (void)flag, (void)ctx;
}
static void OnDemosaic(unsigned fourcc, int w, int h, const void* in, void* out,
                       unsigned char depth, void* ctx) {
    (void)fourcc, (void)w, (void)h, (void)in, (void)out, (void)depth, (void)ctx;
}
static void OnProgress(unsigned percent, void* ctx) {
    (void)percent, (void)ctx;
}

struct HostCallbacks {
    PVANDRELCAM_EVENT_CALLBACK event;
    PVANDRELCAM_DATA_CALLBACK data;
    PVANDRELCAM_DATA_CALLBACK_V2 dataV2;
    PVANDRELCAM_EXPOSURE_CALLBACK exposure;
    PVANDRELCAM_CHROME_CALLBACK chrome;
    PVANDRELCAM_TEMPTINT_CALLBACK tempTint;
    PVANDRELCAM_WBGAIN_CALLBACK gain;
    PVANDRELCAM_BLACKBALANCE_CALLBACK black;
    PVANDRELCAM_HISTOGRAM_CALLBACK histogram;
    PVANDRELCAM_HISTOGRAM_CALLBACK_V2 histogramV2;
    PVANDRELCAM_DEMOSAIC_CALLBACK demosaic;
    PVANDRELCAM_HOTPLUG_CALLBACK hotPlug;
    PVANDRELCAM_PROGRESS_CALLBACK progress;
};

static const struct HostCallbacks kCallbacks = {
    OnEvent, OnData,      OnDataV2,      OnContext,  OnContext, OnTempTint, OnGain,
    OnBlack, OnHistogram, OnHistogramV2, OnDemosaic, OnContext, OnProgress};

size_t VANDREL_C_LAYOUT_FN(const struct VandrelLayoutProbe** probes) {
    (void)kCodes, (void)kFlags, (void)kPixelFormatSeen, (void)kCallbacks;
    *probes = kProbes;
    return sizeof kProbes / sizeof kProbes[0];
}
