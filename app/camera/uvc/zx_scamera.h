#pragma once
// The camera wrapper of a UVC camera: it gets its device object from the
// program's UVC device factory, builds the parameter set from the device's
// ranges and the stored values, applies every panel change to the device,
// reports what the device changes by itself through a 500 ms poll, keeps
// the white-balance and exposure rectangles and passes every frame along
// the frame road (software flips, recording, live view, timed capture,
// processing or quick save and snapshot).
//
// Frames arrive on the capture thread. There they are only copied into a
// back buffer and a call to the GUI thread is posted; the frame road runs
// on the GUI thread, as for the other camera kinds. Delivery is stopped
// before the frame buffer is replaced or freed.
#include <QByteArray>
#include <QRect>
#include <QString>
#include <memory>

#include "camera/base/camera.h"
#include "camera/uvc/zx_scamera_handoff.h"
#include "camera/uvc/zx_scmos_factory.h"
#include "camera/uvc/zxscmos_mac.h"

class QTimer;

// Where the UVC camera wrapper finds the program's one UVC device factory.
// Whoever makes the factory (the control panel, the first time it lists
// UVC cameras) sets this and keeps the factory alive while it is set; the
// wrappers only borrow it.
struct ZxSCameraF {
    static ZXSCMOSCAMERA* m_pSCam;
};

class ZxSCamera : public ZxCamera {
    Q_OBJECT
  public:
    explicit ZxSCamera(const tagZXSCMOSDev& device, QObject* parent = nullptr);
    // Closes the camera when it is still open.
    ~ZxSCamera() override;

    // The device's kind (3 to 6); 3 without a device object.
    int camType() const override;
    // "<video>[<device name>]".
    QString displayName() const override;
    // 0 when the camera streams; 1 without a factory, a device object or a
    // running capture (the device object then stays until close).
    int openDevice() override;
    void closeDevice() override;
    bool isOpen() const { return m_device != nullptr; }
    bool isStreaming() const { return m_handOff.accepting(); }
    // The device has an extension unit.
    bool xuCtrl() const;
    bool isWBSupp() const override;
    bool isWBROISupp() const override { return camType() == 6; }
    bool isEXPROISupp() const override { return xuCtrl(); }
    void enableQuickSave(bool = true) override;
    // Applies a record that loadParamsCfg returned, and frees it.
    void setParams(CameraParam* params) override;
    // The rectangles as displayed.
    void getRects(QRect& exposure, QRect& whiteBalance) override;

    const tagZXSCMOSDev& deviceEntry() const { return m_entry; }
    ZXSCMOSMAC* device() const { return m_device.get(); }
    // The rectangles as the device takes them (the displayed ones mirrored
    // on every flipped axis).
    QRect deviceExpRect() const { return m_expDevice; }
    QRect deviceWbRect() const { return m_wbDevice; }
    // The axes flipped in software, the device not flipping them itself.
    bool softwareVFlip() const { return m_softVFlip; }
    bool softwareHFlip() const { return m_softHFlip; }
    bool monitorRunning() const;
    const uchar* frameData() const { return frameBuf.data(); }
    size_t frameBytes() const { return frameBuf.size(); }
    quint32 frameCount() const { return totalFrames; }
    const ZxSFrameHandOff& handOff() const { return m_handOff; }

    // The panel's mains-frequency choice (0 60 Hz, 1 50 Hz, 2 DC) and the
    // device's code (0 50 Hz, 1 60 Hz, 2 DC): 0 and 1 swapped both ways.
    static int swapMainsCode(int code) { return code == 0 ? 1 : code == 1 ? 0 : code; }

  public slots:
    void onAuxRectChanged(const QRect& rect, eAuxRectType type) override;
    void onExpTimeValueChanged(int value) override;

    // A new record with the device's ranges and the stored values; null
    // without a device object.
    CameraParam* loadParamsCfg() override;
    void saveParamsCfg() override;
    void onCurPreviewResIndexChanged(int index) override;
    void onRecordVideoClicked(bool = false) override;
    void onCaptureImageClicked(bool = false) override;
    void onAutoExpStateChanged(int state) override;
    void onExpDftClicked(bool = false) override;
    void onExpTgtValueChanged(int value) override;
    void onExpGainValueChanged(int value) override;
    void onPanelHideStatusChanged(int panel) override;
    void onAWBStateChanged(int state) override;
    void onWBClicked(bool = false) override;
    void onWBDftClicked(bool = false) override;
    void onWBTempValueChanged(int value) override;
    void onWBRValueChanged(int value) override;
    void onWBGValueChanged(int value) override;
    void onWBBValueChanged(int value) override;
    void onWBMode(int mode) override;
    void onColorDftClicked(bool = false) override;
    void onHueValueChanged(int value) override;
    void onSatValueChanged(int value) override;
    void onBriValueChanged(int value) override;
    void onContrastValueChanged(int value) override;
    void onGammaValueChanged(int value) override;
    void onLightFrequencyClicked(int choice, bool = false) override;
    void onColorModeClicked(int mode, bool = false) override;
    void onVFlipClicked(bool on) override;
    void onHFlipClicked(bool on) override;
    void onSharpnessValueChanged(int value) override;
    void onDenoiseValueChanged(int value) override;
    void onMiscDftClicked() override;

    // The capture thread's frame: copied for the GUI thread, nothing more.
    void onImageCome(void* data, int width, int height);
    // The 500 ms poll of what the device changes itself.
    void onMonitor();

  signals:
    // A frame waits in the hand-over: emitted on the capture thread, queued
    // to onFrameReady through a connection made before any capture starts.
    void frameWaiting();

  protected:
    int _real2ExpSlider(qint64 microseconds) override;
    qint64 _expSlider2Real(int position) override;
    void _expSliderRange(qint64 min, qint64 max, int* sliderMin, int* sliderMax) override;
    void initResList() override;

  private:
    // The frame road, on the GUI thread.
    void onFrameReady();
    // Frame buffer and hand-over for the device's current size.
    void startDelivery();

    void loadAuxRect();
    void reCalAuxRect();
    QSize frameSize() const;

    // A colour or tone slot: store, write, report.
    void applyValue(stParam CameraParam::*slot, void (ZxSCMOS::*set)(long), eEvent event,
                    int value);
    // The exposure scale of the slider: the kind-3 base-2 code without an
    // extension unit, the time itself for the other kinds.
    long long sliderScale(long long microseconds) const;
    bool usesBaseMapping() const { return xuCtrl(); }

    QByteArray groupName() const { return m_entry.name.toUtf8(); }

    tagZXSCMOSDev m_entry;
    std::unique_ptr<ZXSCMOSMAC> m_device;
    // The device's capture object, read on the capture thread; set before
    // frames are taken and cleared once its thread has stopped.
    ZXSCMOSOC* m_capture = nullptr;
    std::unique_ptr<QTimer> m_monitor;
    ZxSFrameHandOff m_handOff;
    // Both rectangles in the device's terms; the displayed ones are these
    // mirrored by the current flips.
    QRect m_expDevice{QPoint(0, 0), QPoint(-1, -1)};
    QRect m_wbDevice{QPoint(0, 0), QPoint(-1, -1)};
    bool m_softVFlip = false;
    bool m_softHFlip = false;
    // The current set came from the device and the store: only then is it
    // saved (an open that failed before must not overwrite what is stored).
    bool m_paramsLoaded = false;
};
