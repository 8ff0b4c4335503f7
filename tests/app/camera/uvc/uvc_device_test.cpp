// The UVC device object on simulated UVC cameras: kinds from the id, the
// extension-unit choice, every operation routed by kind (checked by the
// control or tunnel index it touches), the tunnels' rules, the kind-5
// colour packing, mains frequency, exposure codes and the frame hand-over.
#include <gtest/gtest.h>

#include <QRect>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "camera/uvc/uvc_generator_backend.h"
#include "camera/uvc/zxscmos_mac.h"
#include "camera/uvc/zxscmos_xu_models.h"
#include "tests/app/camera/uvc/uvc_sim_support.h"

namespace {

using namespace uvctest;
using usbsim::UvcEntity;

// Vendor and product stay separate because plugUvc takes them as two numbers, while the device
// object takes them joined in one string, which idText builds.
struct Ids {
    uint16_t vendor, product;
};

QString idText(Ids ids) {
    // Each half is padded to four lower-case hex digits, so {0x0AC8, 0x3420} becomes "0ac83420".
    // Without the padding the leading zero would be lost and the id would no longer match the
    // eight-digit form the tests write by hand.
    return QString::asprintf("%04x%04x", ids.vendor, ids.product);
}

// The class requests as the controls and tunnel indices they reach:
// "PU07" a processing-unit selector, "CT04" a camera-terminal one,
// "penvok66" / "dralix23" a tunnel access, "xu" extension-unit traffic.
std::string reached(const std::vector<usbsim::JournalEntry>& requests) {
    std::vector<std::string> tokens;
    // In a UVC class request the high byte of wIndex is the entity (terminal or unit) and the high
    // byte of wValue is the control selector. The low bytes, interface and zero, are shifted away.
    const auto unitOf = [](const usbsim::JournalEntry& e) { return e.index >> 8; };
    const auto selectorOf = [](const usbsim::JournalEntry& e) { return e.value >> 8; };
    // Reads the payload as a little-endian number from at most its first four bytes, so {0x42,
    // 0x00} gives 66. An empty payload gives 0.
    const auto valueOf = [](const usbsim::JournalEntry& e) {
        long v = 0;
        for (size_t i = 0; i < e.data.size() && i < 4; ++i) v |= long{e.data[i]} << (8 * i);
        return v;
    };
    for (size_t i = 0; i < requests.size(); ++i) {
        const usbsim::JournalEntry& e = requests[i];
        // 0x01 is SET_CUR. Anything else counts as a read here, which matters below, where a
        // tunnel access is recognised by a write of the index followed by reads or another write.
        const bool set = e.request == 0x01;
        // Null for the last request, so an index write with nothing after it falls through to the
        // last branch and shows up as a plain control such as "CT0F".
        const usbsim::JournalEntry* next = i + 1 < requests.size() ? &requests[i + 1] : nullptr;
        std::string token;
        // Must come first: the last branch labels every unit other than 1 as "PU", so
        // extension-unit traffic would otherwise be taken for processing-unit controls.
        if (unitOf(e) == 3 || unitOf(e) == 4) {
            token = "xu";
        } else if (set && unitOf(e) == 1 && selectorOf(e) == 0x0F && next &&
                   ((unitOf(*next) == 1 && selectorOf(*next) == 0x0B) ||
                    (unitOf(*next) == 2 && selectorOf(*next) == 0x06))) {
            // The payload of the first write is the tunnel index, so a write of 23 to CT0F
            // followed by CT0B becomes "dralix23". The follow-up request is what tells a tunnel
            // access from an ordinary use of CT0F.
            token = "dralix" + std::to_string(valueOf(e));
            // Swallows the reads that belong to this index and stops at the next write, which
            // either carries the value for the index or begins a new access.
            while (i + 1 < requests.size() && requests[i + 1].request != 0x01 &&
                   (selectorOf(requests[i + 1]) == 0x0B || selectorOf(requests[i + 1]) == 0x06 ||
                    selectorOf(requests[i + 1]) == 0x0E || selectorOf(requests[i + 1]) == 0x0C))
                ++i;
            // For a put, the write to CT0B directly follows the index write: CT0F=3, CT0B=1 is
            // folded into the single token "dralix3". A write to any other control is left for the
            // next turn of the loop.
            if (i + 1 < requests.size() && requests[i + 1].request == 0x01 &&
                unitOf(requests[i + 1]) == 1 && selectorOf(requests[i + 1]) == 0x0B)
                ++i;  // the value written
        } else if (set && unitOf(e) == 2 && selectorOf(e) == 0x09 && next && unitOf(*next) == 2 &&
                   selectorOf(*next) == 0x06) {
            // Here one access is a pair, the index written to PU09 and then one request on PU06,
            // so exactly one extra entry is skipped. PU09 without PU06 behind it stays "PU09",
            // which is how the gamma control of kinds 3 and 5 is still seen as itself.
            token = "penvok" + std::to_string(valueOf(e));
            ++i;
        } else {
            char text[8];
            std::snprintf(text, sizeof text, "%s%02X", unitOf(e) == 1 ? "CT" : "PU", selectorOf(e));
            token = text;
        }
        // Neighbouring repeats collapse, so reading minimum, maximum and default of one control
        // gives one token, as does a read followed by a write. The number of requests is therefore
        // lost, and tests that care about it must check the size of the journal as well.
        if (tokens.empty() || tokens.back() != token) tokens.push_back(token);
    }
    std::string out;
    // Tokens are joined in the order of first contact, so the expected strings also fix the
    // sequence of accesses. No requests at all give an empty string.
    for (const std::string& t : tokens) out += (out.empty() ? "" : ",") + t;
    return out;
}

// Plugs simulated cameras and opens device objects on them. The cameras live in the fixture and
// the device objects in the test bodies, so a device is destroyed before the camera it talks to.
class UvcDeviceTest : public testing::Test {
  protected:
    UvcPlatform platform() { return {backend, makeUvcLibusbTransport}; }
    // Plugs a new camera and opens it by id. Afterwards sim points at this camera, so a second
    // call in the same test redirects the profile and journal checks to the newer one, while the
    // earlier cameras stay plugged.
    std::unique_ptr<ZXSCMOSMAC> open(Ids ids, usbsim::UvcTunnel tunnel = usbsim::UvcTunnel::kNone) {
        // The last argument counts up from 50, which keeps it distinct for each camera that one
        // test opens.
        sim = &plugged.add(
            plugUvc(ids.vendor, ids.product, {}, static_cast<uint8_t>(50 + cameras++)));
        // The tunnel is chosen before the device object exists, so that requests made during
        // construction already meet a camera that answers in the right way.
        sim->with([&](usbsim::UvcProfile& p) { p.SetTunnel(tunnel); });
        return std::make_unique<ZXSCMOSMAC>(idText(ids), platform());
    }

    PluggedCameras plugged;
    UvcGeneratorBackend backend;
    SimUvc* sim = nullptr;
    int cameras = 0;
};

constexpr Ids kPlain{0xAA47, 0x2111};   // kind 3, no extension unit
constexpr Ids kWithXu{0xAA47, 0x210A};  // kind 3, XuModelD
// Kind 4 has 0547 as its product, kinds 5 and 6 have it as their vendor, so the two halves of the
// id cannot be swapped or matched alone.
constexpr Ids kKind4{0x5001, 0x0547};
constexpr Ids kKind5{0x0547, 0xABCE};
constexpr Ids kKind6{0x0547, 0xAB01};

TEST_F(UvcDeviceTest, TheKindComesFromTheIdFirstHitDeciding) {
    // No camera plugged: the table's flags stand.
    const struct {
        const char* id;
        int kind;
        bool automatic;
    } cases[] = {
        {"50010547", 4, true},  {"0547abce", 5, true},  {"0547abcd", 5, true},
        {"0547ab01", 6, true},  {"0547ab0f", 6, true},  {"0547ab06", 3, false},
        {"0547ab10", 3, false}, {"0bda3038", 3, true},  {"0bda3036", 3, true},
        {"0ac83420", 3, false}, {"aa47510b", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ZXSCMOSMAC device(QString::fromLatin1(c.id), platform());
        EXPECT_EQ(device.kind(), c.kind);
        EXPECT_EQ(device.isAutoExposureSupport(), c.automatic);
        EXPECT_EQ(device.isAutoWhiteBalanceSupport(), c.automatic);
        // With no camera there is no capture object, and the calls below must return their
        // fallbacks instead of failing: start is refused, sizes are empty and the mains frequency
        // depends on the kind alone.
        EXPECT_EQ(device.captureObject(), nullptr);
        EXPECT_FALSE(device.startSCMOSCamera());
        EXPECT_EQ(device.getResolution(), QSize(0, 0));
        EXPECT_TRUE(device.getSupportResolution().isEmpty());
        EXPECT_EQ(device.getPowerFrequency(), c.kind == 3 ? ePowerDC : ePower50Hz);
        // These two corners are Qt's null rectangle: the width is right - left + 1 = -1 - 0 + 1 =
        // 0, and the same holds for the height.
        EXPECT_EQ(device.getExpROI(), QRect(QPoint(0, 0), QPoint(-1, -1)));
        // The odd start value shows that a range getter leaves its out-parameters untouched
        // without a camera, so callers must initialise them. A start value of 0 could not tell
        // "untouched" from "set to 0".
        long min = -5, max = -5, def = -5;
        device.getDefaultGain(&min, &max, &def);
        EXPECT_EQ(min, -5);
        EXPECT_EQ(device.getGain(), 0);
    }
}

// The counterpart of the table test above: once a kind-3 camera is plugged, the flags may differ
// from the table. For 0ac83420 white balance turns from false to true, while exposure stays false.
TEST_F(UvcDeviceTest, AKindThreeCameraTakesItsAutomaticModesFromTheCamera) {
    {
        SCOPED_TRACE("0ac83420 never gets automatic exposure");
        auto device = open({0x0AC8, 0x3420});
        EXPECT_FALSE(device->isAutoExposureSupport());
        EXPECT_TRUE(device->isAutoWhiteBalanceSupport());
    }
    {
        SCOPED_TRACE("a camera that refuses both");
        // A second camera with a neighbouring id and no fault is present, so the object has to
        // pick its camera by the full id.
        plugged.add(plugUvc(0xAA47, 0x2112, {}, 70));
        SimUvc& refusing = plugged.add(plugUvc(0xAA47, 0x2113, {}, 71));
        usbsim::ControlFault stall;
        stall.kind = usbsim::ControlFault::kStall;
        // The stall must be injected before the device object is built, because the automatic
        // modes are checked straight after construction. This is why the camera is plugged by hand
        // here and not through open().
        refusing.device.Inject(stall);
        ZXSCMOSMAC device(QStringLiteral("aa472113"), platform());
        // Refused control requests do not stop the camera from being opened; they just leave both
        // automatic modes unsupported.
        EXPECT_NE(device.captureObject(), nullptr);
        EXPECT_FALSE(device.isAutoExposureSupport());
        EXPECT_FALSE(device.isAutoWhiteBalanceSupport());
    }
}

TEST_F(UvcDeviceTest, TheExtensionUnitClassFollowsTheId) {
    using Check = std::function<bool(ZXSCMOSXUMAC*)>;
    // Makes a checker from a typed null pointer. The pointer serves to deduce T and is never
    // dereferenced. As dynamic_cast also accepts derived classes, the check means "is a T or
    // derives from it".
    const auto is = [](auto* tag) -> Check {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [](ZXSCMOSXUMAC* xu) { return dynamic_cast<T*>(xu) != nullptr; };
    };
    // Neighbouring products can differ in class: 210A and 210B give XuModelD but 210C gives
    // XuModelE. A new id therefore needs its own row.
    const struct {
        Ids ids;
        Check check;
    } cases[] = {
        {{0x0A47, 0x510A}, is((XuModelA*)nullptr)}, {{0xAA47, 0x510B}, is((XuModelB*)nullptr)},
        {{0xAA47, 0x510C}, is((XuModelB*)nullptr)}, {{0x0A47, 0x310A}, is((XuModelC*)nullptr)},
        {{0xAA47, 0x310B}, is((XuModelC*)nullptr)}, {{0xAA47, 0x210A}, is((XuModelD*)nullptr)},
        {{0xAA47, 0x210B}, is((XuModelD*)nullptr)}, {{0xAA47, 0x210C}, is((XuModelE*)nullptr)},
        {{0xAA47, 0x830A}, is((XuModelF*)nullptr)}, {{0xAA47, 0x830B}, is((XuModelF*)nullptr)},
        {{0xAA47, 0x921B}, is((XuModelG*)nullptr)}, {{0xAA47, 0x12AA}, is((XuModelH*)nullptr)},
        {{0xAA47, 0x12AB}, is((XuModelH*)nullptr)}, {{0xAA47, 0x1301}, is((XuModelI*)nullptr)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(idText(c.ids).toStdString());
        auto device = open(c.ids);
        // Stops here on failure, because the checks below need an opened camera behind the
        // extension unit.
        ASSERT_NE(device->captureObject(), nullptr);
        EXPECT_TRUE(device->hasExtensionUnit());
        EXPECT_TRUE(c.check(device->extensionUnit()));
        EXPECT_TRUE(device->isSupportFlip(eFlipVertical));
    }
    // A camera without an extension unit has neither flip nor an exposure region, and reports the
    // null rectangle for the latter.
    auto plain = open(kPlain);
    EXPECT_FALSE(plain->hasExtensionUnit());
    EXPECT_FALSE(plain->isSupportFlip(eFlipHorizontal));
    EXPECT_EQ(plain->getExpROI(), QRect(QPoint(0, 0), QPoint(-1, -1)));
}

using Operation = std::function<void(ZXSCMOSMAC&)>;
// One row of the routing table: an operation and the text reached() must give for it on each kind
// of camera. An empty text is a real expectation, namely that the operation sends no class request
// at all.
struct RouteCase {
    const char* name;
    Operation run;
    // The columns must stay in the order of the kinds array in the test, since one index selects
    // from both.
    const char* reached[5];  // kind 3, kind 3 with extension unit, kinds 4, 5, 6
};

// The tokens come from the shape of the requests and not from the simulated tunnel, so kind 5 can
// show "penvok6" for the mains frequency while its camera is set up with the dralix tunnel. Most
// kind-4 range getters are empty because its ranges are fixed numbers; colour temperature still
// goes to PU0A on all kinds.
TEST_F(UvcDeviceTest, EveryOperationReachesItsControlOrTunnelIndexPerKind) {
    // Shared by all range getters as a place to write to. The values are ignored here, as just the
    // requests count; the ranges themselves are checked in the tests below.
    long a = 0, b = 0, c = 0;
    const auto range = [&](void (ZXSCMOSMAC::*f)(long*, long*, long*)) {
        // f is captured by copy because it is a parameter that ends when range returns, whereas a,
        // b and c outlive the whole table and can be held by reference.
        return [&, f](ZXSCMOSMAC& d) { (d.*f)(&a, &b, &c); };
    };
    // Writes an arbitrary 20. What arrives at the camera does not matter in this test, just which
    // control or index it is sent to.
    const auto set = [](void (ZXSCMOSMAC::*f)(long)) { return [f](ZXSCMOSMAC& d) { (d.*f)(20); }; };
    const auto get = [](long (ZXSCMOSMAC::*f)()) { return [f](ZXSCMOSMAC& d) { (d.*f)(); }; };
    // clang-format off
    const RouteCase cases[] = {
        {"setAutoExposure", [](ZXSCMOSMAC& d) { d.setAutoExposure(true); }, {"CT02", "xu", "penvok7", "dralix19", "dralix19"}},
        {"getDefaultTarget", range(&ZXSCMOSMAC::getDefaultTarget), {"", "", "", "dralix4", "dralix4"}},
        {"setTarget", set(&ZXSCMOSMAC::setTarget), {"", "xu", "penvok68", "dralix4", "dralix4"}},
        {"getExposureTime", get(&ZXSCMOSMAC::getExposureTime), {"CT04", "xu", "penvok12", "PU02", "PU02"}},
        {"getDefaultExposureTime", range(&ZXSCMOSMAC::getDefaultExposureTime), {"CT04", "", "", "PU02", "PU02"}},
        {"setExposureTime", set(&ZXSCMOSMAC::setExposureTime), {"CT04", "xu", "penvok12", "PU02", "PU02"}},
        {"setExpROI", [](ZXSCMOSMAC& d) { d.setExpROI(QRect(10, 10, 100, 100)); }, {"", "xu", "", "", ""}},
        {"getExpROI", [](ZXSCMOSMAC& d) { d.getExpROI(); }, {"", "xu", "", "", ""}},
        {"getGain", get(&ZXSCMOSMAC::getGain), {"PU04", "xu", "penvok14", "PU04", "PU04"}},
        {"getDefaultGain", range(&ZXSCMOSMAC::getDefaultGain), {"PU04", "", "", "PU04", "PU04"}},
        {"setGain", set(&ZXSCMOSMAC::setGain), {"PU04", "xu", "penvok14", "PU04", "PU04"}},
        {"setWBMode", [](ZXSCMOSMAC& d) { d.setWBMode(static_cast<eWBMode>(1)); }, {"", "", "penvok8", "dralix16", "dralix16"}},
        {"setAWBOnePush", [](ZXSCMOSMAC& d) { d.setAWBOnePush(); }, {"", "xu", "", "", ""}},
        {"setAutoWhiteBalance", [](ZXSCMOSMAC& d) { d.setAutoWhiteBalance(1); }, {"PU0B", "xu", "penvok8", "dralix16", "dralix16"}},
        {"getDefaultWBRed", range(&ZXSCMOSMAC::getDefaultWBRed), {"", "", "", "CT06", "CT06"}},
        {"setWBRed", set(&ZXSCMOSMAC::setWBRed), {"", "xu", "penvok69", "CT06", "CT06"}},
        {"getWBRed", get(&ZXSCMOSMAC::getWBRed), {"", "xu", "penvok69", "CT06", "CT06"}},
        {"getDefaultWBGreen", range(&ZXSCMOSMAC::getDefaultWBGreen), {"", "", "", "", "PU03"}},
        {"setWBGreen", set(&ZXSCMOSMAC::setWBGreen), {"", "xu", "", "", "PU03"}},
        {"getWBGreen", get(&ZXSCMOSMAC::getWBGreen), {"", "xu", "", "", "PU03"}},
        {"getDefaultWBBlue", range(&ZXSCMOSMAC::getDefaultWBBlue), {"", "", "", "CT06", "PU08"}},
        {"setWBBlue", set(&ZXSCMOSMAC::setWBBlue), {"", "xu", "penvok71", "CT06", "PU08"}},
        {"getWBBlue", get(&ZXSCMOSMAC::getWBBlue), {"", "xu", "penvok71", "CT06", "PU08"}},
        {"getDefaultColorTempture", range(&ZXSCMOSMAC::getDefaultColorTempture), {"PU0A", "PU0A", "PU0A", "PU0A", "PU0A"}},
        {"setColorTempture", set(&ZXSCMOSMAC::setColorTempture), {"PU0A", "PU0A", "PU0A", "PU0A", "PU0A"}},
        {"getColorTempture", get(&ZXSCMOSMAC::getColorTempture), {"PU0A", "PU0A", "PU0A", "PU0A", "PU0A"}},
        {"setROI", [](ZXSCMOSMAC& d) { d.setROI(QRectF(10.7, 20.2, 30.5, 40.9)); },
         {"", "", "penvok113,penvok114,penvok115,penvok116", "dralix6,dralix7,dralix8,dralix10", "dralix6,dralix7,dralix8,dralix10"}},
        {"getDefaultHue", range(&ZXSCMOSMAC::getDefaultHue), {"PU06", "PU06", "", "", ""}},
        {"setHue", set(&ZXSCMOSMAC::setHue), {"PU06", "PU06", "", "", ""}},
        {"getDefaultSaturation", range(&ZXSCMOSMAC::getDefaultSaturation), {"PU07", "PU07", "", "PU07", "dralix23"}},
        {"setSaturation", set(&ZXSCMOSMAC::setSaturation), {"PU07", "PU07", "penvok66", "PU07", "dralix23"}},
        {"getDefaultBrightness", range(&ZXSCMOSMAC::getDefaultBrightness), {"PU02", "PU02", "", "", "dralix26"}},
        {"setBrightness", set(&ZXSCMOSMAC::setBrightness), {"PU02", "PU02", "", "", "dralix26"}},
        {"getDefaultContrast", range(&ZXSCMOSMAC::getDefaultContrast), {"PU03", "PU03", "", "PU03", "dralix25"}},
        {"setContrast", set(&ZXSCMOSMAC::setContrast), {"PU03", "PU03", "penvok67", "PU03", "dralix25"}},
        {"getDefaultGamma", range(&ZXSCMOSMAC::getDefaultGamma), {"PU09", "PU09", "", "PU09", "dralix24"}},
        {"setGamma", set(&ZXSCMOSMAC::setGamma), {"PU09", "PU09", "penvok72", "PU09", "dralix24"}},
        {"getPowerFrequency", [](ZXSCMOSMAC& d) { d.getPowerFrequency(); }, {"PU0D", "PU0D", "penvok6", "penvok6", "dralix27"}},
        {"setPowerFrequency", [](ZXSCMOSMAC& d) { d.setPowerFrequency(ePower50Hz); }, {"PU0D", "PU0D", "penvok6", "penvok6", "dralix27"}},
        {"setColorMode", [](ZXSCMOSMAC& d) { d.setColorMode(static_cast<eColor>(1)); }, {"", "", "penvok1", "", "dralix32"}},
        {"setFlipMode vertical", [](ZXSCMOSMAC& d) { d.setFlipMode(eFlipVertical, 1); }, {"", "xu", "penvok4", "dralix3", "dralix3"}},
        {"setFlipMode horizontal", [](ZXSCMOSMAC& d) { d.setFlipMode(eFlipHorizontal, 1); }, {"", "xu", "penvok3", "dralix2", "dralix2"}},
        {"getDefaultSharpness", range(&ZXSCMOSMAC::getDefaultSharpness), {"", "", "", "", "dralix22"}},
        {"setSharpness", set(&ZXSCMOSMAC::setSharpness), {"", "", "penvok65", "", "dralix22"}},
        {"getDefaultDenoise", range(&ZXSCMOSMAC::getDefaultDenoise), {"", "", "", "dralix5", ""}},
        {"setDenoise", set(&ZXSCMOSMAC::setDenoise), {"", "", "penvok73", "dralix5", "dralix5"}},
        {"setBacklightCompensation", [](ZXSCMOSMAC& d) { d.setBacklightCompensation(); }, {"", "", "", "", ""}},
    };
    // clang-format on
    const struct {
        Ids ids;
        usbsim::UvcTunnel tunnel;
    } kinds[] = {{kPlain, usbsim::UvcTunnel::kNone},
                 {kWithXu, usbsim::UvcTunnel::kNone},
                 {kKind4, usbsim::UvcTunnel::kPenvok},
                 {kKind5, usbsim::UvcTunnel::kDralix},
                 {kKind6, usbsim::UvcTunnel::kDralix}};
    // One device runs through the whole table in order, so settings made by one row are still in
    // force for the rows after it.
    for (int k = 0; k < 5; ++k) {
        auto device = open(kinds[k].ids, kinds[k].tunnel);
        ASSERT_NE(device->captureObject(), nullptr);
        ASSERT_TRUE(device->startSCMOSCamera());
        for (const RouteCase& rc : cases) {
            SCOPED_TRACE(std::string(rc.name) + " on " + idText(kinds[k].ids).toStdString());
            // Drops the requests of the previous row, and for the first row those of opening and
            // starting the camera, so that the text below belongs to this operation alone.
            sim->device.ClearJournal();
            rc.run(*device);
            EXPECT_EQ(reached(sim->classRequests()), rc.reached[k]);
        }
        device->stopSCMOSCamera();
        sim->device.ClearJournal();
        // After stopping, the same operations must stay silent and must not crash. The
        // out-parameters and return values are again ignored.
        for (const RouteCase& rc : cases) rc.run(*device);  // every control a no-op now
        EXPECT_TRUE(sim->classRequests().empty());
        EXPECT_EQ(device->getResolution(), QSize(0, 0));
    }
}

// The camera is opened but not started: the controls already work in that state, in contrast to
// the state after stopSCMOSCamera, where they send nothing.
TEST_F(UvcDeviceTest, KindFourShowsItsFixedRanges) {
    auto device = open(kKind4, usbsim::UvcTunnel::kPenvok);
    using Range = void (ZXSCMOSMAC::*)(long*, long*, long*);
    const struct {
        Range range;
        long min, max, def;
    } cases[] = {{&ZXSCMOSMAC::getDefaultTarget, 0, 19, 9},
                 {&ZXSCMOSMAC::getDefaultExposureTime, 1, 999, 16},
                 {&ZXSCMOSMAC::getDefaultGain, 0, 63, 0},
                 {&ZXSCMOSMAC::getDefaultWBRed, 0, 63, 18},
                 {&ZXSCMOSMAC::getDefaultWBBlue, 0, 63, 20},
                 {&ZXSCMOSMAC::getDefaultSaturation, 0, 15, 8},
                 {&ZXSCMOSMAC::getDefaultContrast, 0, 15, 8},
                 {&ZXSCMOSMAC::getDefaultGamma, 0, 63, 32},
                 {&ZXSCMOSMAC::getDefaultSharpness, 0, 7, 3},
                 {&ZXSCMOSMAC::getDefaultDenoise, 0, 7, 5}};
    for (const auto& c : cases) {
        // Starting from -1, which is in none of the rows, makes a getter that writes nothing fail
        // the checks.
        long min = -1, max = -1, def = -1;
        (device.get()->*c.range)(&min, &max, &def);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(def, c.def);
    }
    // Kind 4 returns the value behind index 12 as it is, 321 in and 321 out, without the
    // conversion to a base-two code that a plain kind-3 camera applies.
    sim->with([](usbsim::UvcProfile& p) { p.TunnelParam(12).value = 321; });
    EXPECT_EQ(device->getExposureTime(), 321);
    device->setSaturation(9);
    sim->with([](usbsim::UvcProfile& p) { EXPECT_EQ(p.TunnelParam(66).value, 9); });
}

TEST_F(UvcDeviceTest, TheDralixTunnelsRangesAndItsRuleAfterWhiteBalanceTwo) {
    auto device = open(kKind6, usbsim::UvcTunnel::kDralix);
    // The last three numbers come back as minimum 1, maximum 9 and default 4. All four differ, so
    // a mix-up with the first one, 5, or between the others would be noticed.
    sim->with([](usbsim::UvcProfile& p) { p.TunnelParam(23) = {5, 1, 9, 4}; });
    long min = 0, max = 0, def = 0;
    device->getDefaultSaturation(&min, &max, &def);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 9);
    EXPECT_EQ(def, 4);
    // Index 16 written, index 10 read, and written again only when not 0.
    const struct {
        long index10;
        size_t requests;
    } cases[] = {{0, 4}, {7, 6}};
    // Writing index 16 and reading index 10 take two requests each, which gives 4. With 7 in index
    // 10 the write-back adds two more, which gives 6.
    for (const auto& c : cases) {
        sim->with([&](usbsim::UvcProfile& p) { p.TunnelParam(10).value = c.index10; });
        sim->device.ClearJournal();
        device->dralix_put(16, 2);
        // The text is the same in both rows, because the read and the write-back of index 10 are
        // neighbours and collapse into one token. The request count on the next line is what tells
        // them apart.
        EXPECT_EQ(reached(sim->classRequests()), "dralix16,dralix10");
        EXPECT_EQ(sim->classRequests().size(), c.requests);
        sim->with([&](usbsim::UvcProfile& p) {
            EXPECT_EQ(p.TunnelParam(16).value, 2);
            // The write-back must restore what was read: index 10 still holds 0 or 7 afterwards.
            EXPECT_EQ(p.TunnelParam(10).value, c.index10);
        });
    }
    // Fractions are cut off, not rounded: 40.9 arrives as 40. The indices do not follow the order
    // of the rectangle: 6 is left, 7 width, 8 top and 10 height, so the height shares its index
    // with the rule tested above.
    device->setROI(QRectF(10.7, 20.2, 30.5, 40.9));
    sim->with([](usbsim::UvcProfile& p) {
        EXPECT_EQ(p.TunnelParam(6).value, 10);
        EXPECT_EQ(p.TunnelParam(7).value, 30);
        EXPECT_EQ(p.TunnelParam(8).value, 20);
        EXPECT_EQ(p.TunnelParam(10).value, 40);
    });
}

TEST_F(UvcDeviceTest, KindFivePacksRedAndBlueIntoFocus) {
    auto device = open(kKind5, usbsim::UvcTunnel::kDralix);
    // Reads the raw 16-bit value straight from the simulated camera, so the packing is checked
    // independently of the device's own getters.
    const auto focus = [&] {
        int64_t v = 0;
        sim->with(
            [&](usbsim::UvcProfile& p) { v = p.Control(UvcEntity::kCameraTerminal, 0x06).cur; });
        return v;
    };
    sim->with([](usbsim::UvcProfile& p) {
        // Control size 2, then current, minimum, maximum and default. Each byte in them is
        // different, so swapped halves cannot go unnoticed.
        p.Control(UvcEntity::kCameraTerminal, 0x06) = {2, 0x1234, 0x0102, 0xF0E0, 0x4080};
    });
    // Red is the low byte and blue the high byte. Setting one must keep the other: 0x1234 becomes
    // 0x1256 with the new red, then 0x7856 with the new blue.
    device->setWBRed(0x56);
    EXPECT_EQ(focus(), 0x1256);
    device->setWBBlue(0x78);
    EXPECT_EQ(focus(), 0x7856);
    EXPECT_EQ(device->getWBRed(), 0x56);
    EXPECT_EQ(device->getWBBlue(), 0x78);
    long min = 0, max = 0, def = 0;
    // The range values are split in the same way: the minimum 0x0102 gives 0x02 for red and 0x01
    // for blue, and the maximum 0xF0E0 gives 0xE0 and 0xF0.
    device->getDefaultWBRed(&min, &max, &def);
    EXPECT_EQ(min, 0x02);
    EXPECT_EQ(max, 0xE0);
    EXPECT_EQ(def, 0x80);
    device->getDefaultWBBlue(&min, &max, &def);
    EXPECT_EQ(min, 0x01);
    EXPECT_EQ(max, 0xF0);
    EXPECT_EQ(def, 0x40);
}

// 50 Hz is 1 on both cameras, but 60 Hz and DC are 0 and 2 on kind 6 and 2 and 0 on kind 3.
// Reading back after each write proves that the getter uses the inverse of the same mapping.
TEST_F(UvcDeviceTest, MainsFrequencyIsMappedPerKind) {
    {
        SCOPED_TRACE("kind 6");
        auto device = open(kKind6, usbsim::UvcTunnel::kDralix);
        const struct {
            ePower power;
            long wire;
        } cases[] = {{ePower50Hz, 1}, {ePower60Hz, 0}, {ePowerDC, 2}};
        for (const auto& c : cases) {
            device->setPowerFrequency(c.power);
            sim->with([&](usbsim::UvcProfile& p) { EXPECT_EQ(p.TunnelParam(27).value, c.wire); });
            EXPECT_EQ(device->getPowerFrequency(), c.power);
        }
    }
    {
        SCOPED_TRACE("kind 3");
        auto device = open(kPlain);
        const struct {
            ePower power;
            int64_t wire;
        } cases[] = {{ePower50Hz, 1}, {ePower60Hz, 2}, {ePowerDC, 0}};
        for (const auto& c : cases) {
            device->setPowerFrequency(c.power);
            sim->with([&](usbsim::UvcProfile& p) {
                EXPECT_EQ(p.Control(UvcEntity::kProcessingUnit, 0x0D).cur, c.wire);
            });
            EXPECT_EQ(device->getPowerFrequency(), c.power);
        }
    }
}

TEST_F(UvcDeviceTest, PlainKindThreeExposureIsABaseTwoCodeAndItsRangeIsCached) {
    auto device = open(kPlain);
    sim->with([](usbsim::UvcProfile& p) {
        // Size 4, current 100, minimum 1, maximum 5000, default 156. This has to be in place
        // before the first range call, since a later change would be hidden by the cache.
        p.Control(UvcEntity::kCameraTerminal, 0x04) = {4, 100, 1, 5000, 156};
    });
    // The code is the exponent of the largest power of two not above the camera's value: 64 <= 100
    // < 128 gives 6. In the same way 1 gives 0, 156 gives 7 (128) and 5000 gives 12 (4096).
    // Reported times roughly double per code: 7816 at code 6, 15632 at code 7.
    EXPECT_EQ(device->getExposureTime(), 7816);  // code 6
    long min = 0, max = 0, def = 0;
    device->getDefaultExposureTime(&min, &max, &def);
    EXPECT_EQ(min, 122);     // code 0
    EXPECT_EQ(max, 500244);  // code 12
    EXPECT_EQ(def, 15632);   // code 7
    sim->device.ClearJournal();
    // The second call must be answered from the cache: same numbers, no request on the wire.
    device->getDefaultExposureTime(&min, &max, &def);
    EXPECT_TRUE(sim->classRequests().empty());
    EXPECT_EQ(max, 500244);
    // 1000 is a little over 8 times the 122 of code 0, so it becomes code 3, and the camera
    // receives 2 to the power of 3 = 8. The written value is thus a power of two and not the exact
    // time asked for.
    device->setExposureTime(1000);  // code 3
    sim->with([](usbsim::UvcProfile& p) {
        EXPECT_EQ(p.Control(UvcEntity::kCameraTerminal, 0x04).cur, 8);
    });
}

// Supported means 0 < minimum < maximum with the default inside the range, its ends included: a
// default equal to the minimum passes, 7000 above a maximum of 6500 does not.
TEST_F(UvcDeviceTest, TemperatureSupportNeedsAPositiveOrderedRange) {
    auto device = open(kPlain);
    const struct {
        int64_t min, max, def;
        bool supported;
    } cases[] = {{2800, 6500, 4600, true},
                 {0, 6500, 4600, false},
                 {2800, 6500, 7000, false},
                 {2800, 2800, 2800, false},
                 {2800, 6500, 2800, true}};
    // The same device object is asked again after each change and its answer follows, so this
    // range is not cached, unlike the exposure range.
    for (const auto& c : cases) {
        sim->with([&](usbsim::UvcProfile& p) {
            p.Control(UvcEntity::kProcessingUnit, 0x0A) = {2, c.min, c.min, c.max, c.def};
        });
        EXPECT_EQ(device->isTemptureSupported(), c.supported)
            << c.min << " " << c.max << " " << c.def;
    }
}

// The region is the central fifth in each direction: 1280 / 5 = 256 wide, starting at (1280 - 256)
// / 2 = 512, and 720 / 5 = 144 high, starting at (720 - 144) / 2 = 288.
TEST_F(UvcDeviceTest, StartingAnExtensionUnitCameraSendsTheCentralRegion) {
    auto device = open(kWithXu);
    ASSERT_TRUE(device->startSCMOSCamera());
    const auto requests = sim->classRequests();
    ASSERT_FALSE(requests.empty());
    // 1280 x 720 of 1280 x 720: left 512, top 288, width 256, height 144.
    EXPECT_EQ(requests.back().value, 0x0800);
    // Four 16-bit little-endian numbers: 0x0200 = 512, 0x0120 = 288, 0x0100 = 256 and 0x0090 =
    // 144.
    EXPECT_EQ(requests.back().data, bytes({0x00, 0x02, 0x20, 0x01, 0x00, 0x01, 0x90, 0x00}));
    sim->device.ClearJournal();
    device->setPreviewResolution(1);  // 640 x 480, sent again at the new size
    EXPECT_EQ(device->getResolution(), QSize(640, 480));
    ASSERT_FALSE(sim->classRequests().empty());
    // The bytes are unchanged because the region is sent in units of the full 1280 x 720. At 640 x
    // 480 the central fifth is 128 x 96 at (256, 192), which scales by 2 and 1.5 to the same four
    // numbers.
    EXPECT_EQ(sim->classRequests().back().data,
              bytes({0x00, 0x02, 0x20, 0x01, 0x00, 0x01, 0x90, 0x00}));
    // Changing the resolution of a running camera must leave it running.
    EXPECT_TRUE(device->captureObject()->isCameraRunning());
}

// Needs no camera and no fixture: the callback is called by hand with the device as its context,
// and the signal is delivered before the call returns, so seen can be read without a lock.
TEST(UvcHandOverTest, TheLastRowBecomesTheOneAboveWhenThereIsOne) {
    UvcGeneratorBackend backend;
    // An id with no matching camera and no transport factory suffices, because the hand-over does
    // not touch the USB side.
    ZXSCMOSMAC device(QStringLiteral("00000000"), {backend, nullptr});
    std::vector<std::pair<int, int>> seen;
    QObject::connect(&device, &ZxSCMOS::imageCome,
                     [&](void*, int w, int h) { seen.emplace_back(w, h); });
    // Three rows of 2 pixels (8-byte rows); one row of 5 pixels (16 bytes).
    std::vector<uint8_t> three = {1, 1, 1, 1, 1, 1, 0, 0, 2, 2, 2, 2,
                                  2, 2, 0, 0, 3, 3, 3, 3, 3, 3, 0, 0};
    // The buffer is changed in place: the row of threes must end up equal to the row of twos,
    // padding included. Rows are padded to a multiple of 4 bytes, so 2 pixels take 6 bytes rounded
    // up to 8.
    ZxSCMOS::eventCallback(&device, 2, 3, three.data());
    EXPECT_EQ(std::vector<uint8_t>(three.begin() + 16, three.end()),
              std::vector<uint8_t>(three.begin() + 8, three.begin() + 16));
    std::vector<uint8_t> one(16, 9);
    // With a single row there is nothing above to copy from. The buffer must stay as it is, and
    // the frame must still be announced.
    ZxSCMOS::eventCallback(&device, 5, 1, one.data());
    EXPECT_EQ(one, std::vector<uint8_t>(16, 9));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::make_pair(5, 1));
}

TEST_F(UvcDeviceTest, AGeneratedCameraStreamsItsPatternThroughImageCome) {
    backend.setPattern(UvcPattern::ColourBars);
    backend.setFramesPerSecond(100);
    auto device = open(kPlain);
    std::mutex mutex;
    std::condition_variable arrived;
    int frames = 0;
    QSize size;
    std::vector<uint8_t> firstRow;
    // The direct connection runs the handler in the thread that emits the signal. The test thread
    // runs no event loop, so a queued delivery would never arrive; the price is that everything
    // shared with the handler needs the mutex.
    QObject::connect(
        device.get(), &ZxSCMOS::imageCome, device.get(),
        [&](void* data, int w, int h) {
            std::lock_guard<std::mutex> lock(mutex);
            ++frames;
            size = QSize(w, h);
            // Copies the pixels of the first row inside the handler instead of keeping the
            // pointer, so the checks do not depend on how long the frame buffer lives.
            firstRow.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 3 * w);
            arrived.notify_all();
        },
        Qt::DirectConnection);
    ASSERT_TRUE(device->startSCMOSCamera());
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Three frames at 100 per second take about 30 ms; the ten seconds merely limit how long a
        // failing run waits. The lock is held again after the wait, so no new frame can change
        // size or firstRow during the checks below.
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return frames >= 3; }));
        EXPECT_EQ(size, QSize(1280, 720));
        // The middle of each of the eight bars, as R, G, B.
        const uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                    {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
        for (int bar = 0; bar < 8; ++bar) {
            // 1280 pixels over eight bars make 160 per bar, and 80 more is the middle, away from
            // the edges. Bar 3 is sampled at x = 560, which is byte 1680 of the row.
            const int x = bar * 160 + 80;
            EXPECT_EQ(firstRow[3 * x + 0], bars[bar][0]) << bar;
            EXPECT_EQ(firstRow[3 * x + 1], bars[bar][1]) << bar;
            EXPECT_EQ(firstRow[3 * x + 2], bars[bar][2]) << bar;
        }
    }
    device->setPreviewResolution(1);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Resetting the count under the lock makes the wait depend on frames that arrive after the
        // change of resolution, not on those already counted.
        frames = 0;
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return frames >= 2; }));
        EXPECT_EQ(size, QSize(640, 480));
    }
    // Stops the stream while the mutex, the condition variable and the row still exist. They are
    // declared after the device and so are destroyed before it, and the handler refers to them.
    device->stopSCMOSCamera();
}

}  // namespace
