#pragma once
// The Sony-sensor models on their simulated camera: the fixture that plugs
// and opens Model21 or Model22 with a pipeline of the chosen depth, and the
// camera's journal read as the sequence the drivers write (register writes,
// sensor writes through the window, flush requests, register reads).
#include <memory>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "models/sony/model21.h"
#include "models/sony/model22.h"
#include "pipeline/pixel_formats.h"
#include "sim/usb/profiles/sony_fpga_profile.h"
#include "usb/frame_read.h"
#include "usb/usb_protocol.h"

namespace vandrel::test {

// The model pipeline with a choice of pixel depth.
class SonyPipeline : public FakePipeline {
  public:
    bool IsUshortPipeline() const override { return deep; }
    bool deep = false;
};

// One step of a Sony-sensor camera's journal.
struct SonyStep {
    enum Kind : char {
        kWrite = 'W',  // control register write (reg, value)
        kFlush = 'F',  // flush request
        kRead = 'R',   // control register read (reg; its pair of requests is one step)
    };
    char kind;
    uint16_t reg = 0;
    uint16_t value = 0;

    bool operator==(const SonyStep& o) const {
        return kind == o.kind && reg == o.reg && value == o.value;
    }
};
using SonySteps = std::vector<SonyStep>;

inline std::ostream& operator<<(std::ostream& out, const SonyStep& s) {
    char text[40];
    if (s.kind == SonyStep::kWrite && (s.reg & 0xFFF0) == 0x1000)
        snprintf(text, sizeof text, "S%u{0x%02x, 0x%02x}", s.reg & 0xF, s.value >> 8,
                 s.value & 0xFF);
    else
        snprintf(text, sizeof text, "%c{0x%04x, %u}", s.kind, s.reg, s.value);
    return out << text;
}

inline SonyStep W(uint16_t reg, uint16_t value) {
    return {SonyStep::kWrite, reg, value};
}
// Sensor register `reg` of `page` <- data, through the register window.
inline SonyStep S(uint8_t reg, uint8_t data, uint8_t page = 0) {
    return {SonyStep::kWrite, static_cast<uint16_t>(0x1000 | page),
            static_cast<uint16_t>((reg << 8) | data)};
}
inline SonyStep F() {
    return {SonyStep::kFlush};
}
inline SonyStep R(uint16_t reg) {
    return {SonyStep::kRead, reg};
}

inline SonySteps Join(std::initializer_list<SonySteps> parts) {
    SonySteps out;
    for (const SonySteps& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The journal as steps; other requests (open, ISP version ...) are left out.
inline SonySteps SonyJournal(const usbsim::Device& cam) {
    const std::vector<usbsim::RegisterWrite> writes = cam.RegisterWrites();
    const uint16_t mask = cam.MaskWord();
    size_t next = 0;
    bool secondRead = false;  // the next read request completes a read step
    SonySteps out;
    for (const usbsim::JournalEntry& e : cam.Journal()) {
        if (e.kind != usbsim::JournalKind::kControl) continue;
        while (next < writes.size() && writes[next].seq < e.seq) ++next;
        const bool read = e.request == usbproto::kReqReadReg && e.IsIn() && e.length == 2;
        if (e.request == usbproto::kReqFlush) {
            out.push_back(F());
        } else if (e.request == usbproto::kReqWriteReg && next < writes.size() &&
                   writes[next].seq == e.seq) {
            out.push_back(W(writes[next].reg, writes[next].value));
        } else if (read) {
            const SonyStep step = R(static_cast<uint16_t>(e.index ^ mask));
            if (secondRead && out.back() == step) {
                secondRead = false;
            } else {
                out.push_back(step);
                secondRead = true;
            }
            continue;
        }
        secondRead = false;
    }
    return out;
}

// Where `part` appears as a contiguous run in `all`, or -1.
inline long FindSteps(const SonySteps& all, const SonySteps& part, size_t from = 0) {
    if (part.empty() || all.size() < part.size()) return -1;
    for (size_t i = from; i + part.size() <= all.size(); ++i)
        if (std::equal(part.begin(), part.end(), all.begin() + static_cast<long>(i)))
            return static_cast<long>(i);
    return -1;
}

class SonyTest : public ModelTest {
  protected:
    // Plugs the model's camera (its USB 3 row, or with `usb2` its twin) with
    // the Sony-sensor profile; `configure` runs on the profile before the
    // plug (FPGA version, image-processor version ...).
    void PlugSony(modelids::Model model, bool usb2,
                  const std::function<void(usbsim::SonyFpgaProfile&)>& configure = {}) {
        row = &Row(model, usb2);
        const modelids::ModelIdentity& identity = modelids::Identity(model);
        spec = usbsim::PlugSpec{};
        spec.bus = 1;
        spec.address = 40;
        spec.productId = usb2 ? identity.usb2[0] : identity.usb3[0];
        spec.speed = usb2 ? LIBUSB_SPEED_HIGH : LIBUSB_SPEED_SUPER;
        sony = std::make_shared<usbsim::SonyFpgaProfile>(model);
        if (configure) configure(*sony);
        spec.profile = sony;
        cam = usbsim::Plug(spec);
        id = IdOf(spec);
        pipeline.speed = static_cast<uint16_t>(row->info.maxspeed);
        pipeline.exposure = 10000;
    }

    // Builds the model's device on the plugged camera and opens it; the
    // journal starts empty.
    template <class M>
    M& Build(std::unique_ptr<M>& device) {
        device = std::make_unique<M>(id.c_str(), &row->info, nullptr, pipeline);
        pipeline.device = device.get();
        EXPECT_EQ(device->OpenDevice(), S_OK);
        cam.ClearJournal();
        pipeline.calls.clear();
        return *device;
    }

    CModel22& OpenModel22(bool usb2 = false,
                          const std::function<void(usbsim::SonyFpgaProfile&)>& configure = {}) {
        PlugSony(modelids::kModel22, usb2, configure);
        return Build(m22);
    }
    CModel21& OpenModel21(uint16_t fpga, uint8_t ispVersion = 0, bool usb2 = false) {
        PlugSony(modelids::kModel21, usb2, [&](usbsim::SonyFpgaProfile& p) {
            p.SetFpgaVersion(fpga);
            p.SetIspVersion(ispVersion);
        });
        return Build(m21);
    }

    // Reads one frame of `w` x `h` (of `region` when given) at the pipeline's
    // depth through the device's frame-record read, into `frame`; whether it
    // came whole and its pixels are an exact frame of the camera's stream.
    template <class M>
    bool ReadsExactFrame(M& device, int32_t w, int32_t h, const DeviceRect* region = nullptr) {
        const FrameReadShape shape = device.FrameReadOf(w, h, region);
        frame.assign(shape.frameBytes, 0);
        record = FrontBuffer{};
        record.data = frame.data();
        record.pixelFormat = pipeline.deep ? kFormatRaw12 : kFormatRaw8;
        RunFlag running{1};
        if (device.ReadFrameRecord(record, w, h, region, &running) != kFrameComplete) return false;
        std::shared_ptr<usbsim::FrameStream> stream;
        uint32_t trailer = 0;
        cam.Access([&](usbsim::CameraCore&) {
            stream = sony->CurrentStream();
            trailer = sony->TrailerBytes();
        });
        return IsPatternFrame(frame, stream.get(), trailer);
    }

    const ModelEntry* row = nullptr;
    usbsim::PlugSpec spec;
    std::string id;
    std::shared_ptr<usbsim::SonyFpgaProfile> sony;
    SonyPipeline pipeline;
    std::unique_ptr<CModel21> m21;
    std::unique_ptr<CModel22> m22;
    std::vector<uint8_t> frame;
    FrontBuffer record;
};

}  // namespace vandrel::test
