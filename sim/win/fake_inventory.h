#pragma once
// The device inventory of a machine: DOS device names that resolve and, per
// device-interface class, the interface paths of its present devices.
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "sim/win/fake_journal.h"
#include "win/device_inventory.h"

namespace vandrel::winsim {

class FakeInventory final : public win::DeviceInventory {
  public:
    explicit FakeInventory(FakeJournal& journal) : journal_(journal) {}

    // "orvixcam-3-1234": a camera of the camera driver.
    void AddDosName(const win::WideString& name);
    // A device of the class with the interface `path`, after those added before.
    void AddInterface(const win::Guid& interfaceClass, const win::WideString& path);

    bool DosNameResolves(const win::WCHAR* name) override;
    std::vector<win::WideString> InterfacePaths(const win::Guid& interfaceClass) override;

  private:
    FakeJournal& journal_;
    std::mutex mutex_;
    std::set<win::WideString> dosNames_;
    std::vector<std::pair<win::Guid, win::WideString>> interfaces_;
};

}  // namespace vandrel::winsim
