#pragma once
#include <string>
// Identity constants of the library, valid for its whole lifetime.

namespace vandrel {

constexpr const char* kLibraryVersion = "3.12.20261221";
constexpr const char* kLibraryPrefix = "Vandrelcam";
constexpr const char* kCompanyName = "Vandrel";
constexpr const char* kCameraName = "VandrelCam";

// The name a host stored with DllAppName; empty when none.
std::string AppName();

}  // namespace vandrel
