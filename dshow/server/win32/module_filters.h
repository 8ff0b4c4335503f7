#pragma once
// The module's COM classes: its 44 templates as the class factory serves
// them (the filters made over the module's cameras; the property pages that
// the page table makes), and the filter that DshowOpenCamera makes.
#if defined(_WIN32)
#include "dshow/base/win32/class_factory.h"
#include "dshow/filter/camera_holders.h"

namespace vandrel::dshow {

// The process's shared open cameras.
CameraHolders& ModuleCameraHolders();

const CFactoryTemplate* ModuleTemplates();
int ModuleTemplateCount();

// A new generic filter open on camera `index`, with one reference; null on
// any failure.
::IUnknown* OpenCameraFilter(unsigned index);

}  // namespace vandrel::dshow
#endif
