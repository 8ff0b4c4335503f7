// Any bytes as a settings file, read as INI or JSON (the first byte picks)
// into the settings tree and written out again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/private_flags.h"
#include "settings/implcfg.h"

namespace {

std::string ScratchPath(const char* kind) {
    return "/tmp/vandrel-fuzz-" + std::to_string(getpid()) + "." + kind;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    vandrel::g_privateFlags &= ~vandrel::kFlagIgnoreStoredSettings;
    const bool json = data[0] & 1;
    const std::string path = ScratchPath(json ? "json" : "ini");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    {
        const std::string params = std::string(json ? "json=" : "ini=") + path;
        vandrel::Implcfg cfg("Model06", params.c_str());
        cfg.getIntOr("expotime", 0);
        cfg.getText("pgt");
        const std::string out = path + ".out";
        cfg.writeFile(out.c_str());
        std::remove(out.c_str());
    }
    std::remove(path.c_str());
    return 0;
}
