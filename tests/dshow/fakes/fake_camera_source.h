#pragma once
// Connected cameras as the test sets them, counting the enumerations.
#include <vector>

#include "dshow/server/camera_source.h"

namespace vandrel::dshow::test {

class FakeCameraSource final : public CameraSource {
  public:
    std::vector<CameraEntry> Enumerate() override {
        ++enumerations;
        return cameras;
    }
    // Adds "Name N" with id "id-N" (and its model name).
    void AddNumbered(size_t n);

    std::vector<CameraEntry> cameras;
    int enumerations = 0;
};

}  // namespace vandrel::dshow::test
