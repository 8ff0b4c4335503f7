#pragma once
// A simulated camera at 127.0.0.2 and an engine of the test's own that found
// it: the start the session tests and the camera-object tests share, with
// the camera's journal of requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/net/description_codec.h"
#include "sim/net/sim_camera.h"
#include "tests/net/engine_fixture.h"
#include "tests/net/private_network.h"

namespace nettest {

class DiscoveredCameraTest : public ::testing::Test {
  protected:
    // Where a fixture's camera answers: its key and its command port (the
    // stream port is the next one), so fixtures never share a camera.
    struct Site {
        const char* key;
        uint16_t port;
    };

    // Starts the camera and the engine and waits until the engine found it.
    void StartAndDiscover(const Site& site, vandrel::GDesc desc, double fps) {
        REQUIRE_PRIVATE_NETWORK();
        netsim::SimConfig config;
        config.ip = "127.0.0.2";
        desc.key = site.key;
        desc.port = site.port;
        desc.streamPort = static_cast<uint16_t>(site.port + 1);
        config.desc = desc;
        config.framesPerSecond = fps;
        camera = std::make_unique<netsim::SimCamera>(config);
        ASSERT_TRUE(camera->Start());
        engine = std::make_unique<TestEngine>();
        ASSERT_TRUE(WaitUntil([&] { return engine->engine->CameraCount() == 1; }, 3000));
    }
    // The engine stops before it and the camera go.
    void TearDown() override {
        if (engine) engine->engine->Stop();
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

    std::unique_ptr<netsim::SimCamera> camera;
    std::unique_ptr<TestEngine> engine;
};

}  // namespace nettest
