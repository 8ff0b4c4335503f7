#pragma once
// The camera device that each new connection of the plug-in gets.
#include "twain/device/frame_copy.h"
#include "twain/device/image_rows.h"
#include "twain/panels/source_switches.h"
#include "twain/source/data_source.h"

namespace vandrel::twain {

// `source` is read when a device is made: the display it sizes its windows
// by, and the host's byte and row order for the copies.
DeviceFactory CameraDeviceFactory(CDataSource* const& source);

// The copy's touches for the source's host application.
inline CopyTouches CopyTouchesOf(const CDataSource& source) {
    return {HostWantsRowsFlipped(source.applicationIdentity()), source.swapRedBlue()};
}

// The Global panel's settings on the process's one data source, which may
// not exist yet or any more.
class DataSourceSwitches final : public SourceSwitches {
  public:
    DataSourceSwitches(CDataSource* const& source, win::Registry& registry)
        : source_(source), registry_(registry) {}
    win::Registry& Registry() override { return registry_; }
    bool SwapRedBlue() const override { return source_ && source_->swapRedBlue(); }
    void SetSwapRedBlue(bool swap) override {
        if (source_) source_->setSwapRedBlue(swap);
    }
    win::WideString HostExecutable() const override {
        return source_ ? source_->hostExecutable() : win::WideString();
    }

  private:
    CDataSource* const& source_;
    win::Registry& registry_;
};

}  // namespace vandrel::twain
