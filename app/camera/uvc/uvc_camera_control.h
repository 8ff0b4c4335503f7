#pragma once
// The class-specific control protocol of a USB video-class camera: the
// camera terminal's and processing unit's controls through a fixed table,
// extension-unit controls as raw bytes. The platform's USB access sits
// behind a UvcControlTransport; everything here is portable.
#include <array>
#include <cstdint>
#include <memory>

#include "camera/uvc/uvc_transport.h"

// One standard control: logical unit (1 camera terminal, 2 processing unit),
// control selector, length in bytes.
struct uvc_control_entry {
    int unit;
    int selector;
    int size;
};

// The controls of the table, in its order.
enum class UvcControl {
    AutoExposure,
    Exposure,
    Brightness,
    Contrast,
    Gamma,
    Hue,
    Gain,
    Saturation,
    Sharpness,
    WhiteBalance,
    AutoWhiteBalance,
    Hz,
    Roll,
    Focus,
    Zoom,
    Privacy,
    DigitalMultiplier,
    WBComponent,
    BacklightCompensation,
};
constexpr int kUvcControlCount = 19;
extern const uvc_control_entry uvc_controls[kUvcControlCount];
const uvc_control_entry& uvcControlEntry(UvcControl control);

// Request codes and request types of the class.
namespace uvcreq {
constexpr uint8_t kSetType = 0x21;  // host to device, class, interface
constexpr uint8_t kGetType = 0xA1;  // device to host, class, interface
constexpr uint8_t SET_CUR = 0x01;
constexpr uint8_t GET_CUR = 0x81;
constexpr uint8_t GET_MIN = 0x82;
constexpr uint8_t GET_MAX = 0x83;
constexpr uint8_t GET_DEF = 0x87;
}  // namespace uvcreq

struct UvcRange {
    int64_t min = 0, max = 0, def = 0;
};

class UVCCameraControl {
  public:
    // id: vendor id in the high 16 bits, product id in the low. Always gives
    // an object; when the camera or its video-control interface is missing,
    // every request fails.
    static std::unique_ptr<UVCCameraControl> initWithDeviceID(
        uint32_t id, std::unique_ptr<UvcControlTransport> transport);

    bool found() const { return m_found; }
    int interfaceNumber() const { return m_interfaceNumber; }

    // Rebuilds the unit map from the class-specific descriptors.
    void enumUnits();
    // 0 above 7; the mapped id; else n itself.
    uint32_t unitID(uint32_t n) const;

    // One request: the setup fields and the data buffer. A raw request is
    // the camera's own protocol over a unit's selectors (UvcControlTransport).
    struct Request {
        uint8_t bmRequestType = 0;
        uint8_t bRequest = 0;
        uint16_t wValue = 0;
        uint16_t wIndex = 0;
        uint16_t wLength = 0;
        uint8_t* data = nullptr;
        bool raw = false;
    };
    // While one lives, every request of the control object is raw: an
    // index/value tunnel rides standard controls with a protocol of its own.
    class RawScope {
      public:
        explicit RawScope(UVCCameraControl* control) : m_control(control) {
            if (m_control) ++m_control->m_rawScopes;
        }
        ~RawScope() {
            if (m_control) --m_control->m_rawScopes;
        }
        RawScope(const RawScope&) = delete;
        RawScope& operator=(const RawScope&) = delete;

      private:
        UVCCameraControl* m_control;
    };
    bool sendControlRequest(Request request);
    bool setData(int64_t value, int length, int selector, int logicalUnit);
    // 0 when the request fails.
    int64_t getDataFor(uint8_t requestCode, int length, int selector, int logicalUnit);
    // Raw extension-unit bytes (raw requests); the unit id goes on the wire
    // unchanged.
    bool setXuData(const uint8_t* data, int length, int selector, int unit);
    bool getXuData(uint8_t* data, int length, int selector, int unit);

    int32_t getValueForControl(const uvc_control_entry& entry);
    bool setValue(int64_t value, const uvc_control_entry& entry);
    UvcRange getRangeForControl(const uvc_control_entry& entry);

    bool setAutoExposure(bool on);
    bool getAutoExposure();
    bool setAutoWhiteBalance(int64_t on);
    bool getAutoWhiteBalance();

    // Exposure as a base-2 code: set sends 2^v with v clamped into 0..30;
    // a raw value of 0 or less reads as 0.
    bool setExposure(int64_t v);
    void getExposure(int64_t* v);
    void rangeExposure(int64_t* def, int64_t* min, int64_t* max);

    // The other controls; brightness and hue read as signed 16-bit.
    bool setGain(int64_t v) { return setPlain(UvcControl::Gain, v); }
    void getGain(int64_t* v) { getPlain(UvcControl::Gain, v); }
    void rangeGain(int64_t* d, int64_t* lo, int64_t* hi) {
        rangePlain(UvcControl::Gain, d, lo, hi);
    }
    bool setWhiteBalance(int64_t v) { return setPlain(UvcControl::WhiteBalance, v); }
    void getWhiteBalance(int64_t* v) { getPlain(UvcControl::WhiteBalance, v); }
    void rangeWhiteBalance(int64_t* d, int64_t* lo, int64_t* hi) {
        rangePlain(UvcControl::WhiteBalance, d, lo, hi);
    }
    bool setHue(int64_t v) { return setPlain(UvcControl::Hue, v); }
    void getHue(int64_t* v) { getPlain(UvcControl::Hue, v); }
    void rangeHue(int64_t* d, int64_t* lo, int64_t* hi) { rangePlain(UvcControl::Hue, d, lo, hi); }
    bool setBrightness(int64_t v) { return setPlain(UvcControl::Brightness, v); }
    void getBrightness(int64_t* v) { getPlain(UvcControl::Brightness, v); }
    void rangeBrightness(int64_t* d, int64_t* lo, int64_t* hi) {
        rangePlain(UvcControl::Brightness, d, lo, hi);
    }
    bool setGamma(int64_t v) { return setPlain(UvcControl::Gamma, v); }
    void getGamma(int64_t* v) { getPlain(UvcControl::Gamma, v); }
    void rangeGamma(int64_t* d, int64_t* lo, int64_t* hi) {
        rangePlain(UvcControl::Gamma, d, lo, hi);
    }
    bool setContrast(int64_t v) { return setPlain(UvcControl::Contrast, v); }
    void getContrast(int64_t* v) { getPlain(UvcControl::Contrast, v); }
    void rangeContrast(int64_t* d, int64_t* lo, int64_t* hi) {
        rangePlain(UvcControl::Contrast, d, lo, hi);
    }
    bool setSaturation(int64_t v) { return setPlain(UvcControl::Saturation, v); }
    void getSaturation(int64_t* v) { getPlain(UvcControl::Saturation, v); }
    void rangeSaturation(int64_t* d, int64_t* lo, int64_t* hi) {
        rangePlain(UvcControl::Saturation, d, lo, hi);
    }
    bool setSharpness(int64_t v) { return setPlain(UvcControl::Sharpness, v); }
    void getSharpness(int64_t* v) { getPlain(UvcControl::Sharpness, v); }
    void rangeSharpness(int64_t* d, int64_t* lo, int64_t* hi) {
        rangePlain(UvcControl::Sharpness, d, lo, hi);
    }
    bool setHz(int64_t v) { return setPlain(UvcControl::Hz, v); }
    void getHz(int64_t* v) { getPlain(UvcControl::Hz, v); }
    bool setRoll(int64_t v) { return setPlain(UvcControl::Roll, v); }
    void getRoll(int64_t* v) { getPlain(UvcControl::Roll, v); }
    bool setFocus(int64_t v) { return setPlain(UvcControl::Focus, v); }
    void getFocus(int64_t* v) { getPlain(UvcControl::Focus, v); }
    void rangeFocus(int64_t* d, int64_t* lo, int64_t* hi) {
        rangePlain(UvcControl::Focus, d, lo, hi);
    }
    bool setZoom(int64_t v) { return setPlain(UvcControl::Zoom, v); }
    void getZoom(int64_t* v) { getPlain(UvcControl::Zoom, v); }
    bool setPrivacy(int64_t v) { return setPlain(UvcControl::Privacy, v); }
    void getPrivacy(int64_t* v) { getPlain(UvcControl::Privacy, v); }
    bool setDigitalMultiplier(int64_t v) { return setPlain(UvcControl::DigitalMultiplier, v); }
    void getDigitalMultiplier(int64_t* v) { getPlain(UvcControl::DigitalMultiplier, v); }
    bool setWBComponent(int64_t v) { return setPlain(UvcControl::WBComponent, v); }
    void getWBComponent(int64_t* v) { getPlain(UvcControl::WBComponent, v); }
    bool setBacklightCompensation(int64_t v) {
        return setPlain(UvcControl::BacklightCompensation, v);
    }
    void getBacklightCompensation(int64_t* v) { getPlain(UvcControl::BacklightCompensation, v); }
    void rangeBacklightCompensation(int64_t* d, int64_t* lo, int64_t* hi) {
        rangePlain(UvcControl::BacklightCompensation, d, lo, hi);
    }

  private:
    explicit UVCCameraControl(std::unique_ptr<UvcControlTransport> transport);

    bool setPlain(UvcControl control, int64_t v);
    void getPlain(UvcControl control, int64_t* v);
    void rangePlain(UvcControl control, int64_t* def, int64_t* min, int64_t* max);

    std::unique_ptr<UvcControlTransport> m_transport;
    bool m_found = false;
    int m_interfaceNumber = 0;
    std::vector<uint8_t> m_descriptors;
    std::array<uint32_t, 8> unitMap{};
    int m_rawScopes = 0;
};
