#pragma once
// The capture session of one UVC camera: finds the capture device of a
// device id, prefers its Motion-JPEG format, converts every frame (BGRA,
// packed RGB or BGR, or Motion-JPEG decoded) to packed 24-bit RGB in a
// buffer of its own and hands it to one frame callback. It lists the
// camera's frame sizes, switches the active format and forwards the image
// controls to the camera's UVCCameraControl.
#include <QList>
#include <QSize>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera/uvc/uvc_camera_control.h"
#include "camera/uvc/uvc_capture_backend.h"
#include "camera/uvc/uvc_mjpeg_decoder.h"

// (context, width, height, RGB data); runs on the device's frame thread and
// may change the buffer until it returns.
using ZxFrameCallback = void (*)(void* context, int width, int height, void* data);

class ZXSCMOSOC {
  public:
    // Null when no capture device's unique id ends in the id's eight
    // characters. A device that cannot be opened still gives an object,
    // which delivers no frames.
    static std::unique_ptr<ZXSCMOSOC> init(const std::string& id, UvcCaptureBackend& backend,
                                           const UvcTransportFactory& transports);
    ~ZXSCMOSOC();
    ZXSCMOSOC(const ZXSCMOSOC&) = delete;
    ZXSCMOSOC& operator=(const ZXSCMOSOC&) = delete;

    void installCallBack(ZxFrameCallback callback, void* context);
    // From inside the frame callback only: the converted frame's buffer and
    // `buffer` change places when they have the same size (true), so the
    // callback keeps the frame without copying it and the next frame is
    // converted into `buffer`'s old bytes.
    bool exchangeFrameBuffer(std::vector<uint8_t>& buffer);
    bool startPreview();
    bool startCamera() { return startPreview(); }
    void stopPreview();
    bool isCameraRunning() const;
    // Ends the object's use: capture stopped, device, control object and
    // buffer released.
    void stopCamera();

    // The active format's size (0 x 0 without a device).
    QSize getRes() const;
    // Each frame size once, in order of first occurrence.
    QList<QSize> getReso() const;
    // Entry i of getReso: that size's first Motion-JPEG format, else its
    // first format, becomes the active one.
    void setPreviewRes(int i);

    // Switch the automatic mode on and tell whether the camera then reports it.
    bool isAutoExposureSupport();
    bool isWhiteBalanceSupport();

    UVCCameraControl* cameraControl() const { return m_control.get(); }

    // The image controls; ranges fill (default, minimum, maximum).
    void setAutoExposure(int on) {
        with([&](UVCCameraControl& c) { c.setAutoExposure(on != 0); });
    }
    void rangeDefExposureTime(int64_t* d, int64_t* lo, int64_t* hi) {
        with([&](UVCCameraControl& c) { c.rangeExposure(d, lo, hi); });
    }
    void getExposureTime(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getExposure(v); });
    }
    void setExposureTime(int64_t v) {
        with([&](UVCCameraControl& c) { c.setExposure(v); });
    }
    void rangeDefGain(int64_t* d, int64_t* lo, int64_t* hi) {
        with([&](UVCCameraControl& c) { c.rangeGain(d, lo, hi); });
    }
    void getGain(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getGain(v); });
    }
    void setGain(int64_t v) {
        with([&](UVCCameraControl& c) { c.setGain(v); });
    }
    void setWhiteBalance(int on) {
        with([&](UVCCameraControl& c) { c.setAutoWhiteBalance(on); });
    }
    void rangeDefColorTempture(int64_t* d, int64_t* lo, int64_t* hi) {
        with([&](UVCCameraControl& c) { c.rangeWhiteBalance(d, lo, hi); });
    }
    void getColorTempture(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getWhiteBalance(v); });
    }
    void setColorTempture(int64_t v) {
        with([&](UVCCameraControl& c) { c.setWhiteBalance(v); });
    }
    void rangeDefHue(int64_t* d, int64_t* lo, int64_t* hi) {
        with([&](UVCCameraControl& c) { c.rangeHue(d, lo, hi); });
    }
    void getHue(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getHue(v); });
    }
    void setHue(int64_t v) {
        with([&](UVCCameraControl& c) { c.setHue(v); });
    }
    void rangeDefSaturation(int64_t* d, int64_t* lo, int64_t* hi) {
        with([&](UVCCameraControl& c) { c.rangeSaturation(d, lo, hi); });
    }
    void getSaturation(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getSaturation(v); });
    }
    void setSaturation(int64_t v) {
        with([&](UVCCameraControl& c) { c.setSaturation(v); });
    }
    void rangeDefBrightness(int64_t* d, int64_t* lo, int64_t* hi) {
        with([&](UVCCameraControl& c) { c.rangeBrightness(d, lo, hi); });
    }
    void getBrightness(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getBrightness(v); });
    }
    void setBrightness(int64_t v) {
        with([&](UVCCameraControl& c) { c.setBrightness(v); });
    }
    void rangeDefContrast(int64_t* d, int64_t* lo, int64_t* hi) {
        with([&](UVCCameraControl& c) { c.rangeContrast(d, lo, hi); });
    }
    void getContrast(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getContrast(v); });
    }
    void setContrast(int64_t v) {
        with([&](UVCCameraControl& c) { c.setContrast(v); });
    }
    void rangeDefGamma(int64_t* d, int64_t* lo, int64_t* hi) {
        with([&](UVCCameraControl& c) { c.rangeGamma(d, lo, hi); });
    }
    void getGamma(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getGamma(v); });
    }
    void setGamma(int64_t v) {
        with([&](UVCCameraControl& c) { c.setGamma(v); });
    }
    void getHz(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getHz(v); });
    }
    void setHz(int64_t v) {
        with([&](UVCCameraControl& c) { c.setHz(v); });
    }
    void rangeDefSharpness(int64_t* d, int64_t* lo, int64_t* hi) {
        with([&](UVCCameraControl& c) { c.rangeSharpness(d, lo, hi); });
    }
    void getSharpness(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getSharpness(v); });
    }
    void setSharpness(int64_t v) {
        with([&](UVCCameraControl& c) { c.setSharpness(v); });
    }
    void setRoll(int64_t v) {
        with([&](UVCCameraControl& c) { c.setRoll(v); });
    }
    void getRoll(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getRoll(v); });
    }
    void rangeDefFocus(int64_t* d, int64_t* lo, int64_t* hi) {
        with([&](UVCCameraControl& c) { c.rangeFocus(d, lo, hi); });
    }
    void setFocus(int64_t v) {
        with([&](UVCCameraControl& c) { c.setFocus(v); });
    }
    void getFocus(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getFocus(v); });
    }
    void setZoom(int64_t v) {
        with([&](UVCCameraControl& c) { c.setZoom(v); });
    }
    void getZoom(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getZoom(v); });
    }
    void setPrivacy(int64_t v) {
        with([&](UVCCameraControl& c) { c.setPrivacy(v); });
    }
    void getPrivacy(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getPrivacy(v); });
    }
    void setDigitalMultiplier(int64_t v) {
        with([&](UVCCameraControl& c) { c.setDigitalMultiplier(v); });
    }
    void getDigitalMultiplier(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getDigitalMultiplier(v); });
    }
    void setWBComponent(int64_t v) {
        with([&](UVCCameraControl& c) { c.setWBComponent(v); });
    }
    void getWBComponent(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getWBComponent(v); });
    }
    void rangeDefBacklightCompensation(int64_t* d, int64_t* lo, int64_t* hi) {
        with([&](UVCCameraControl& c) { c.rangeBacklightCompensation(d, lo, hi); });
    }
    void setBacklightCompensation(int64_t v) {
        with([&](UVCCameraControl& c) { c.setBacklightCompensation(v); });
    }
    void getBacklightCompensation(int64_t* v) {
        with([&](UVCCameraControl& c) { c.getBacklightCompensation(v); });
    }

    // One frame from the device (its worker thread): converted into the
    // buffer and handed on; a frame that cannot be converted is dropped.
    void onFrame(const UvcFrame& frame);

    // The converted frame's size; 0 until the first frame.
    int videoW() const { return m_videoW; }
    int videoH() const { return m_videoH; }

  private:
    ZXSCMOSOC() = default;

    template <class F>
    void with(F f) {
        if (m_control) f(*m_control);
    }
    int deviceIndex(int resolutionIndex) const { return resolutionIndex + m_dropped; }
    // The buffer for frames of this size; false for no size.
    bool sizeBuffer(int width, int height);
    bool convert(const UvcFrame& frame);

    std::unique_ptr<UvcCaptureDevice> m_device;
    // The formats offered, in the device's order (less a first one dropped).
    std::vector<UvcFormat> resolutionArray;
    int m_dropped = 0;
    int m_inactiveFormat = 0;  // the active format while there is no device
    std::unique_ptr<UVCCameraControl> m_control;
    // Frame state: the frame thread's while the device runs.
    std::mutex m_callbackMutex;
    ZxFrameCallback callBack = nullptr;
    void* pCtx = nullptr;
    int m_videoW = 0, m_videoH = 0;
    std::vector<uint8_t> pData;
    UvcMjpegDecoder m_decoder;
};
