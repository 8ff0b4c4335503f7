#pragma once
// The program's ground floor (app/common): what cameras, panels, measurement,
// views and the shell all use. Here: fixed texts, switches and tables of the
// desktop program, and the global translation table.

class MapLoader;

// Texts are 8-bit; callers take them as Latin-1.
const char* get__SVNREVISION();
const char* get__APP_NAME();
const char* get__CFG_NAME();
const char* get__APP_ORG_NAME();
const char* get__APP_ORG_DOMAIN();
const char* get__LIB_ORVIXCAM();
const char* get__LIB_ORVIXNAM();
const char* get__APP_VERSION();
const char* get__DEVNAME_ABCE();
const char* get__DEVNAME_ABCD();
const char* get__DEVNAME_0547();
// The operating system the program was built for, named in the about box.
const char* get__PLATFORM_NAME();

bool g__EXTRA_BAR();
bool get__SUPPORT_SCAM();
bool get__SUPPORT_NAM();

extern int g_langcnt;
extern int g_zoomcnt;
extern const int g_zoom[13];

constexpr int TOOLBARSIZE = 22;
constexpr int ICONBUTTONHEIGHT = 60;

// Every fixed pixel size passes through here, so that a screen-dependent
// scale can be added in one place.
int DpiScale(int pixels);

extern MapLoader* g_ml;
