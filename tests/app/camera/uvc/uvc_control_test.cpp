// UVC class requests through libusb to a simulated UVC camera, byte for byte
// on its journal: unit addressing, the control table, value conversions,
// raw extension-unit traffic and failures.
#include <gtest/gtest.h>
#include <libusb.h>

#include <functional>
#include <string>

#include "camera/uvc/uvc_camera_control.h"
#include "tests/app/camera/uvc/uvc_sim_support.h"

namespace {

using namespace uvctest;
using usbsim::UvcEntity;

// Sends camera controls through UVCCameraControl and its libusb transport to a simulated camera
// and compares the requests the camera recorded. The tests plug the camera before they call
// openControl, which looks it up by its combined id. Setters are judged by the bytes that arrive,
// getters by values placed in the simulated profile beforehand. Clearing the journal between steps
// ties the recorded requests to a single call. The last test replaces the libusb transport with
// one that returns chosen descriptor bytes, to reach the search for unit numbers directly.
constexpr uint16_t kVendor = 0xAA47;
constexpr uint16_t kProduct = 0x2111;  // a plain UVC camera, no extension-unit model
// The vendor fills the upper 16 bits and the product the lower, giving 0xAA472111. The vendor is
// widened first because 0xAA47 shifted by 16 does not fit a signed int.
constexpr uint32_t kId = uint32_t{kVendor} << 16 | kProduct;

// Gives an object even if no camera has the id, so a caller learns the outcome from found() and
// not from a null pointer. Each control gets a transport of its own and owns it.
std::unique_ptr<UVCCameraControl> openControl(uint32_t id = kId) {
    return UVCCameraControl::initWithDeviceID(id, makeUvcLibusbTransport());
}

TEST(UvcControlTest, UnitsAndInterfaceNumberAddressEveryRequest) {
    struct Case {
        const char* name;
        usbsim::UvcLayout layout;
        // The index of a request holds the unit number in its high byte and the interface number
        // in its low byte: unit 7 on interface 2 gives 0x0702.
        uint16_t processingIndex, terminalIndex;
    };
    usbsim::UvcLayout mapped;
    mapped.terminalId = 1;
    mapped.processingUnitId = 3;
    mapped.extensionUnits = false;
    // Without either descriptor the control falls back to terminal 1 and processing unit 2, the
    // indexes 0x0100 and 0x0200 expected below.
    usbsim::UvcLayout bare;
    bare.cameraTerminal = false;
    bare.processingUnit = false;
    bare.extensionUnits = false;
    usbsim::UvcLayout later;  // the video-control interface is interface 2
    later.controlInterface = 2;
    later.terminalId = 6;
    later.processingUnitId = 7;
    const Case cases[] = {
        {"processing unit 3, terminal 1", mapped, 0x0300, 0x0100},
        {"neither descriptor", bare, 0x0200, 0x0100},
        {"interface 2, units 6 and 7", later, 0x0702, 0x0602},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluggedCameras plugged;
        SimUvc& sim = plugged.add(plugUvc(kVendor, kProduct, c.layout));
        auto control = openControl();
        ASSERT_TRUE(control->found());
        int64_t value = 0;
        control->setContrast(10);  // processing unit
        control->getZoom(&value);  // camera terminal
        const auto requests = sim.classRequests();
        // One request for each call: neither opening the control nor the calls themselves may add
        // traffic, or the positions checked below would shift.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].index, c.processingIndex);
        EXPECT_EQ(requests[1].index, c.terminalIndex);
        // The argument is a kind of unit, 1 for the camera terminal and 2 for the processing unit,
        // not a number from the descriptors. A kind without a mapping gives 0.
        EXPECT_EQ(control->unitID(8), 0u);
    }
}

TEST(UvcControlTest, EveryTableControlGoesToItsSelectorAtItsLength) {
    PluggedCameras plugged;
    SimUvc& sim = plugged.add(plugUvc(kVendor, kProduct));
    auto control = openControl();
    using Set = std::function<bool(UVCCameraControl&)>;
    struct Case {
        const char* name;
        Set set;
        // The value holds the control's selector in its high byte, so selector 4 is 0x0400; length
        // is the number of data bytes.
        uint16_t value, index, length;
    };
    // Two controls may share a selector: exposure and gain are both 0x0400, and only the index,
    // 0x0100 for the terminal or 0x0200 for the processing unit, tells them apart. The same holds
    // for focus and hue at 0x0600.
    const Case cases[] = {
        {"auto exposure", [](UVCCameraControl& c) { return c.setAutoExposure(true); }, 0x0200,
         0x0100, 1},
        {"exposure", [](UVCCameraControl& c) { return c.setExposure(4); }, 0x0400, 0x0100, 4},
        {"brightness", [](UVCCameraControl& c) { return c.setBrightness(1); }, 0x0200, 0x0200, 2},
        {"contrast", [](UVCCameraControl& c) { return c.setContrast(1); }, 0x0300, 0x0200, 2},
        {"gamma", [](UVCCameraControl& c) { return c.setGamma(100); }, 0x0900, 0x0200, 2},
        {"hue", [](UVCCameraControl& c) { return c.setHue(1); }, 0x0600, 0x0200, 2},
        {"gain", [](UVCCameraControl& c) { return c.setGain(1); }, 0x0400, 0x0200, 2},
        {"saturation", [](UVCCameraControl& c) { return c.setSaturation(1); }, 0x0700, 0x0200, 2},
        {"sharpness", [](UVCCameraControl& c) { return c.setSharpness(1); }, 0x0800, 0x0200, 2},
        {"white balance", [](UVCCameraControl& c) { return c.setWhiteBalance(5000); }, 0x0A00,
         0x0200, 2},
        {"auto white balance", [](UVCCameraControl& c) { return c.setAutoWhiteBalance(1); }, 0x0B00,
         0x0200, 1},
        {"Hz", [](UVCCameraControl& c) { return c.setHz(2); }, 0x0D00, 0x0200, 1},
        {"roll", [](UVCCameraControl& c) { return c.setRoll(1); }, 0x0F00, 0x0100, 2},
        {"focus", [](UVCCameraControl& c) { return c.setFocus(1); }, 0x0600, 0x0100, 2},
        {"zoom", [](UVCCameraControl& c) { return c.setZoom(200); }, 0x0B00, 0x0100, 2},
        {"privacy", [](UVCCameraControl& c) { return c.setPrivacy(1); }, 0x0300, 0x0100, 1},
        {"digital multiplier", [](UVCCameraControl& c) { return c.setDigitalMultiplier(2); },
         0x0E00, 0x0200, 2},
        {"white-balance component", [](UVCCameraControl& c) { return c.setWBComponent(7); }, 0x0C00,
         0x0200, 4},
        {"backlight compensation",
         [](UVCCameraControl& c) { return c.setBacklightCompensation(1); }, 0x0100, 0x0200, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal is emptied for each row, so the count of one below also proves that a setter
        // does not read the control first.
        sim.device.ClearJournal();
        EXPECT_TRUE(c.set(*control));
        const auto requests = sim.classRequests();
        ASSERT_EQ(requests.size(), 1u);
        // 0x21 marks a class request to an interface, from host to device, and request 0x01 sets
        // the current value.
        EXPECT_EQ(requests[0].requestType, 0x21);
        EXPECT_EQ(requests[0].request, 0x01);
        EXPECT_EQ(requests[0].value, c.value);
        EXPECT_EQ(requests[0].index, c.index);
        EXPECT_EQ(requests[0].length, c.length);
        EXPECT_EQ(requests[0].answer, usbsim::Answer::kData);
    }
}

TEST(UvcControlTest, ExposureIsABaseTwoCodeClampedBothWays) {
    PluggedCameras plugged;
    SimUvc& sim = plugged.add(plugUvc(kVendor, kProduct));
    auto control = openControl();
    // A code n is sent as 2 to the power n, in four bytes with the lowest first: 3 gives 8, and 30
    // gives 0x40000000, whose only non-zero byte is the last.
    const struct {
        int64_t code;
        std::vector<uint8_t> sent;
    } sets[] = {
        {3, bytes({8, 0, 0, 0})},     {0, bytes({1, 0, 0, 0})},
        {-4, bytes({1, 0, 0, 0})},                                   // below 0: code 0
        {30, bytes({0, 0, 0, 0x40})}, {31, bytes({0, 0, 0, 0x40})},  // 2^31 would not fit: code 30
        {64, bytes({0, 0, 0, 0x40})},
    };
    for (const auto& s : sets) {
        SCOPED_TRACE(s.code);
        sim.device.ClearJournal();
        control->setExposure(s.code);
        ASSERT_EQ(sim.classRequests().size(), 1u);
        EXPECT_EQ(sim.classRequests()[0].data, s.sent);
    }
    // Reading goes back to the code by rounding the base-2 logarithm down: 100 lies between 64 and
    // 128 and gives 6. Zero and negative values have no logarithm and give code 0.
    const struct {
        int64_t raw;
        int64_t code;
    } reads[] = {{100, 6}, {1, 0}, {0, 0}, {-8, 0}, {0x7FFFFFFF, 30}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.raw);
        sim.with([&](usbsim::UvcProfile& p) {
            p.Control(UvcEntity::kCameraTerminal, 0x04).cur = r.raw;
        });
        // Starts at -1, which no row expects, so a getter that leaves the variable alone cannot
        // pass.
        int64_t code = -1;
        control->getExposure(&code);
        EXPECT_EQ(code, r.code);
    }
    sim.with([](usbsim::UvcProfile& p) {
        auto& c = p.Control(UvcEntity::kCameraTerminal, 0x04);
        c.min = 0;
        c.max = 5000;
        c.def = 156;
    });
    // The three limits are converted like the current value: 156 gives 7 (128), 5000 gives 12
    // (4096), and 0 gives 0.
    int64_t def = -1, min = -1, max = -1;
    control->rangeExposure(&def, &min, &max);
    EXPECT_EQ(def, 7);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 12);
}

TEST(UvcControlTest, SignedControlsReadSignedAndRangesComeMinMaxDef) {
    PluggedCameras plugged;
    SimUvc& sim = plugged.add(plugUvc(kVendor, kProduct));
    auto control = openControl();
    // The same two bytes, 0xFFF6, go into hue and contrast to separate the two readings: hue is
    // signed and gives -10, contrast is unsigned and gives 65526. In the brightness entry the last
    // three numbers are the minimum, maximum and default.
    sim.with([](usbsim::UvcProfile& p) {
        p.Control(UvcEntity::kProcessingUnit, 0x06).cur = 0xFFF6;           // hue
        p.Control(UvcEntity::kProcessingUnit, 0x03).cur = 0xFFF6;           // contrast
        p.Control(UvcEntity::kProcessingUnit, 0x02) = {2, 0, -64, 64, -3};  // brightness
        p.Control(UvcEntity::kProcessingUnit, 0x0C).cur = 0xFFFFFFF0;  // white-balance component
    });
    int64_t hue = 0, contrast = 0, component = 0;
    control->getHue(&hue);
    control->getContrast(&contrast);
    control->getWBComponent(&component);
    EXPECT_EQ(hue, -10);
    EXPECT_EQ(contrast, 65526);
    EXPECT_EQ(component, -16);  // a 4-byte control reads as signed 32 bits
    sim.device.ClearJournal();
    int64_t def = 0, min = 0, max = 0;
    // The results are passed as default, minimum, maximum, but the camera is asked for minimum,
    // maximum, default. Mixing up the two orders would swap limits without any error.
    control->rangeBrightness(&def, &min, &max);
    EXPECT_EQ(def, -3);
    EXPECT_EQ(min, -64);
    EXPECT_EQ(max, 64);
    const auto requests = sim.classRequests();
    ASSERT_EQ(requests.size(), 3u);
    // The codes for reading the minimum, maximum and default, in the order they must be sent.
    const uint8_t codes[] = {0x82, 0x83, 0x87};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].requestType, 0xA1);
        EXPECT_EQ(requests[i].request, codes[i]);
        EXPECT_EQ(requests[i].value, 0x0200);
        EXPECT_EQ(requests[i].length, 2);
    }
}

TEST(UvcControlTest, AutomaticModesSendAndReadTheirCodes) {
    PluggedCameras plugged;
    SimUvc& sim = plugged.add(plugUvc(kVendor, kProduct));
    auto control = openControl();
    control->setAutoExposure(true);
    control->setAutoExposure(false);
    // Any non-zero argument has to arrive as 1: the 5 is not passed on.
    control->setAutoWhiteBalance(5);
    control->setAutoWhiteBalance(0);
    const auto requests = sim.classRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].data, bytes({8}));
    EXPECT_EQ(requests[1].data, bytes({1}));
    EXPECT_EQ(requests[2].data, bytes({1}));
    EXPECT_EQ(requests[3].data, bytes({0}));
    // Only mode 8, the one setAutoExposure(true) writes, reads back as automatic. Modes 2 and 4
    // count as not automatic although the camera accepts them as values here.
    const struct {
        int64_t mode;
        bool automatic;
    } modes[] = {{8, true}, {1, false}, {2, false}, {4, false}};
    for (const auto& m : modes) {
        sim.with([&](usbsim::UvcProfile& p) {
            p.Control(UvcEntity::kCameraTerminal, 0x02).cur = m.mode;
        });
        EXPECT_EQ(control->getAutoExposure(), m.automatic) << m.mode;
    }
    sim.with([](usbsim::UvcProfile& p) { p.Control(UvcEntity::kProcessingUnit, 0x0B).cur = 1; });
    EXPECT_TRUE(control->getAutoWhiteBalance());
}

TEST(UvcControlTest, ExtensionUnitBytesGoRawToTheUnitNamed) {
    usbsim::UvcLayout layout;
    layout.processingUnitId = 3;  // the unit map does not apply to raw traffic
    layout.controlInterface = 1;
    PluggedCameras plugged;
    SimUvc& sim = plugged.add(plugUvc(kVendor, kProduct, layout));
    auto control = openControl();
    const uint8_t address[] = {0x5E, 0x30};
    // After the data come the length, the selector and the unit. Selector 4 gives the value
    // 0x0400, and unit 4 on interface 1 gives the index 0x0401.
    EXPECT_TRUE(control->setXuData(address, 2, 4, 4));
    // Filled with 0xFF so that the zeroes checked below must have come from the read.
    uint8_t value[2] = {0xFF, 0xFF};
    EXPECT_TRUE(control->getXuData(value, 2, 5, 4));
    const auto requests = sim.classRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestType, 0x21);
    EXPECT_EQ(requests[0].value, 0x0400);
    EXPECT_EQ(requests[0].index, 0x0401);
    EXPECT_EQ(requests[0].data, bytes({0x5E, 0x30}));
    EXPECT_EQ(requests[1].requestType, 0xA1);
    EXPECT_EQ(requests[1].request, 0x81);
    EXPECT_EQ(requests[1].value, 0x0500);
    EXPECT_EQ(requests[1].index, 0x0401);
    EXPECT_EQ(value[0], 0);
    EXPECT_EQ(value[1], 0);
}

TEST(UvcControlTest, FailuresGiveFalseAndZeroes) {
    {
        SCOPED_TRACE("no such camera");
        auto control = openControl(0x12345678);
        EXPECT_FALSE(control->found());
        EXPECT_FALSE(control->setGain(3));
        // Starts at a non-zero value: a failed getter has to store 0, not leave the caller's old
        // value in place.
        int64_t gain = 7;
        control->getGain(&gain);
        EXPECT_EQ(gain, 0);
        // A failure gives the same answer as a manual mode, so a caller that must tell them apart
        // has to ask found() as well.
        EXPECT_FALSE(control->getAutoExposure());
    }
    {
        SCOPED_TRACE("a stalling camera");
        PluggedCameras plugged;
        SimUvc& sim = plugged.add(plugUvc(kVendor, kProduct));
        auto control = openControl();
        // No request code is named, so the stall hits writes, reads and range queries alike.
        usbsim::ControlFault stall;
        stall.kind = usbsim::ControlFault::kStall;
        sim.device.Inject(stall);
        EXPECT_FALSE(control->setGain(3));
        int64_t gain = 7, def = 1, min = 1, max = 1, code = 9;
        control->getGain(&gain);
        control->rangeGain(&def, &min, &max);
        // The 0 here comes from the failed read and looks the same as a real exposure code 0.
        control->getExposure(&code);
        EXPECT_EQ(gain, 0);
        EXPECT_EQ(def, 0);
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, 0);
        EXPECT_EQ(code, 0);
    }
    {
        SCOPED_TRACE("two cameras of one id: the first listed");
        PluggedCameras plugged;
        // Both cameras have the same vendor and product and differ only in the last argument, 30
        // and 31. The single write below must reach the first and leave the second untouched.
        SimUvc& first = plugged.add(plugUvc(kVendor, kProduct, {}, 30));
        SimUvc& second = plugged.add(plugUvc(kVendor, kProduct, {}, 31));
        auto control = openControl();
        control->setGain(3);
        EXPECT_EQ(first.classRequests().size(), 1u);
        EXPECT_EQ(second.classRequests().size(), 0u);
    }
}

TEST(UvcControlTest, TheSimulatedCameraShowsItsDescriptorsThroughLibusb) {
    usbsim::UvcLayout layout;
    layout.controlInterface = 2;
    layout.product = "Bench scope";
    PluggedCameras plugged;
    SimUvc& sim = plugged.add(plugUvc(kVendor, kProduct, layout));
    libusb_context* context = nullptr;
    ASSERT_EQ(libusb_init(&context), 0);
    libusb_device_handle* handle = libusb_open_device_with_vid_pid(context, kVendor, kProduct);
    ASSERT_NE(handle, nullptr);
    libusb_device_descriptor d{};
    libusb_get_device_descriptor(libusb_get_device(handle), &d);
    unsigned char text[64] = {};
    // The result is the number of characters, 11 for "Bench scope". libusb ends the text with a
    // null, which the string comparison below relies on.
    EXPECT_EQ(libusb_get_string_descriptor_ascii(handle, d.iProduct, text, sizeof text), 11);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "Bench scope");
    libusb_config_descriptor* config = nullptr;
    ASSERT_EQ(libusb_get_active_config_descriptor(libusb_get_device(handle), &config), 0);
    // Two placeholders, the video-control and the video-streaming interface.
    ASSERT_EQ(config->bNumInterfaces, 4);
    // A reference into the configuration, valid only until libusb_free_config_descriptor below.
    // Interfaces 0 and 1 are the placeholders, so the control interface sits at index 2 and
    // streaming at 3.
    const libusb_interface_descriptor& vc = config->interface[2].altsetting[0];
    EXPECT_EQ(vc.bInterfaceClass, 0x0E);
    EXPECT_EQ(vc.bInterfaceSubClass, 0x01);
    EXPECT_EQ(vc.bNumEndpoints, 1);
    // Must hold before the extra bytes are indexed below.
    ASSERT_GT(vc.extra_length, 13);
    EXPECT_EQ(vc.extra[1], 0x24);  // the class-specific header comes first
    EXPECT_EQ(vc.extra[2], 0x01);
    EXPECT_EQ(config->interface[3].altsetting[0].bInterfaceSubClass, 0x02);
    libusb_free_config_descriptor(config);
    EXPECT_EQ(libusb_claim_interface(handle, 2), 0);
    // The camera has interfaces 0 to 3 only, so claiming 7 reports that it does not exist.
    EXPECT_EQ(libusb_claim_interface(handle, 7), LIBUSB_ERROR_NOT_FOUND);
    EXPECT_EQ(libusb_release_interface(handle, 2), 0);
    libusb_close(handle);
    libusb_exit(context);
    (void)sim;
}

// A transport that hands over descriptor bytes as given, for malformed ones.
class DescriptorTransport : public UvcControlTransport {
  public:
    explicit DescriptorTransport(std::vector<uint8_t> d) : m_d(std::move(d)) {}
    // Reports success for whatever ids are asked, so the test can pass an arbitrary device id.
    UvcTransportOpening open(uint16_t, uint16_t) override { return {true, 0, m_d}; }
    // Leaves the data buffer untouched; that is enough here, as the test looks only at unit
    // numbers.
    bool controlRequest(uint8_t, uint8_t, uint16_t, uint16_t, uint16_t, uint8_t*) override {
        return true;
    }

  private:
    std::vector<uint8_t> m_d;
};

TEST(UvcControlTest, TheUnitWalkTakesTheFirstOfEachKindAndStopsAtABrokenDescriptor) {
    // A descriptor is its length, the type 0x24, a subtype and the unit's number; subtype 2 is the
    // terminal and 5 the processing unit. In the first row 9 and 5 are taken and the later 8 and 6
    // ignored. A zero length would never advance the walk, so it ends there with the defaults 1
    // and 2. In the fourth row unit 5 is already taken when a length of 9 meets only four
    // remaining bytes. The truncated one has no byte left for a number.
    const struct {
        const char* name;
        std::vector<uint8_t> descriptors;
        uint32_t terminal, processing;
    } cases[] = {
        {"first of each wins",
         bytes({4, 0x24, 0x02, 9, 4, 0x24, 0x05, 5, 4, 0x24, 0x05, 6, 4, 0x24, 0x02, 8}), 9, 5},
        {"other types are skipped", bytes({4, 0x25, 0x02, 9, 4, 0x24, 0x05, 5}), 1, 5},
        {"a zero length ends the walk", bytes({0, 0x24, 0x02, 9, 4, 0x24, 0x05, 5}), 1, 2},
        {"a length past the end ends it", bytes({4, 0x24, 0x05, 5, 9, 0x24, 0x02, 7}), 1, 5},
        {"truncated", bytes({3, 0x24, 0x02}), 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = UVCCameraControl::initWithDeviceID(
            1, std::make_unique<DescriptorTransport>(c.descriptors));
        EXPECT_EQ(control->unitID(1), c.terminal);
        EXPECT_EQ(control->unitID(2), c.processing);
    }
}

}  // namespace
