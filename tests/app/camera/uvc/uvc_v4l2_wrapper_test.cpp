// The UVC camera wrapper on the simulated V4L2 device, as the program runs
// it: every control of each device kind reaching the camera with its value
// and unit (standard controls as the kernel's controls, tunnels and
// extension units as raw requests), the tunnels' index/value round trips,
// the scene lit by exposure and gain, size switches, and a camera unplugged
// while it streams.
#include <linux/videodev2.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <functional>
#include <string>

#include "camera/uvc/zxscmos_mac.h"
#include "tests/app/camera/uvc/uvc_v4l2_support.h"

namespace v4l2test {
namespace {

// Where a slot's value has to arrive.
struct Reach {
    // The kind decides where check() looks and which of the fields below count. A kControl entry
    // is matched against id and value, a kXuBytes entry against id and bytes, and kNothing uses
    // none of them.
    enum Kind { kControl, kTunnel, kPenvokRequests, kXuBytes, kSensorRegister, kNothing } kind;
    uint32_t id = 0;    // V4L2 control, tunnel index, extension-unit selector or register
    // Signed and wider than the 16 bits of a tunnel request, so a negative setting such as hue -7
    // is compared as the control's own value and not as a bit pattern.
    int64_t value = 0;  // the control's or tunnel's value
    std::vector<uint8_t> bytes = {};
};

// Met when the pair turns up anywhere among the control writes since the journal was last cleared.
// Further writes beside it don't fail the row, and the order doesn't matter.
Reach control(uint32_t id, int64_t value) {
    return {Reach::kControl, id, value};
}
// Judged by what the simulated camera holds at that index afterwards, not by the wording of the
// requests. The exact request sequence is the subject of EachTunnelCarriesIndexAndValueBothWays.
Reach tunnelled(uint32_t index, int64_t value) {
    return {Reach::kTunnel, index, value};
}
// A penvok write on a camera whose tunnel is another: the two requests.
Reach penvokRequests(uint32_t index, int64_t value) {
    // The pair is looked for in the request log in order, the index first and the value after it,
    // instead of being read back from the camera's tunnel parameters.
    return {Reach::kPenvokRequests, index, value};
}
// The bytes are the selector's whole content after the action, so a row also states the parts it
// doesn't change. The value field stays 0 and is not looked at.
Reach xuBytes(uint32_t selector, std::vector<uint8_t> bytes) {
    return {Reach::kXuBytes, selector, 0, std::move(bytes)};
}
Reach sensorRegister(uint32_t address, int64_t value) {
    return {Reach::kSensorRegister, address, value};
}
// For a slot the kind doesn't support. Reading the camera is still allowed; a control write or a
// raw write fails the row.
Reach nothing() {
    return {Reach::kNothing};
}

// One slot call and the places its value must show up in. All entries of reach have to hold, as
// with the white-balance rectangle, which spreads over four tunnel indexes.
struct Row {
    const char* what;
    // Calls the slot with the number a panel would pass, in the unit of that kind: 10 ms of
    // exposure is 10000 on the extension-unit camera, while kinds 4 to 6 take 25 for 25 ms.
    std::function<void(ZxSCamera&)> act;
    std::vector<Reach> reach;
};

// Low byte first, the layout of a two-byte tunnel request: 300 (0x012C) becomes {0x2C, 0x01}.
// Higher bits are dropped, so -7 becomes {0xF9, 0xFF}.
std::vector<uint8_t> little16(int64_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

// Searches for a write of the value from position from onwards and leaves from at the match, or at
// the end of the log if there is none. Passing the same variable to a second call therefore
// demands that the second request comes later than the first.
bool hasRawSet(const std::vector<v4l2sim::RawQuery>& queries, uint8_t unit, uint8_t selector,
               int64_t value, size_t& from) {
    for (; from < queries.size(); ++from) {
        const v4l2sim::RawQuery& q = queries[from];
        // Query 0x01 is the UVC SET_CUR request, so reads of the same selector are passed over.
        if (q.query == 0x01 && q.unit == unit && q.selector == selector &&
            q.data == little16(value))
            return true;
    }
    return false;
}

// Compares the simulator's journal and state with one expectation. It must run after the action
// and before the journal is cleared again, because controls and raw requests are judged by what
// was logged since the last clear.
void check(const v4l2sim::Camera& sim, const Reach& r) {
    const std::vector<v4l2sim::ControlWrite> writes = sim.ControlWrites();
    const std::vector<v4l2sim::RawQuery> raw = sim.RawQueries();
    switch (r.kind) {
        case Reach::kControl: {
            bool found = false;
            for (const v4l2sim::ControlWrite& w : writes)
                found = found || (w.id == r.id && w.value == r.value);
            // The full list of writes goes into the failure message, so a value sent to the wrong
            // control or in the wrong unit can be seen without running the test again.
            std::string seen;
            for (const v4l2sim::ControlWrite& w : writes)
                seen += " " + std::to_string(w.id) + "=" + std::to_string(w.value);
            EXPECT_TRUE(found) << "V4L2 control " << std::hex << r.id << " = " << std::dec
                               << r.value << "; written:" << seen;
            return;
        }
        case Reach::kTunnel: {
            int64_t value = 0;
            // With() gives access to the simulated camera's profile; the value is copied out so
            // that the comparison happens outside the call.
            sim.With([&](usbsim::UvcProfile& p) { value = p.TunnelParam(int(r.id)).value; });
            EXPECT_EQ(value, r.value) << "tunnel index " << r.id;
            // The right value alone could already have been there before the action. Some raw
            // traffic since the journal was cleared shows that the slot did talk to the camera.
            EXPECT_FALSE(raw.empty()) << "the tunnel went as raw requests";
            return;
        }
        case Reach::kPenvokRequests: {
            // Shared by both searches, so the value on selector 6 counts only after the index on
            // selector 9. If the index is missing, the && skips the second search.
            size_t at = 0;
            EXPECT_TRUE(hasRawSet(raw, 2, 0x09, int64_t(r.id), at) &&
                        hasRawSet(raw, 2, 0x06, r.value, at))
                << "penvok " << r.id << " = " << r.value;
            return;
        }
        case Reach::kXuBytes: {
            std::vector<uint8_t> bytes;
            sim.With([&](usbsim::UvcProfile& p) { bytes = p.Settings(uint8_t(r.id)); });
            EXPECT_EQ(bytes, r.bytes) << "extension-unit selector " << r.id;
            return;
        }
        case Reach::kSensorRegister: {
            int64_t value = 0;
            sim.With([&](usbsim::UvcProfile& p) { value = p.SensorRegister(uint16_t(r.id)); });
            EXPECT_EQ(value, r.value) << "sensor register " << std::hex << r.id;
            return;
        }
        case Reach::kNothing: {
            // Writes are forbidden on both paths: the kernel's controls here, raw SET_CUR requests
            // below.
            EXPECT_TRUE(writes.empty());
            for (const v4l2sim::RawQuery& q : raw) EXPECT_NE(q.query, 0x01) << "a raw write";
            return;
        }
    }
}

// One device kind with its rows. The rows run in order on one open camera, so a row may rely on
// what the earlier ones set; moving or removing one can change what a later row has to expect.
struct KindCase {
    // Serves both as the trace label and as the name the camera is made with, so it has to differ
    // between the cases.
    const char* name;
    Ids ids;
    std::vector<Row> rows;
    // Controls a tunnel rides: they must never go as the kernel's controls.
    std::vector<uint32_t> carriers;
};

// QRect built from two points includes both corners: 299 - 100 + 1 = 200 wide and 149 - 50 + 1 =
// 100 high. Penvok expects it as edges, 100 to 300 and 50 to 150, kind 6 as start and length. On
// the extension-unit camera the origin is scaled by 1920 / 1280 = 1.5, giving 150 and 75.
const QRect kRect(QPoint(100, 50), QPoint(299, 149));  // 200 x 100, flips off

// Slots, as the panels call them; automatic exposure is switched off first
// where a time or gain is written, as the wrapper writes them only then.
std::vector<KindCase> kindCases() {
    // Shared by the first row of each kind. The slot argument is the same everywhere, but it
    // arrives as a kernel control, an extension-unit byte or tunnel index 7 or 19.
    const auto exposureOff = [](ZxSCamera& c) { c.onAutoExpStateChanged(0); };
    // Some expectations build on earlier rows. On the extension-unit camera green expects red's
    // 100 to be still there, {100, 0, 50, 0, 128, 0}, and the horizontal flip expects 3 because
    // the vertical flip before it left bit 0 set. On kind 5 blue expects 0x3412, with red's 0x12
    // kept in the low byte.
    return {
        {"kind 3, no extension unit",
         kPlain,
         {
             {"automatic exposure off",
              exposureOff,
              {control(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL)}},
             // 16 ms is exposure code 7: 2^7 in 100 us units.
             {"exposure time",
              [](ZxSCamera& c) { c.onExpTimeValueChanged(16000); },
              {control(V4L2_CID_EXPOSURE_ABSOLUTE, 128)}},
             {"gain",
              [](ZxSCamera& c) { c.onExpGainValueChanged(250); },
              {control(V4L2_CID_GAIN, 250)}},
             {"automatic white balance off",
              [](ZxSCamera& c) { c.onAWBStateChanged(0); },
              {control(V4L2_CID_AUTO_WHITE_BALANCE, 0)}},
             {"colour temperature",
              [](ZxSCamera& c) { c.onWBTempValueChanged(5000); },
              {control(V4L2_CID_WHITE_BALANCE_TEMPERATURE, 5000)}},
             {"hue", [](ZxSCamera& c) { c.onHueValueChanged(-7); }, {control(V4L2_CID_HUE, -7)}},
             {"saturation",
              [](ZxSCamera& c) { c.onSatValueChanged(70); },
              {control(V4L2_CID_SATURATION, 70)}},
             {"brightness",
              [](ZxSCamera& c) { c.onBriValueChanged(-5); },
              {control(V4L2_CID_BRIGHTNESS, -5)}},
             {"contrast",
              [](ZxSCamera& c) { c.onContrastValueChanged(40); },
              {control(V4L2_CID_CONTRAST, 40)}},
             {"gamma",
              [](ZxSCamera& c) { c.onGammaValueChanged(200); },
              {control(V4L2_CID_GAMMA, 200)}},
             // The panel's 60 Hz is the UVC code 2, its 50 Hz 1, DC 0.
             {"60 Hz",
              [](ZxSCamera& c) { c.onLightFrequencyClicked(0); },
              {control(V4L2_CID_POWER_LINE_FREQUENCY, 2)}},
             {"50 Hz",
              [](ZxSCamera& c) { c.onLightFrequencyClicked(1); },
              {control(V4L2_CID_POWER_LINE_FREQUENCY, 1)}},
             {"no mains",
              [](ZxSCamera& c) { c.onLightFrequencyClicked(2); },
              {control(V4L2_CID_POWER_LINE_FREQUENCY, 0)}},
             {"flip: done on the frames",
              [](ZxSCamera& c) { c.onVFlipClicked(true); },
              {nothing()}},
             {"automatic exposure on",
              [](ZxSCamera& c) { c.onAutoExpStateChanged(2); },
              {control(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY)}},
         },
         {}},
        {"kind 3 with an extension unit",
         kWithXu,
         {
             {"automatic exposure off", exposureOff, {xuBytes(6, {0})}},
             {"target", [](ZxSCamera& c) { c.onExpTgtValueChanged(100); }, {xuBytes(7, {100, 0})}},
             // Start line 688 and frame length 1125 for 10 ms on this sensor.
             {"exposure time",
              [](ZxSCamera& c) { c.onExpTimeValueChanged(10000); },
              {xuBytes(13, {0xB0, 0x02, 0x00, 0x65, 0x04, 0x00})}},
             {"gain",
              [](ZxSCamera& c) { c.onExpGainValueChanged(200); },
              {sensorRegister(0x3014, 20)}},
             {"automatic white balance off",
              [](ZxSCamera& c) { c.onAWBStateChanged(0); },
              {xuBytes(9, {0})}},
             {"red",
              [](ZxSCamera& c) { c.onWBRValueChanged(100); },
              {xuBytes(10, {100, 0, 64, 0, 128, 0})}},
             {"green",
              [](ZxSCamera& c) { c.onWBGValueChanged(50); },
              {xuBytes(10, {100, 0, 50, 0, 128, 0})}},
             {"blue",
              [](ZxSCamera& c) { c.onWBBValueChanged(30); },
              {xuBytes(10, {100, 0, 50, 0, 30, 0})}},
             // Preview 1280 x 720 of a largest 1920 x 1080: x 150, y 75, 298 x 148.
             {"exposure rectangle",
              [](ZxSCamera& c) { c.onAuxRectChanged(kRect, eAuxRectType(2)); },
              {xuBytes(8, {150, 0, 75, 0, 0x2A, 0x01, 148, 0})}},
             {"saturation",
              [](ZxSCamera& c) { c.onSatValueChanged(70); },
              {control(V4L2_CID_SATURATION, 70)}},
             {"vertical flip",
              [](ZxSCamera& c) { c.onVFlipClicked(true); },
              {sensorRegister(0x3007, 1)}},
             {"horizontal flip",
              [](ZxSCamera& c) { c.onHFlipClicked(true); },
              {sensorRegister(0x3007, 3)}},
             {"automatic exposure on",
              [](ZxSCamera& c) { c.onAutoExpStateChanged(2); },
              {xuBytes(6, {1})}},
         },
         {}},
        {"kind 4 (penvok)",
         kKind4,
         {
             {"automatic exposure off", exposureOff, {tunnelled(7, 0)}},
             {"target", [](ZxSCamera& c) { c.onExpTgtValueChanged(10); }, {tunnelled(68, 10)}},
             {"exposure time, ms",
              [](ZxSCamera& c) { c.onExpTimeValueChanged(20); },
              {tunnelled(12, 20)}},
             {"gain", [](ZxSCamera& c) { c.onExpGainValueChanged(30); }, {tunnelled(14, 30)}},
             {"white-balance mode", [](ZxSCamera& c) { c.onWBMode(1); }, {tunnelled(8, 1)}},
             {"automatic white balance off",
              [](ZxSCamera& c) { c.onAWBStateChanged(0); },
              {tunnelled(8, 0)}},
             {"red", [](ZxSCamera& c) { c.onWBRValueChanged(20); }, {tunnelled(69, 20)}},
             {"blue", [](ZxSCamera& c) { c.onWBBValueChanged(25); }, {tunnelled(71, 25)}},
             {"white-balance rectangle",
              [](ZxSCamera& c) { c.onAuxRectChanged(kRect, eAuxRectType(1)); },
              {tunnelled(113, 100), tunnelled(114, 300), tunnelled(115, 50), tunnelled(116, 150)}},
             {"saturation", [](ZxSCamera& c) { c.onSatValueChanged(9); }, {tunnelled(66, 9)}},
             {"contrast", [](ZxSCamera& c) { c.onContrastValueChanged(7); }, {tunnelled(67, 7)}},
             {"gamma", [](ZxSCamera& c) { c.onGammaValueChanged(40); }, {tunnelled(72, 40)}},
             {"hue: none on this kind", [](ZxSCamera& c) { c.onHueValueChanged(3); }, {nothing()}},
             {"60 Hz", [](ZxSCamera& c) { c.onLightFrequencyClicked(0); }, {tunnelled(6, 1)}},
             {"monochrome", [](ZxSCamera& c) { c.onColorModeClicked(1); }, {tunnelled(1, 1)}},
             {"horizontal flip", [](ZxSCamera& c) { c.onHFlipClicked(true); }, {tunnelled(3, 1)}},
             {"vertical flip", [](ZxSCamera& c) { c.onVFlipClicked(true); }, {tunnelled(4, 1)}},
             {"sharpness", [](ZxSCamera& c) { c.onSharpnessValueChanged(5); }, {tunnelled(65, 5)}},
             {"denoise", [](ZxSCamera& c) { c.onDenoiseValueChanged(6); }, {tunnelled(73, 6)}},
         },
         {V4L2_CID_GAMMA, V4L2_CID_HUE}},
        {"kind 5 (dralix)",
         kKind5,
         {
             {"automatic exposure off", exposureOff, {tunnelled(19, 0)}},
             {"target", [](ZxSCamera& c) { c.onExpTgtValueChanged(100); }, {tunnelled(4, 100)}},
             {"exposure time, ms",
              [](ZxSCamera& c) { c.onExpTimeValueChanged(25); },
              {control(V4L2_CID_BRIGHTNESS, 25)}},
             {"gain",
              [](ZxSCamera& c) { c.onExpGainValueChanged(300); },
              {control(V4L2_CID_GAIN, 300)}},
             {"automatic white balance off",
              [](ZxSCamera& c) { c.onAWBStateChanged(0); },
              {tunnelled(16, 0)}},
             // Red and blue share the focus control (0x8080 at first): red the
             // low byte, blue the high.
             {"red",
              [](ZxSCamera& c) { c.onWBRValueChanged(0x12); },
              {control(V4L2_CID_FOCUS_ABSOLUTE, 0x8012)}},
             {"blue",
              [](ZxSCamera& c) { c.onWBBValueChanged(0x34); },
              {control(V4L2_CID_FOCUS_ABSOLUTE, 0x3412)}},
             {"saturation",
              [](ZxSCamera& c) { c.onSatValueChanged(70); },
              {control(V4L2_CID_SATURATION, 70)}},
             {"contrast",
              [](ZxSCamera& c) { c.onContrastValueChanged(40); },
              {control(V4L2_CID_CONTRAST, 40)}},
             {"gamma",
              [](ZxSCamera& c) { c.onGammaValueChanged(200); },
              {control(V4L2_CID_GAMMA, 200)}},
             // This kind's mains frequency goes through the penvok tunnel.
             {"50 Hz", [](ZxSCamera& c) { c.onLightFrequencyClicked(1); }, {penvokRequests(6, 0)}},
             {"horizontal flip", [](ZxSCamera& c) { c.onHFlipClicked(true); }, {tunnelled(2, 1)}},
             {"vertical flip", [](ZxSCamera& c) { c.onVFlipClicked(true); }, {tunnelled(3, 1)}},
             {"denoise", [](ZxSCamera& c) { c.onDenoiseValueChanged(4); }, {tunnelled(5, 4)}},
             {"sharpness: no range, no slider",
              [](ZxSCamera& c) { c.onSharpnessValueChanged(5); },
              {nothing()}},
         },
         {V4L2_CID_ZOOM_ABSOLUTE}},
        {"kind 6 (dralix)",
         kKind6,
         {
             {"automatic exposure off", exposureOff, {tunnelled(19, 0)}},
             {"target", [](ZxSCamera& c) { c.onExpTgtValueChanged(100); }, {tunnelled(4, 100)}},
             {"exposure time, ms",
              [](ZxSCamera& c) { c.onExpTimeValueChanged(25); },
              {control(V4L2_CID_BRIGHTNESS, 25)}},
             {"gain",
              [](ZxSCamera& c) { c.onExpGainValueChanged(300); },
              {control(V4L2_CID_GAIN, 300)}},
             {"white-balance mode", [](ZxSCamera& c) { c.onWBMode(1); }, {tunnelled(16, 1)}},
             {"automatic white balance off",
              [](ZxSCamera& c) { c.onAWBStateChanged(0); },
              {tunnelled(16, 0)}},
             {"red",
              [](ZxSCamera& c) { c.onWBRValueChanged(100); },
              {control(V4L2_CID_FOCUS_ABSOLUTE, 100)}},
             {"green",
              [](ZxSCamera& c) { c.onWBGValueChanged(90); },
              {control(V4L2_CID_CONTRAST, 90)}},
             {"blue",
              [](ZxSCamera& c) { c.onWBBValueChanged(80); },
              {control(V4L2_CID_SHARPNESS, 80)}},
             {"colour temperature",
              [](ZxSCamera& c) { c.onWBTempValueChanged(5000); },
              {control(V4L2_CID_WHITE_BALANCE_TEMPERATURE, 5000)}},
             // x, width, y, height.
             {"white-balance rectangle",
              [](ZxSCamera& c) { c.onAuxRectChanged(kRect, eAuxRectType(1)); },
              {tunnelled(6, 100), tunnelled(7, 200), tunnelled(8, 50), tunnelled(10, 100)}},
             {"saturation", [](ZxSCamera& c) { c.onSatValueChanged(70); }, {tunnelled(23, 70)}},
             {"brightness", [](ZxSCamera& c) { c.onBriValueChanged(10); }, {tunnelled(26, 10)}},
             {"contrast", [](ZxSCamera& c) { c.onContrastValueChanged(40); }, {tunnelled(25, 40)}},
             {"gamma", [](ZxSCamera& c) { c.onGammaValueChanged(200); }, {tunnelled(24, 200)}},
             // Index 27 holds 1 for 50 Hz and 0 for 60 Hz.
             {"50 Hz", [](ZxSCamera& c) { c.onLightFrequencyClicked(1); }, {tunnelled(27, 1)}},
             {"60 Hz", [](ZxSCamera& c) { c.onLightFrequencyClicked(0); }, {tunnelled(27, 0)}},
             {"monochrome", [](ZxSCamera& c) { c.onColorModeClicked(1); }, {tunnelled(32, 1)}},
             {"horizontal flip", [](ZxSCamera& c) { c.onHFlipClicked(true); }, {tunnelled(2, 1)}},
             {"vertical flip", [](ZxSCamera& c) { c.onVFlipClicked(true); }, {tunnelled(3, 1)}},
             {"sharpness", [](ZxSCamera& c) { c.onSharpnessValueChanged(5); }, {tunnelled(22, 5)}},
             {"denoise: a setter without a range, no slider",
              [](ZxSCamera& c) { c.onDenoiseValueChanged(4); },
              {nothing()}},
             {"hue: none on this kind", [](ZxSCamera& c) { c.onHueValueChanged(3); }, {nothing()}},
         },
         {V4L2_CID_ZOOM_ABSOLUTE}},
    };
}

TEST_F(V4l2CamTest, EveryControlReachesTheCameraWithItsValueAndUnit) {
    // The kinds run one after the other on the same simulator, each with its own plug, open, rows
    // and unplug.
    for (const KindCase& k : kindCases()) {
        SCOPED_TRACE(k.name);
        // A name of its own: nothing stored by the kind before applies.
        plug(k.ids);
        ZxSCamera& cam = make(k.ids, QString::fromLatin1(k.name));
        // An ASSERT, since rows run on a camera that didn't open would only add a long list of
        // follow-up failures.
        ASSERT_EQ(cam.openDevice(), 0);
        for (const Row& row : k.rows) {
            SCOPED_TRACE(row.what);
            // Clears the log but not the camera's settings: what follows is this row's traffic
            // alone, while the values set by earlier rows stay in place.
            sim->ClearJournal();
            row.act(cam);
            for (const Reach& r : row.reach) check(*sim, r);
            // Checked after every row, not just the tunnel ones. A carrier written as an ordinary
            // control would overwrite the index or value that the tunnel passes through it.
            for (const v4l2sim::ControlWrite& w : sim->ControlWrites())
                for (uint32_t carrier : k.carriers)
                    EXPECT_NE(w.id, carrier) << "a tunnel's carrier";
        }
        // The wrapper goes first, then the device it had open, so the next kind starts without
        // either. The cam reference is not to be used after this.
        camera.reset();
        sim->Unplug();
    }
}

// The raw requests of one tunnel access, as "w<unit>.<selector>=<value>"
// for a write and "r<unit>.<selector>" for a read.
std::string rawText(const std::vector<v4l2sim::RawQuery>& queries) {
    // Gives the whole exchange as one string, so a single comparison covers order, direction and
    // number of requests, and a failure prints both sequences.
    std::string out;
    for (const v4l2sim::RawQuery& q : queries) {
        out += out.empty() ? "" : " ";
        out += (q.query == 0x01 ? "w" : "r") + std::to_string(q.unit) + "." +
               std::to_string(q.selector);
        // The shift binds tighter than the |, so bytes {77, 0} give 77 and {0x2C, 0x01} give 300.
        // A write that isn't two bytes long is shown without a value.
        if (q.query == 0x01 && q.data.size() == 2)
            out += "=" + std::to_string(q.data[0] | q.data[1] << 8);
    }
    return out;
}

// Puts known parameters into the simulated camera, clears the journal, makes one device call and
// compares the exact requests. The preset comes before the clear so that the log holds the call's
// traffic alone.
TEST_F(V4l2CamTest, EachTunnelCarriesIndexAndValueBothWays) {
    {
        SCOPED_TRACE("dralix: roll selects, zoom carries");
        ZxSCamera& cam = open(kKind6);
        ZXSCMOSMAC& device = *cam.device();
        sim->With([](usbsim::UvcProfile& p) { p.TunnelParam(27).value = 0; });
        sim->ClearJournal();
        EXPECT_EQ(device.getPowerFrequency(), ePower60Hz);  // 0 is 60 Hz at this index
        // One write selects the index, one read fetches the value. The same two selectors serve
        // for a write, where the second request becomes a write too.
        EXPECT_EQ(rawText(sim->RawQueries()), "w1.15=27 r1.11");
        // A range: hue, digital multiplier and white-balance component of the index.
        sim->With([](usbsim::UvcProfile& p) { p.TunnelParam(23) = {40, 5, 99, 42}; });
        sim->ClearJournal();
        long min = 0, max = 0, def = 0;
        device.getDefaultSaturation(&min, &max, &def);
        // The preset {40, 5, 99, 42} is value, minimum, maximum and default, so the current value
        // 40 must not appear in the answer.
        EXPECT_EQ(std::vector<long>({min, max, def}), std::vector<long>({5, 99, 42}));
        // One selection is enough for all three reads, as they ask for different selectors of the
        // same selected index.
        EXPECT_EQ(rawText(sim->RawQueries()), "w1.15=23 r2.6 r2.14 r2.12");
        sim->ClearJournal();
        device.setSaturation(77);
        EXPECT_EQ(tunnel(23), 77);
        EXPECT_EQ(rawText(sim->RawQueries()), "w1.15=23 w1.11=77");
        // Two written to index 16 makes a non-zero index 10 be written again.
        sim->With([](usbsim::UvcProfile& p) { p.TunnelParam(10).value = 7; });
        sim->ClearJournal();
        device.dralix_put(16, 2);
        // After the 2, index 10 is selected and read, and its 7 is sent back. The index is
        // selected a second time before that write, so the write is a complete tunnel access of
        // its own.
        EXPECT_EQ(rawText(sim->RawQueries()), "w1.15=16 w1.11=2 w1.15=10 r1.11 w1.15=10 w1.11=7");
        sim->With([](usbsim::UvcProfile& p) { p.TunnelParam(10).value = 0; });
        sim->ClearJournal();
        device.dralix_put(16, 2);
        // With 0 at index 10 the sequence ends after the read and nothing is written back.
        EXPECT_EQ(rawText(sim->RawQueries()), "w1.15=16 w1.11=2 w1.15=10 r1.11");
        EXPECT_TRUE(sim->ControlWrites().empty());
        camera.reset();
    }
    {
        SCOPED_TRACE("penvok: gamma selects, hue carries");
        ZxSCamera& cam = open(kKind4);
        ZXSCMOSMAC& device = *cam.device();
        // The code is the reverse of kind 6's: here 1 stands for 60 Hz and 0 for 50 Hz, while
        // index 27 of the dralix tunnel holds 0 for 60 Hz.
        sim->With([](usbsim::UvcProfile& p) { p.TunnelParam(6).value = 1; });
        sim->ClearJournal();
        EXPECT_EQ(device.getPowerFrequency(), ePower60Hz);
        EXPECT_EQ(rawText(sim->RawQueries()), "w2.9=6 r2.6");
        sim->ClearJournal();
        device.setPowerFrequency(ePower50Hz);
        EXPECT_EQ(tunnel(6), 0);
        EXPECT_EQ(rawText(sim->RawQueries()), "w2.9=6 w2.6=0");
        EXPECT_TRUE(sim->ControlWrites().empty());
    }
}

// Frame `n` of the scene, lit at `ms` milliseconds and gain 1: what the
// camera shows in the live view then.
TEST_F(V4l2CamTest, TheFramesShowTheSceneLitByTheExposureAndGainTheControlsSet) {
    ZxSCamera& cam = open(kKind6);
    ASSERT_TRUE(framesArrive(3));
    EXPECT_EQ(QSize(cam.width(), cam.height()), QSize(1280, 720));
    // Has to come before the steps: the wrapper writes time and gain only with automatic exposure
    // off, and the three levels would otherwise not follow the values.
    cam.onAutoExpStateChanged(0);
    // Each step doubles one factor and keeps the other, so each of the two ratios below belongs to
    // a single control.
    const struct { int ms, gain; } steps[] = {{5, 100}, {10, 100}, {10, 200}};
    std::vector<double> levels;
    for (const auto& step : steps) {
        cam.onExpTimeValueChanged(step.ms);
        cam.onExpGainValueChanged(step.gain);
        ASSERT_TRUE(framesArrive(6));  // the light reaches the picture two frames late
        levels.push_back(shownLevel());
    }
    // Keeps the ratios meaningful: with an almost black first picture the division would amplify
    // noise or divide by zero.
    EXPECT_GT(levels[0], 5.0);
    EXPECT_NEAR(levels[1] / levels[0], 2.0, 0.3) << "twice the time";
    EXPECT_NEAR(levels[2] / levels[1], 2.0, 0.3) << "twice the gain";

    // At 20 ms it is the scene a camera of the simulator sends lit at the
    // middle of its range.
    cam.onExpGainValueChanged(100);
    cam.onExpTimeValueChanged(20);
    ASSERT_TRUE(framesArrive(6));
    const std::vector<uint8_t> jpeg = v4l2sim::SceneJpeg(1280, 720);
    // RGB888 has three bytes per pixel, so the sample at 3 * x + c is the same channel and pixel
    // as in the frame data. Rows are reached through constScanLine because QImage pads them to its
    // own alignment.
    const QImage scene = QImage::fromData(jpeg.data(), int(jpeg.size()), "JPG")
                             .convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(scene.size(), QSize(1280, 720));
    double difference = 0;
    const int stride = frameRowBytes(1280);
    // Every seventh row and column is enough for a mean: rows 0 to 714 and columns 0 to 1274.
    for (int y = 0; y < 719; y += 7)  // the last row repeats the one above it
        for (int x = 0; x < 1280; x += 7)
            for (int c = 0; c < 3; ++c)
                difference += std::abs(int(cam.frameData()[y * stride + 3 * x + c]) -
                                       int(scene.constScanLine(y)[3 * x + c]));
    // The divisor is the number of samples: 719 / 7 + 1 = 103 rows, 1280 / 7 + 1 = 183 columns and
    // 3 channels, 56547 in all. A mean difference below 4 levels of 255 leaves room for JPEG and
    // rounding losses.
    EXPECT_LT(difference / (3.0 * (719 / 7 + 1) * (1280 / 7 + 1)), 4.0);
}

TEST_F(V4l2CamTest, ASizeSwitchStreamsTheNewSizeInItsFormat) {
    ZxSCamera& cam = open(kKind6);
    // The order matters, since the indexes in the cases below are positions in this list.
    ASSERT_EQ(cam.resolutions(), QList<QSize>({{1280, 720}, {1920, 1080}, {640, 480}, {320, 240}}));
    const struct {
        int index;
        QSize size;
        uint32_t streamed;  // what the camera is asked for
    } cases[] = {
        {1, {1920, 1080}, V4L2_PIX_FMT_MJPEG},
        // A size only YUYV has: packed RGB, converted by libv4l2.
        {3, {320, 240}, V4L2_PIX_FMT_RGB24},
        {2, {640, 480}, V4L2_PIX_FMT_MJPEG},
        {0, {1280, 720}, V4L2_PIX_FMT_MJPEG},
    };
    // Each case switches away from the size the one before left streaming, so both directions
    // between MJPEG and RGB24 are covered: into 320 x 240 and out of it again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        events.clear();
        cam.onCurPreviewResIndexChanged(c.index);
        // Compares the whole list, so a missing event, a second one or a different argument fails
        // as well.
        EXPECT_EQ(events, (Events{{26, 0}}));
        ASSERT_TRUE(framesArrive(3));
        EXPECT_EQ(QSize(cam.width(), cam.height()), c.size);
        // The wrapper's own size is checked above; this asks the simulated device what it was
        // really told to stream, so the two can't drift apart unnoticed.
        const v4l2sim::StreamView stream = sim->Stream();
        EXPECT_EQ(stream.pixelFormat, c.streamed);
        EXPECT_EQ(QSize(int(stream.width), int(stream.height)), c.size);
        EXPECT_GT(shownLevel(), 20.0) << "the scene, not a blank frame";
    }
}

TEST_F(V4l2CamTest, UnpluggedWhileStreamingTheListTellsAndNothingHangs) {
    ZxSCamera& cam = open(kKind6);
    ASSERT_TRUE(framesArrive(3));
    // Connected before the unplug, as a signal emitted earlier would not be counted.
    QSignalSpy hotplug(factory.get(), &ZXSCMOSCAMERA::scmosHotPlug);
    sim->Unplug();
    ASSERT_TRUE(waitFor([&] { return hotplug.count() > 0; }));
    EXPECT_TRUE(factory->enumSCMOSDevice().isEmpty());
    ZXSCMOSOC* capture = cam.device()->captureObject();
    // The capture has to end by itself once the device is gone; closeDevice() has not been called
    // yet.
    ASSERT_TRUE(waitFor([&] { return !capture->isCameraRunning(); }));
    // Taken after the capture has stopped. The events processed in the next 200 ms would reveal a
    // frame that still gets through.
    const unsigned shown = cam.frameCount();
    apptest::spin(200);
    EXPECT_EQ(cam.frameCount(), shown);
    // The gone camera's controls fail quietly.
    cam.onExpGainValueChanged(200);
    EXPECT_EQ(cam.device()->getGain(), 0);
    QElapsedTimer clock;
    clock.start();
    // The close runs on a device that no longer exists and must return within two seconds, then
    // leave no device node open in the simulator.
    cam.closeDevice();
    EXPECT_LT(clock.elapsed(), 2000) << "a close that waits on the gone camera";
    EXPECT_EQ(sim->Stream().openNodes, 0u);
}

}  // namespace
}  // namespace v4l2test
