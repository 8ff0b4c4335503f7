#pragma once
// Model23 on its simulated camera: the fixture that plugs and opens it with a
// pipeline of the chosen depth, precise frame rate and bandwidth, and the
// camera's journal read as the steps the driver sends (single register
// writes, bulk writes with their triples and pauses, flush and pause
// requests, register reads).
#include <memory>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "models/sony/model23.h"
#include "pipeline/pixel_formats.h"
#include "sim/usb/profiles/model23_profile.h"
#include "usb/frame_read.h"
#include "usb/usb_protocol.h"

namespace vandrel::test {

// The model pipeline with the precise frame rate, the bandwidth and a depth.
class Model23Pipeline : public FakePipeline {
  public:
    bool IsUshortPipeline() const override { return deep; }
    uint32_t PreciseFrameRate() const override { return precise; }
    uint8_t Bandwidth() const override { return bandwidth; }
    HRESULT SetPrecise(uint32_t value) override {
        calls.push_back("SetPrecise");
        precise = value;
        return CallExpoProcTime();
    }

    bool deep = false;
    uint32_t precise = 150;
    uint8_t bandwidth = 100;
};

// One step of Model23's journal.
struct M23Step {
    enum Kind : char {
        kWrite = 'W',   // single control register write (reg, value)
        kBulk = '[',    // a bulk write of `value` triples; its triples follow
        kTriple = 'T',  // a register write inside a bulk write (reg, value)
        kWait = 'P',    // a pause inside a bulk write (value ms)
        kFlush = 'F',   // flush request
        kPause = 'Z',   // stream pause request (value = on)
        kRead = 'R',    // control register read (its pair of requests is one step)
    };
    char kind;
    uint16_t reg = 0;
    uint16_t value = 0;

    bool operator==(const M23Step& o) const {
        return kind == o.kind && reg == o.reg && value == o.value;
    }
};
using M23Steps = std::vector<M23Step>;

inline std::ostream& operator<<(std::ostream& out, const M23Step& s) {
    char text[48];
    if ((s.kind == M23Step::kWrite || s.kind == M23Step::kTriple) && (s.reg & 0xFFF0) == 0x1000)
        snprintf(text, sizeof text, "%cS%u{0x%02x, 0x%02x}", s.kind, s.reg & 0xF, s.value >> 8,
                 s.value & 0xFF);
    else
        snprintf(text, sizeof text, "%c{0x%04x, %u}", s.kind, s.reg, s.value);
    return out << text;
}

namespace m23 {

inline M23Step W(uint16_t reg, uint16_t value) {
    return {M23Step::kWrite, reg, value};
}
inline M23Step T(uint16_t reg, uint16_t value) {
    return {M23Step::kTriple, reg, value};
}
// Sensor register `reg` of `page` <- data inside a bulk write.
inline M23Step TS(uint8_t reg, uint8_t data, uint8_t page = 0) {
    return T(static_cast<uint16_t>(0x1000 | page), static_cast<uint16_t>((reg << 8) | data));
}
// The same as a single write.
inline M23Step S(uint8_t reg, uint8_t data) {
    return W(0x1000, static_cast<uint16_t>((reg << 8) | data));
}
inline M23Step P(uint16_t ms) {
    return {M23Step::kWait, 0xFFFF, ms};
}
inline M23Step F() {
    return {M23Step::kFlush};
}
inline M23Step Z(uint16_t on) {
    return {M23Step::kPause, 0, on};
}
inline M23Step R(uint16_t reg) {
    return {M23Step::kRead, reg};
}
// A bulk write of these triples.
inline M23Steps Bulk(std::initializer_list<M23Step> triples) {
    M23Steps out{{M23Step::kBulk, 0, static_cast<uint16_t>(triples.size())}};
    out.insert(out.end(), triples.begin(), triples.end());
    return out;
}
inline M23Steps Bulk(const M23Steps& triples) {
    M23Steps out{{M23Step::kBulk, 0, static_cast<uint16_t>(triples.size())}};
    out.insert(out.end(), triples.begin(), triples.end());
    return out;
}
inline M23Steps Join(std::initializer_list<M23Steps> parts) {
    M23Steps out;
    for (const M23Steps& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace m23

// The journal as steps; other requests (open, ISP version ...) are left out.
inline M23Steps Model23Journal(const usbsim::Device& cam) {
    const std::vector<usbsim::RegisterWrite> writes = cam.RegisterWrites();
    const uint16_t mask = cam.MaskWord();
    size_t next = 0;
    bool secondRead = false;
    M23Steps out;
    auto word = [](const std::vector<uint8_t>& d, size_t at) {
        return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
    };
    for (const usbsim::JournalEntry& e : cam.Journal()) {
        if (e.kind != usbsim::JournalKind::kControl) continue;
        while (next < writes.size() && writes[next].seq < e.seq) ++next;
        const bool read = e.request == usbproto::kReqReadReg && e.IsIn() && e.length == 2;
        if (read) {
            const M23Step step = m23::R(static_cast<uint16_t>(e.index ^ mask));
            if (secondRead && out.back() == step) {
                secondRead = false;
            } else {
                out.push_back(step);
                secondRead = true;
            }
            continue;
        }
        secondRead = false;
        if (e.request == usbproto::kReqFlush) {
            out.push_back(m23::F());
        } else if (e.request == usbproto::kReqPause) {
            out.push_back(m23::Z(e.value));
        } else if (e.request == usbproto::kReqTripletBlock && !e.IsIn()) {
            out.push_back({M23Step::kBulk, 0, static_cast<uint16_t>(e.data.size() / 6)});
            for (size_t i = 0; i + 6 <= e.data.size(); i += 6) {
                const uint16_t tag = word(e.data, i);
                if (tag == 0xFFFF)
                    out.push_back(m23::P(word(e.data, i + 4)));
                else
                    out.push_back(m23::T(word(e.data, i + 2), word(e.data, i + 4)));
            }
        } else if (e.request == usbproto::kReqWriteReg && next < writes.size() &&
                   writes[next].seq == e.seq) {
            out.push_back(m23::W(writes[next].reg, writes[next].value));
        }
    }
    return out;
}

class Model23Test : public ModelTest {
  protected:
    // Plugs Model23 (its USB 3 row, or with `usb2` its twin); `configure`
    // runs on the profile before the plug.
    void PlugModel23(bool usb2 = false,
                     const std::function<void(usbsim::Model23Profile&)>& configure = {}) {
        row = &Row(modelids::kModel23, usb2);
        const modelids::ModelIdentity& identity = modelids::Identity(modelids::kModel23);
        spec = usbsim::PlugSpec{};
        spec.bus = 1;
        spec.address = 41;
        spec.productId = usb2 ? identity.usb2[0] : identity.usb3[0];
        spec.speed = usb2 ? LIBUSB_SPEED_HIGH : LIBUSB_SPEED_SUPER;
        sim = std::make_shared<usbsim::Model23Profile>();
        if (configure) configure(*sim);
        spec.profile = sim;
        cam = usbsim::Plug(spec);
        id = IdOf(spec);
        pipeline.speed = static_cast<uint16_t>(row->info.maxspeed);
        pipeline.exposure = 10000;
    }

    // Builds the device on the plugged camera and opens it; the journal
    // starts empty.
    CModel23& Open(bool usb2 = false,
                   const std::function<void(usbsim::Model23Profile&)>& configure = {}) {
        PlugModel23(usb2, configure);
        device = std::make_unique<CModel23>(id.c_str(), &row->info, nullptr, pipeline);
        pipeline.device = device.get();
        EXPECT_EQ(device->OpenDevice(), S_OK);
        cam.ClearJournal();
        pipeline.calls.clear();
        return *device;
    }
    // Opened, started at `res` and streaming; the journal starts empty.
    CModel23& Started(int res, bool deep = false) {
        pipeline.deep = deep;
        CModel23& d = Open();
        EXPECT_EQ(d.StartCamera(res), S_OK);
        EXPECT_EQ(d.bStartStream(), S_OK);
        cam.ClearJournal();
        pipeline.calls.clear();
        return d;
    }
    M23Steps Journal() const { return Model23Journal(cam); }
    void Unplug() {
        device.reset();
        usbsim::Reset();
    }

    uint32_t StreamFrameLength() const {
        uint32_t length = 0;
        cam.Access([&](usbsim::CameraCore&) {
            if (auto stream = sim->CurrentStream()) length = stream->FrameLength();
        });
        return length;
    }

    // Reads one frame of `w` x `h` (of `region` when given) at the pipeline's
    // depth into `frame`; whether it came whole and its pixels are an exact
    // frame of the camera's stream.
    bool ReadsExactFrame(int32_t w, int32_t h, const DeviceRect* region = nullptr) {
        const FrameReadShape shape = device->FrameReadOf(w, h, region);
        frame.assign(shape.frameBytes, 0);
        record = FrontBuffer{};
        record.data = frame.data();
        record.pixelFormat = pipeline.deep ? kFormatRaw12 : kFormatRaw8;
        RunFlag running{1};
        if (device->ReadFrameRecord(record, w, h, region, &running) != kFrameComplete) return false;
        std::shared_ptr<usbsim::FrameStream> stream;
        cam.Access([&](usbsim::CameraCore&) { stream = sim->CurrentStream(); });
        return IsPatternFrame(frame, stream.get(), usbsim::Model23Profile::kTrailerBytes);
    }

    const ModelEntry* row = nullptr;
    usbsim::PlugSpec spec;
    std::string id;
    std::shared_ptr<usbsim::Model23Profile> sim;
    Model23Pipeline pipeline;
    std::unique_ptr<CModel23> device;
    std::vector<uint8_t> frame;
    FrontBuffer record;
};

}  // namespace vandrel::test
