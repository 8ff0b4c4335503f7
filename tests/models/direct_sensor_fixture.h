#pragma once
// The models whose sensor the camera reaches directly, of family B groups L,
// S1 and S2 and Model25, Model26, on their simulated camera: one interface
// over their device classes, the fixture that plugs and opens one, and the
// camera's journal read as the sequence the drivers write (sensor register
// writes, the vendor requests between them, identity reads).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "models/driver/usb_pipeline.h"
#include "models/familyB/group_l.h"
#include "models/familyB/model15.h"
#include "models/familyB/model17.h"
#include "models/familyB/model18.h"
#include "models/familyB/model19.h"
#include "models/familyB/model20.h"
#include "models/familyC/model25.h"
#include "models/familyC/model26.h"
#include "sim/usb/profiles/direct_sensor_profile.h"
#include "usb/frame_read.h"
#include "usb/usb_protocol.h"

namespace vandrel::test {

class SensorDriver {
  public:
    virtual ~SensorDriver() = default;
    virtual CmosModelDevice& Device() = 0;
    virtual HRESULT Open() = 0;
    virtual HRESULT Start(int32_t resolution) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Still(int32_t resolution, uint8_t on) = 0;
    virtual int32_t Read(uint8_t* data, int32_t w, int32_t h, const DeviceRect* region,
                         const RunFlag* running) = 0;
    virtual FrameReadShape Shape(int32_t w, int32_t h, const DeviceRect* region) = 0;
    // The model's own speed change (E_NOTIMPL where the pipeline's serves).
    virtual HRESULT OwnSetSpeed(uint16_t level, bool force) = 0;
};

template <class M>
class SensorDriverOf : public SensorDriver {
  public:
    SensorDriverOf(const char* id, const OrvixcamModelInfo* info, ModelPipeline& pipeline)
        : model_(id, info, nullptr, pipeline) {}
    CmosModelDevice& Device() override { return model_; }
    HRESULT Open() override { return model_.OpenDevice(); }
    HRESULT Start(int32_t resolution) override { return model_.StartCamera(resolution); }
    HRESULT Stop() override { return model_.StopCamera(); }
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
    HRESULT OwnSetSpeed(uint16_t level, bool force) override {
        if constexpr (HasOwnSetSpeed<M>::value)
            return model_.SetSpeed(level, force);
        else
            return (void)level, (void)force, E_NOTIMPL;
    }
    M& Model() { return model_; }

  private:
    M model_;
};

inline std::unique_ptr<SensorDriver> MakeSensorDriver(modelids::Model model, const char* id,
                                                      const OrvixcamModelInfo* info,
                                                      ModelPipeline& pipeline) {
    switch (model) {
        case modelids::kModel10:
            return std::make_unique<SensorDriverOf<CModel10>>(id, info, pipeline);
        case modelids::kModel11:
            return std::make_unique<SensorDriverOf<CModel11>>(id, info, pipeline);
        case modelids::kModel12:
            return std::make_unique<SensorDriverOf<CModel12>>(id, info, pipeline);
        case modelids::kModel15:
            return std::make_unique<SensorDriverOf<CModel15>>(id, info, pipeline);
        case modelids::kModel17:
            return std::make_unique<SensorDriverOf<CModel17>>(id, info, pipeline);
        case modelids::kModel18:
            return std::make_unique<SensorDriverOf<CModel18>>(id, info, pipeline);
        case modelids::kModel19:
            return std::make_unique<SensorDriverOf<CModel19>>(id, info, pipeline);
        case modelids::kModel20:
            return std::make_unique<SensorDriverOf<CModel20>>(id, info, pipeline);
        case modelids::kModel25:
            return std::make_unique<SensorDriverOf<CModel25>>(id, info, pipeline);
        case modelids::kModel26:
            return std::make_unique<SensorDriverOf<CModel26>>(id, info, pipeline);
        default:
            return nullptr;
    }
}

// One step of the camera's journal.
struct SensorStep {
    enum Kind : char {
        kWrite = 'S',     // sensor register write (reg, value)
        kRequest = 'R',   // vendor request (code, value): legacy stream, speed or clock, mode
        kIdentity = 'I',  // the identity wait's reads (one step however many)
    };
    char kind;
    uint16_t a = 0;
    uint16_t b = 0;

    bool operator==(const SensorStep& o) const { return kind == o.kind && a == o.a && b == o.b; }
};
using SensorSteps = std::vector<SensorStep>;

inline std::ostream& operator<<(std::ostream& out, const SensorStep& s) {
    char text[32];
    snprintf(text, sizeof text, "%c{0x%04x, %u}", s.kind, s.a, s.b);
    return out << text;
}

// The journal as steps; other requests (self check, bulk-stop polls ...) are
// left out.
inline SensorSteps SensorJournal(const usbsim::Device& cam) {
    const std::vector<usbsim::RegisterWrite> writes = cam.RegisterWrites();
    size_t next = 0;
    SensorSteps out;
    for (const usbsim::JournalEntry& e : cam.Journal()) {
        if (e.kind != usbsim::JournalKind::kControl) continue;
        while (next < writes.size() && writes[next].seq < e.seq) ++next;
        if (next < writes.size() && writes[next].seq == e.seq) {
            out.push_back({SensorStep::kWrite, writes[next].reg, writes[next].value});
            continue;
        }
        switch (e.request) {
            case usbproto::kReqLegacyStream:
            case usbsim::DirectSensorProfile::kReqResolution:
                out.push_back({SensorStep::kRequest, e.request, e.value});
                break;
            case usbproto::kReqReadReg:
            case usbproto::kReqReadRegAlt:
                if (!e.IsIn() && e.length == 0)
                    out.push_back({SensorStep::kRequest, e.request, e.value});
                else if (e.length == 3 && (out.empty() || out.back().kind != SensorStep::kIdentity))
                    out.push_back({SensorStep::kIdentity});
                break;
            default:
                break;
        }
    }
    return out;
}

// Register pairs as write steps, pauses (register 0xFFFF) left out.
inline SensorSteps WriteSteps(const uint16_t* list, size_t words) {
    SensorSteps out;
    for (size_t i = 0; i + 1 < words; i += 2)
        if (list[i] != kListPause) out.push_back({SensorStep::kWrite, list[i], list[i + 1]});
    return out;
}
inline SensorSteps WriteSteps(std::initializer_list<uint16_t> list) {
    return WriteSteps(list.begin(), list.size());
}
template <size_t N>
SensorSteps WriteSteps(const uint16_t (&list)[N]) {
    return WriteSteps(list, N);
}
inline SensorSteps Request(uint16_t request, uint16_t value) {
    return {{SensorStep::kRequest, request, value}};
}
inline SensorSteps IdentityReads() {
    return {{SensorStep::kIdentity}};
}
inline SensorSteps Join(std::initializer_list<SensorSteps> parts) {
    SensorSteps out;
    for (const SensorSteps& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Whether `part` stands in `all` as a contiguous run.
inline bool Contains(const SensorSteps& all, const SensorSteps& part) {
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

class DirectSensorTest : public ModelTest {
  protected:
    // Plugs the model's camera, builds the device and opens it at the
    // highest speed with a 10 ms exposure; the journal starts empty.
    SensorDriver& OpenSensor(modelids::Model model, bool secondVariant = false,
                             uint16_t revision = usbproto::kNewFirmwareRevision) {
        row = &Row(model, true);
        spec = usbsim::PlugSpec{};
        spec.bus = 1;
        spec.address = 40;
        spec.productId = modelids::Identity(model).usb2[0];
        spec.revision = revision;
        sensor = std::make_shared<usbsim::DirectSensorProfile>(model, secondVariant);
        spec.profile = sensor;
        cam = usbsim::Plug(spec);
        id = IdOf(spec);
        driver = MakeSensorDriver(model, id.c_str(), &row->info, pipeline);
        pipeline.device = &driver->Device();
        pipeline.speed = static_cast<uint16_t>(row->info.maxspeed);
        EXPECT_EQ(driver->Open(), S_OK);
        cam.ClearJournal();
        pipeline.calls.clear();
        return *driver;
    }
    // Closes the device and unplugs every camera (for tables of models).
    void Unplug() {
        driver.reset();
        usbsim::Reset();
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
        cam.Access([&](usbsim::CameraCore&) { stream = sensor->CurrentStream(); });
        return stream && stream->FrameLength() == shape.frameBytes &&
               stream->Pattern().Identify(frame.data(), frame.size()) >= 0;
    }
    // The sensor register writes since the journal was cleared.
    SensorSteps WrittenSince() const {
        SensorSteps out;
        for (const SensorStep& s : SensorJournal(cam))
            if (s.kind == SensorStep::kWrite) out.push_back(s);
        return out;
    }

    const ModelEntry* row = nullptr;
    usbsim::PlugSpec spec;
    std::string id;
    std::shared_ptr<usbsim::DirectSensorProfile> sensor;
    std::unique_ptr<SensorDriver> driver;
};

}  // namespace vandrel::test
