#pragma once
// The camera device that each new connection of the plug-in gets.
#include "twain/device/frame_copy.h"
#include "twain/device/image_rows.h"
#include "twain/source/data_source.h"

namespace vandrel::twain {

// `source` is read when a device is made: the display it sizes its windows
// by, and the host's byte and row order for the copies.
DeviceFactory CameraDeviceFactory(CDataSource* const& source);

// The copy's touches for the source's host application.
inline CopyTouches CopyTouchesOf(const CDataSource& source) {
    return {HostWantsRowsFlipped(source.applicationIdentity()), source.swapRedBlue()};
}

}  // namespace vandrel::twain
