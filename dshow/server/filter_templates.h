#pragma once
// The server's 44 class templates, in the class factory's search order: the
// generic filter, the 16 per-camera filters (their CLSIDs differ in one
// digit, the camera's slot) and the 27 property pages. Entries 0 to 16 carry
// the filter setup record.
#include <array>
#include <cstddef>
#include <cstdint>

#include "win/win_types.h"

namespace vandrel::dshow {

enum class TemplateKind : uint8_t { kGenericFilter, kCameraFilter, kPropertyPage };

struct FilterTemplate {
    const win::WCHAR* name;
    win::Guid clsid;
    TemplateKind kind;
    int8_t cameraSlot;      // 0 to 15 for a per-camera filter, else -1
    const char* pageClass;  // the page's class ("CSize10PropertyPage"), else null
    bool HasSetupRecord() const { return kind != TemplateKind::kPropertyPage; }
};

constexpr size_t kTemplateCount = 44;
constexpr size_t kCameraSlots = 16;

const std::array<FilterTemplate, kTemplateCount>& FilterTemplates();

// The CLSID of the per-camera filter of `slot` (0 to 15), entry slot + 1:
// {8A09A751-A475-4A68-8E30-6D9788FkA357} with k the slot's hexadecimal digit.
win::Guid CameraFilterClsid(uint8_t slot);

// The template of `clsid`, or null.
const FilterTemplate* FindTemplate(const win::Guid& clsid);

}  // namespace vandrel::dshow
