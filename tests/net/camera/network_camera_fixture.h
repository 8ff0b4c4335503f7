#pragma once
// A simulated network camera found by an engine of the test's own, which the
// library's open road and enumeration use as their running engine: the C
// interface reaches the camera as a host would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "api/open/network_engine.h"
#include "net/gnet.h"
#include "sim/net/description_codec.h"
#include "sim/net/sim_camera.h"
#include "tests/net/discovered_camera.h"
#include "vandrelcam.h"

namespace nettest {

// The minimal description with a 32-byte trailer that carries the frame
// number, a timestamp (1 tick = 1 unit) and the exposure time, each where
// both the discovery's checks and the hand-off accept it.
inline vandrel::GDesc TrailerDescription() {
    vandrel::GDesc d = netsim::MinimalDescription();
    d.extrabytes = 32;
    d.tsclock = 1.0;
    d.frameinfo = {{0, 8}, {1, 16}, {2, 28}};
    return d;
}

class NetworkCameraTest : public DiscoveredCameraTest {
  protected:
    static constexpr const char* kId = "~NETCAM";

    // Starts the camera at 127.0.0.2 and the engine, and waits until the
    // engine found it; the library then sees this engine as the running one.
    void Discover(vandrel::GDesc desc = netsim::MinimalDescription(), double fps = 100) {
        StartAndDiscover({"NETCAM", 42020}, std::move(desc), fps);
        if (HasFatalFailure() || IsSkipped()) return;
        seam = vandrel::MakeNetworkEngineSeam(*engine->engine);
        vandrel::SetRunningNetworkEngine(seam.get());
    }
    // Opens the camera through the C interface; null on failure.
    HVandrelcam Open(const std::string& suffix = "") {
        return Vandrelcam_Open((std::string(kId) + suffix).c_str());
    }
    void TearDown() override {
        vandrel::SetRunningNetworkEngine(nullptr);
        if (engine) engine->engine->Stop();
        seam.reset();
        DiscoveredCameraTest::TearDown();
    }

    size_t Count(uint8_t type) const {
        size_t n = 0;
        for (const netsim::Request& r : camera->Journal()) n += r.type == type;
        return n;
    }

    std::unique_ptr<vandrel::NetworkEngine> seam;
};

}  // namespace nettest
