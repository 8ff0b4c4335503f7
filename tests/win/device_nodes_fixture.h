#pragma once
// A machine's device tree on the fake configuration manager, bound by name
// as the library binds it, with the camera nodes the tests use.
#include <gtest/gtest.h>

#include <memory>

#include "sim/win/fake_services.h"
#include "win/config_manager.h"
#include "win/utf16.h"

namespace vandrel::win::test {

inline WideString W(const std::string& text) {
    return WidenUtf8(text);
}

class DeviceNodesTest : public ::testing::Test {
  protected:
    ConfigManager* Manager() {
        if (!manager_) manager_ = BindConfigManager(fakes_.modules);
        return manager_.get();
    }
    winsim::FakeConfigManager& cm() { return fakes_.cfgmgr; }

    // A USB camera node below a hub, with its instance and hardware ids.
    DevInst AddCamera(const std::string& instanceId, const std::string& hardwareId,
                      DevInst parent = 0) {
        const DevInst node = cm().AddNode(W(instanceId), parent);
        cm().SetString(node, kDeviceInstanceId, W(instanceId));
        cm().SetStringList(node, kDeviceHardwareIds, {W(hardwareId), W("USB\\VID_0547")});
        return node;
    }

    winsim::FakeWinServices fakes_;
    std::unique_ptr<ConfigManager> manager_;
};

}  // namespace vandrel::win::test
