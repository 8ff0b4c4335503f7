#pragma once
// The system seams the data source runs on, in one bundle: the DLL hands the
// Win32 bodies, native tests the fakes.
#include "twain/source/dialog_windows.h"
#include "twain/xfer/save_file_dialog.h"
#include "win/binary_files.h"
#include "win/global_memory.h"
#include "win/process_modules.h"
#include "win/registry.h"

namespace vandrel::twain {

struct SourceServices {
    win::GlobalMemory& memory;
    win::Registry& registry;
    win::ProcessModules& modules;
    win::BinaryFiles& files;
    DialogWindows& dialogs;
    SaveFileDialog& saveDialog;
};

}  // namespace vandrel::twain
