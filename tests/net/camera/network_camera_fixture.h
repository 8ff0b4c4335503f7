#pragma once
// A simulated network camera found by an engine of the test's own, which the
// library's open road and enumeration use as their running engine: the C
// interface reaches the camera as a host would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api/open/network_engine.h"
#include "net/gnet.h"
#include "sim/net/description_codec.h"
#include "sim/net/sim_camera.h"
#include "tests/net/engine_fixture.h"
#include "tests/net/private_network.h"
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

class NetworkCameraTest : public ::testing::Test {
  protected:
    static constexpr const char* kId = "~NETCAM";

    // Starts the camera at 127.0.0.2 and the engine, and waits until the
    // engine found it; the library then sees this engine as the running one.
    void Discover(vandrel::GDesc desc = netsim::MinimalDescription(), double fps = 100) {
        REQUIRE_PRIVATE_NETWORK();
        netsim::SimConfig config;
        config.ip = "127.0.0.2";
        desc.key = "NETCAM";
        desc.port = 42020;
        desc.streamPort = 42021;
        config.desc = desc;
        config.framesPerSecond = fps;
        camera = std::make_unique<netsim::SimCamera>(config);
        ASSERT_TRUE(camera->Start());
        engine = std::make_unique<TestEngine>();
        ASSERT_TRUE(WaitUntil([&] { return engine->engine->CameraCount() == 1; }, 3000));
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
        engine.reset();
        camera.reset();
    }

    // Requests of one para and type the camera received.
    std::vector<netsim::Request> Journal(uint32_t para, uint8_t type = 'P') const {
        std::vector<netsim::Request> picked;
        for (const netsim::Request& r : camera->Journal())
            if (r.para == para && r.type == type) picked.push_back(r);
        return picked;
    }
    size_t Count(uint8_t type) const {
        size_t n = 0;
        for (const netsim::Request& r : camera->Journal()) n += r.type == type;
        return n;
    }

    std::unique_ptr<netsim::SimCamera> camera;
    std::unique_ptr<TestEngine> engine;
    std::unique_ptr<vandrel::NetworkEngine> seam;
};

}  // namespace nettest
