#pragma once
// The camera device that each new connection of the plug-in gets.
#include "twain/source/data_source.h"

namespace vandrel::twain {

DeviceFactory CameraDeviceFactory();

}  // namespace vandrel::twain
