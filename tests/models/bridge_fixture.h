#pragma once
// The bridge models on their simulated camera: one interface over their
// device classes, the fixture that plugs and opens one, and the camera's
// journal read as the sequence the drivers write (format and state requests,
// bridge and sensor registers, identity reads).
#include <memory>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "models/bridge/bridge_models.h"
#include "sim/usb/profiles/bridge_profile.h"
#include "usb/frame_read.h"
#include "usb/usb_protocol.h"

namespace vandrel::test {

// A bridge camera's firmware: its own small revision numbers (from 2 the
// bridge answers the bulk-stop poll), register writes as IN requests.
constexpr uint16_t kBridgeRevision = 3;

class BridgeDriver {
  public:
    virtual ~BridgeDriver() = default;
    virtual BridgeDevice& Device() = 0;
    virtual HRESULT Open() = 0;
    virtual HRESULT Start(int32_t resolution) = 0;
    virtual HRESULT Still(int32_t resolution, uint8_t on) = 0;
    virtual int32_t Read(uint8_t* data, int32_t w, int32_t h, const DeviceRect* region,
                         const RunFlag* running) = 0;
    virtual FrameReadShape Shape(int32_t w, int32_t h, const DeviceRect* region) = 0;
};

template <class M>
class BridgeDriverOf : public BridgeDriver {
  public:
    BridgeDriverOf(const char* id, const OrvixcamModelInfo* info, ModelPipeline& pipeline)
        : model_(id, info, nullptr, pipeline) {}
    BridgeDevice& Device() override { return model_; }
    HRESULT Open() override { return model_.OpenDevice(); }
    HRESULT Start(int32_t resolution) override { return model_.StartCamera(resolution); }
    HRESULT Still(int32_t resolution, uint8_t on) override {
        return model_.StillCapture(resolution, on, 0);
    }
    int32_t Read(uint8_t* data, int32_t w, int32_t h, const DeviceRect* region,
                 const RunFlag* running) override {
        return model_.ReadRawFrame(data, w, h, region, running);
    }
    FrameReadShape Shape(int32_t w, int32_t h, const DeviceRect* region) override {
        return model_.FrameReadOf(w, h, region);
    }

  private:
    M model_;
};

inline std::unique_ptr<BridgeDriver> MakeBridgeDriver(modelids::Model model, const char* id,
                                                      const OrvixcamModelInfo* info,
                                                      ModelPipeline& pipeline) {
    switch (model) {
        case modelids::kModel03:
            return std::make_unique<BridgeDriverOf<CModel03>>(id, info, pipeline);
        case modelids::kModel05:
            return std::make_unique<BridgeDriverOf<CModel05>>(id, info, pipeline);
        case modelids::kModel07:
            return std::make_unique<BridgeDriverOf<CModel07>>(id, info, pipeline);
        case modelids::kModel13:
            return std::make_unique<BridgeDriverOf<CModel13>>(id, info, pipeline);
        case modelids::kModel14:
            return std::make_unique<BridgeDriverOf<CModel14>>(id, info, pipeline);
        case modelids::kModel16:
            return std::make_unique<BridgeDriverOf<CModel16>>(id, info, pipeline);
        case modelids::kModel24:
            return std::make_unique<BridgeDriverOf<CModel24>>(id, info, pipeline);
        default:
            return nullptr;
    }
}

// One step of a bridge camera's journal.
struct BridgeStep {
    enum Kind : char {
        kSensor = 'S',    // sensor register write (reg, value)
        kBridge = 'B',    // bridge register write (reg, value)
        kFormat = 'F',    // format request (width, height)
        kMode = 'M',      // legacy stream control (mode)
        kIdentity = 'I',  // the identity wait's reads (one step however many)
    };
    char kind;
    uint16_t a = 0;
    uint16_t b = 0;

    bool operator==(const BridgeStep& o) const { return kind == o.kind && a == o.a && b == o.b; }
};
using BridgeSteps = std::vector<BridgeStep>;

inline std::ostream& operator<<(std::ostream& out, const BridgeStep& s) {
    char text[32];
    snprintf(text, sizeof text, "%c{0x%04x, %u}", s.kind, s.a, s.b);
    return out << text;
}

// The journal as bridge steps; other requests (self check, bulk-stop polls,
// version reads ...) are left out.
inline BridgeSteps BridgeJournal(const usbsim::Device& cam) {
    const std::vector<usbsim::RegisterWrite> writes = cam.RegisterWrites();
    size_t next = 0;
    BridgeSteps out;
    for (const usbsim::JournalEntry& e : cam.Journal()) {
        if (e.kind != usbsim::JournalKind::kControl) continue;
        while (next < writes.size() && writes[next].seq < e.seq) ++next;
        switch (e.request) {
            case usbproto::kReqBridgeFormat:
                out.push_back({BridgeStep::kFormat, e.value, e.index});
                break;
            case usbproto::kReqLegacyStream:
                out.push_back({BridgeStep::kMode, e.value, 0});
                break;
            case usbproto::kReqReadReg:
                if (e.IsIn() && e.length == 3 &&
                    (out.empty() || out.back().kind != BridgeStep::kIdentity))
                    out.push_back({BridgeStep::kIdentity});
                break;
            case usbproto::kReqWriteReg:
            case usbproto::kReqBridgeReg:
                if (next < writes.size() && writes[next].seq == e.seq)
                    out.push_back({e.request == usbproto::kReqBridgeReg ? BridgeStep::kBridge
                                                                        : BridgeStep::kSensor,
                                   writes[next].reg, writes[next].value});
                break;
            default:
                break;
        }
    }
    return out;
}

// A register list as steps of one kind.
inline BridgeSteps StepsOf(char kind, const uint16_t* list, size_t words) {
    BridgeSteps out;
    for (size_t i = 0; i + 1 < words; i += 2) out.push_back({kind, list[i], list[i + 1]});
    return out;
}
inline BridgeSteps StepsOf(char kind, std::initializer_list<uint16_t> list) {
    return StepsOf(kind, list.begin(), list.size());
}
template <size_t N>
BridgeSteps StepsOf(char kind, const uint16_t (&list)[N]) {
    return StepsOf(kind, list, N);
}

inline BridgeSteps Join(std::initializer_list<BridgeSteps> parts) {
    BridgeSteps out;
    for (const BridgeSteps& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class BridgeTest : public ModelTest {
  protected:
    // Plugs the model's camera behind the bridge (its link's row), builds
    // the device and opens it at the highest speed; the journal starts empty.
    BridgeDriver& OpenBridge(modelids::Model model, bool usb2 = false,
                             uint16_t revision = kBridgeRevision) {
        row = &Row(model, usb2);
        const modelids::ModelIdentity& identity = modelids::Identity(model);
        spec = usbsim::PlugSpec{};
        spec.bus = 1;
        spec.address = 20;
        spec.productId = identity.twinName && !usb2 ? identity.usb3[0] : identity.usb2[0];
        spec.revision = revision;
        bridge = std::make_shared<usbsim::BridgeProfile>(model);
        spec.profile = bridge;
        cam = usbsim::Plug(spec);
        id = IdOf(spec);
        driver = MakeBridgeDriver(model, id.c_str(), &row->info, pipeline);
        pipeline.device = &driver->Device();
        pipeline.speed = static_cast<uint16_t>(row->info.maxspeed);
        EXPECT_EQ(driver->Open(), S_OK);
        cam.ClearJournal();
        pipeline.calls.clear();
        return *driver;
    }

    // Reads one frame of resolution `res` (of `region` when given) and tells
    // whether it is an exact frame of the camera's stream.
    bool ReadsExactFrame(int res, const DeviceRect* region = nullptr) {
        const auto w = static_cast<int32_t>(row->info.res[res].width);
        const auto h = static_cast<int32_t>(row->info.res[res].height);
        const FrameReadShape shape = driver->Shape(w, h, region);
        std::vector<uint8_t> frame(shape.frameBytes);
        RunFlag running{1};
        if (driver->Read(frame.data(), w, h, region, &running) != kFrameComplete) return false;
        std::shared_ptr<usbsim::FrameStream> stream;
        cam.Access([&](usbsim::CameraCore&) { stream = bridge->CurrentStream(); });
        return stream && stream->FrameLength() == shape.frameBytes &&
               stream->Pattern().Identify(frame.data(), frame.size()) >= 0;
    }

    const ModelEntry* row = nullptr;
    usbsim::PlugSpec spec;
    std::string id;
    std::shared_ptr<usbsim::BridgeProfile> bridge;
    std::unique_ptr<BridgeDriver> driver;
};

}  // namespace vandrel::test
