#pragma once
// Test ground of the update interface and the firmware update through the C
// interface: a network camera whose device keeps its flash and its firmware
// block in memory (the flash access and the raw network access of a network
// camera), an engine that builds it, and the recorders of the update's pauses
// and progress.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "camera_fixture.h"
#include "settings/firmware/flash_status.h"

namespace vandrel::test {

// What a network camera keeps of its flash and firmware block; shared by the
// camera objects built for it, so it outlives the handle an update closes.
struct NetFlashState {
    std::vector<uint32_t> commands;
    std::vector<uint8_t> flash, block;
    int busyAnswers = 0, erases = 0, resets = 0;
    struct Led {
        uint8_t led, state;
        uint16_t period;
    };
    std::vector<Led> leds;
};

// A network device with a flash of 1024-byte pages and a firmware block.
class FlashNetDevice : public FakeNetDevice {
  public:
    FlashNetDevice(const OrvixcamModelInfo* model, std::shared_ptr<NetFlashState> state)
        : FakeNetDevice(model), s(std::move(state)) {}

    HRESULT FlashOp(uint32_t command, uint32_t address, void* buffer, uint32_t length) override {
        s->commands.push_back(command);
        switch (command) {
            case kNetFlashWritePage:
                if (s->flash.size() < address + length) s->flash.resize(address + length, 0xFF);
                std::memcpy(s->flash.data() + address, buffer, length);
                return S_OK;
            case kNetFlashReadPage:
                for (uint32_t i = 0; i < length; ++i)
                    static_cast<uint8_t*>(buffer)[i] =
                        address + i < s->flash.size() ? s->flash[address + i] : 0xFF;
                return static_cast<HRESULT>(length);
            case kNetFlashBusyTest:
                return s->busyAnswers-- > 0 ? E_PENDING : S_OK;
            case kNetFlashErase:
                s->flash.clear();
                ++s->erases;
                return S_OK;
            case kNetFlashTimeout:
                return 3000;
            default:
                return E_INVALIDARG;
        }
    }
    HRESULT GigeWrite(int8_t kind, uint32_t length, const void* data) override {
        if (kind != 'E') return E_INVALIDARG;
        s->block.assign(static_cast<const uint8_t*>(data),
                        static_cast<const uint8_t*>(data) + length);
        return S_OK;
    }
    HRESULT GigeRead(int8_t kind, uint32_t length, void* data) override {
        if (kind != 'E') return E_INVALIDARG;
        const uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(s->block.size()));
        std::memcpy(data, s->block.data(), n);
        return static_cast<HRESULT>(n);
    }
    HRESULT ResetDevice() override { return ++s->resets, S_OK; }
    HRESULT SetLedState(uint8_t led, uint8_t state, uint16_t period) override {
        s->leds.push_back({led, state, period});
        return S_OK;
    }
    HRESULT GetFpgaVersionText(char* text, size_t size) override {
        return std::snprintf(text, size, "net-fpga"), S_OK;
    }

    std::shared_ptr<NetFlashState> s;
};

class FlashNetCamera : public BaseImpl {
  public:
    FlashNetCamera(std::shared_ptr<NetCamera> camera, std::unique_ptr<Implcfg> cfg,
                   uint32_t frameBytes, std::shared_ptr<NetFlashState> state)
        : BaseImpl(frameBytes, camera->Model(), std::move(cfg)),
          net(std::move(camera)),
          device(net->Model(), std::move(state)) {
        pipeline.device = &device;
        SetDevice(&device, nullptr);
        SetPipeline(&pipeline);
    }
    HRESULT StartCamera(int32_t) override { return E_NOTIMPL; }
    void StopCamera() override {}
    void StillCapture(int32_t, uint8_t, uint8_t) override {}
    void StillFrame(StillFrameResult&, void*, void*, uint8_t, const RunFlag*, uint32_t) override {}

    std::shared_ptr<NetCamera> net;
    FlashNetDevice device;
    FakePipeline pipeline;
};

class FlashNetEngine : public FakeNetworkEngine {
  public:
    std::unique_ptr<BaseImpl> BuildCamera(std::shared_ptr<NetCamera> camera,
                                          std::unique_ptr<Implcfg> cfg,
                                          uint32_t frameBytes) override {
        auto object =
            std::make_unique<FlashNetCamera>(std::move(camera), std::move(cfg), frameBytes, state);
        object->device.closes = &closes;
        return object;
    }

    std::shared_ptr<NetFlashState> state = std::make_shared<NetFlashState>();
};

inline std::vector<uint32_t>& UpdatePauses() {
    static std::vector<uint32_t> pauses;
    return pauses;
}
inline void RecordUpdatePause(uint32_t ms) {
    UpdatePauses().push_back(ms);
}
inline void RecordPercent(unsigned percent, void* context) {
    static_cast<std::vector<unsigned>*>(context)->push_back(percent);
}

}  // namespace vandrel::test
