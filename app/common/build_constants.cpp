/*
 * Supplies the program's fixed names, version text and feature switches through plain functions,
 * and defines the globals that the header declares extern. The texts are string literals, so
 * callers must neither free nor change them.
 */
#include "common/build_constants.h"

const char* get__SVNREVISION() {
    return "1204.20261221";
}
const char* get__APP_NAME() {
    return "Ostrivo2.0Ziv";
}
const char* get__CFG_NAME() {
    return "Ostrivo2.0Ziv";
}
const char* get__APP_ORG_NAME() {
    return "VANDRELWERK";
}
const char* get__APP_ORG_DOMAIN() {
    return "vandrelwerk.example";
}
const char* get__LIB_ORVIXCAM() {
    return "vandrelcam";
}
const char* get__LIB_ORVIXNAM() {
    return "vandrelnam";
}
const char* get__APP_VERSION() {
    return "2.1";
}
const char* get__DEVNAME_ABCE() {
    return "Vandrel UVC ABCE";
}
const char* get__DEVNAME_ABCD() {
    return "Vandrel UVC ABCD";
}
const char* get__DEVNAME_0547() {
    return "Vandrel UVC 0547";
}

// Chosen by the preprocessor at build time; any target that is neither Apple nor Windows reports
// Linux.
const char* get__PLATFORM_NAME() {
#if defined(__APPLE__)
    return "macOS";
#elif defined(_WIN32)
    return "Windows";
#else
    return "Linux";
#endif
}

bool g__EXTRA_BAR() {
    return true;
}
bool get__SUPPORT_SCAM() {
    return true;
}
bool get__SUPPORT_NAM() {
    return true;
}

int g_langcnt = 0;
int g_zoomcnt = 0;
// The length must match the 13 in the header's declaration.
const int g_zoom[13] = {10, 15, 20, 25, 33, 50, 67, 75, 100, 150, 200, 300, 400};

int DpiScale(int pixels) {
    return pixels;
}

// Stays null until other code assigns it.
MapLoader* g_ml = nullptr;
