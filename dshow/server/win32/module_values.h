#pragma once
// The server module's process-wide values: its handle (for its resources),
// the screen's resolution the property pages scale their drawing by, and
// whether the host is one of the hosts that get neutral proc-amp values.
#if defined(_WIN32)
#include <windows.h>

namespace vandrel::dshow {

// Set at process attach.
void SetServerModule(HINSTANCE module);
HINSTANCE ServerModule();
// LOGPIXELSX of the screen, read at the first call and not in DllMain, whose
// loader lock a device context must not be taken under.
int PageDpi();
// Computed at process attach from the host executable's file name.
bool LenientHost();

}  // namespace vandrel::dshow
#endif
