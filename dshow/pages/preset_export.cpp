/*
 * Writes a byte vector through an ExportFiles object and turns the outcome into 0 or a message
 * code.
 */
#include "dshow/pages/preset_export.h"

#include "dshow/shared/preset_messages.h"

namespace vandrel::pages {

int WritePresetFile(ExportFiles& files, const win::WCHAR* path, const std::vector<uint8_t>& image) {
    std::FILE* file = path ? files.OpenBinaryWrite(path) : nullptr;
    if (!file) return kPresetOpenFailed;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // fclose flushes buffered bytes, so a write error may surface only here; it also releases the
    // handle before Remove.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return 0;
    files.Remove(path);
    return kPresetExportFailed;
}

}  // namespace vandrel::pages
