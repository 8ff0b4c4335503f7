/*
 * Appends cameras numbered on from the current count, so with two present AddNumbered(2) adds
 * "Name 3" with "id-3" and "Name 4" with "id-4".
 */
#include "fake_camera_source.h"

#include <string>

#include "win/utf16.h"

namespace vandrel::dshow::test {

void FakeCameraSource::AddNumbered(size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const size_t number = cameras.size() + 1;
        CameraEntry entry;
        entry.displayName = win::WidenUtf8("Name " + std::to_string(number));
        entry.id = win::WidenUtf8("id-" + std::to_string(number));
        entry.modelName = VWTEXT("ModelT");
        cameras.push_back(entry);
    }
}

}  // namespace vandrel::dshow::test
