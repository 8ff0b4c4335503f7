#pragma once
// What the data source does differently for particular host programs.
#include <cstring>

#include "twain/protocol/twain_protocol.h"
#include "win/registry.h"

namespace vandrel::twain {

// The calling program's file name without its folder, from the process's
// module path (at most 260 characters).
win::WideString HostExecutableName(win::WideView modulePath);

// One host application's loop sends every message through MSG_PROCESSEVENT,
// the source's own included: for it the source takes none.
bool SkipsEventProcessing(const TW_IDENTITY& application, win::WideView hostExecutable);

// Whether the image copy exchanges red and blue: on for one host by default,
// then the setting "BGR" followed by the host's file name decides.
bool SwapsRedBlue(win::Registry& registry, win::WideView hostExecutable);
// That setting's value name: "BGR" followed by the host's file name.
win::WideString ByteOrderSettingName(win::WideView hostExecutable);

}  // namespace vandrel::twain
