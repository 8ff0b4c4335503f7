#pragma once
// The Windows services that a host's own handles need inside the camera
// object: waits on the host's events (the cancel event of pullax and
// pullaxstill) and posting to the host's windows (the window-message route of
// the events). The Windows start-up installs the system's bodies; native
// tests install the fakes of sim/win. Without them a cancel event is never
// seen set and nothing is posted.
#include "win/events.h"
#include "win/window_messages.h"

namespace vandrel {

struct HostSeams {
    win::Events* events = nullptr;
    win::WindowMessages* messages = nullptr;
};

// Process-wide; a later call replaces the earlier one.
void InstallHostSeams(const HostSeams& seams);
HostSeams InstalledHostSeams();

// The host's event is set now (a wait of no time; an auto-reset event is
// reset by it). False without an event or without the events seam.
bool HostEventIsSet(void* event);

}  // namespace vandrel
