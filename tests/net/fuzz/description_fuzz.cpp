// libFuzzer target: any bytes as the body of a new camera's discovery reply
// go through the reader, the camera checks and the default-format check.
// Build with clang: the target fuzz_net_description of tests/net.
#include <cstddef>
#include <cstdint>

#include "net/description.h"
#include "net/description_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vandrel::GDesc identity;
    vandrel::UnpackIdentity(data, size, identity);
    vandrel::GDesc desc;
    if (!vandrel::gige_unpack(data, size, "127.0.0.2", desc)) return 0;
    vandrel::fix_camera(desc);
    vandrel::fix_deffmt(desc);
    for (unsigned r = 0; r < desc.res.size(); ++r) {
        vandrel::MinLineLength(desc, r, false, {});
        vandrel::MinLineLength(desc, r, true, {1, 1, 9, 9});
    }
    vandrel::MakeDisplayName(desc);
    return 0;
}
