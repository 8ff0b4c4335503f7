#pragma once
// The camera wrapper of a USB camera of the camera library: it opens the
// camera, streams it in pull mode into the live view, serves snapshots and
// quick saves, builds, applies and saves its parameters, follows preview
// changes, keeps the region rectangles, drives every parameter the panels
// change and runs its trigger mode. Everything runs on the GUI thread; the
// library's callbacks only hand their data over.
#include <QImage>
#include <QRect>
#include <QString>

#include "camera/base/camera.h"
#include "common/io_param.h"
#include "vandrelcam.h"
#include "views/aux_rect_types.h"

class ZxUCamera : public ZxCamera {
    Q_OBJECT
  public:
    explicit ZxUCamera(const OrvixcamDeviceV2& device, QObject* parent = nullptr);
    // Closes the camera when it is still open, so no library thread is left
    // calling back into a freed camera.
    ~ZxUCamera() override;

    int camType() const override { return 1; }
    QString displayName() const override;
    QString fpsInfo() const override;
    // 0 when the camera streams; 1 without a handle; the library's code when
    // streaming did not start (the handle then stays open until close).
    int openDevice() override;
    void closeDevice() override;
    bool isOpen() const { return handle != nullptr; }
    bool isWBSupp() const override;
    bool isWBROISupp() const override { return true; }
    bool isEXPROISupp() const override { return true; }
    void enableQuickSave(bool on = true) override;
    // Applies a record that loadParamsCfg returned, and frees it.
    void setParams(CameraParam* params) override;
    void installHistCb(ZxHistCallback callback, void* context) override;
    void getRects(QRect& exposure, QRect& whiteBalance) override;
    double getResolutionRatio(unsigned index) override;
    void setIOControl(const IOParam& params) override;
    void resetCounter() override;
    void setLightStatus(const bool& on) override;
    float getTemp() const override;

    HVandrelcam cameraHandle() const { return handle; }
    const OrvixcamDeviceV2& deviceRecord() const { return device; }
    int triggerModeValue() const { return triggerMode; }
    unsigned triggerStateValue() const { return triggerState; }
    unsigned triggerCountValue() const { return triggerCount; }
    bool triggerTimerRunning() const { return triggerTimerId != 0; }
    unsigned shownFrameCount() const { return shownFrames; }
    bool sameSnapResolutionList() const { return sameSnapList; }
    // The frame buffer the frames are pulled into.
    const uchar* frameData() const { return frameBuf.data(); }
    size_t frameBytes() const { return frameBuf.size(); }

    // The library's event callback: only emits eventOccurred.
    static void orvixCamCallback(unsigned event, void* context);
    // The one-shot white balance's result: handed to the GUI thread.
    static void whiteBalanceCallback(int temperature, int tint, void* context);

  signals:
    // The one-shot white balance's result, emitted on the library's thread
    // and queued to storeWhiteBalance.
    void whiteBalanceMeasured(int temperature, int tint);

  public slots:
    void onAuxRectChanged(const QRect& rect, eAuxRectType type) override;
    void onLevelChanged(ushort* low, ushort* high) override;
    void onCurHistChanneltIndexChanged(int index) override;
    void onHistDftClicked(bool = false) override;
    void onHistAutoClicked(bool = false) override;
    void onExpTimeValueChanged(int value) override;
    void onFocusValueChanged(int value) override;
    void onLightValueChanged(int value) override;

    // A new record with the camera's defaults and the stored values; null
    // when closed.
    CameraParam* loadParamsCfg() override;
    void saveParamsCfg() override;
    void onCurPreviewResIndexChanged(int index) override;
    void onCurSnapResIndexChanged(int index) override;
    void onRecordVideoClicked(bool = false) override;
    void onCaptureImageClicked(bool = false) override;
    void onAutoExpStateChanged(int state) override;
    void onExpDftClicked(bool = false) override {}
    void onExpTgtValueChanged(int value) override;
    void onExpGainValueChanged(int value) override;
    void onPanelHideStatusChanged(int type) override;
    void onWBClicked(bool = false) override;
    void onWBDftClicked(bool = false) override;
    void onWBTempValueChanged(int value) override;
    void onWBTintValueChanged(int value) override;
    // USB cameras balance by temperature and tint.
    void onWBRValueChanged(int) override {}
    void onWBGValueChanged(int) override {}
    void onWBBValueChanged(int) override {}
    void onColorDftClicked(bool = false) override;
    void onHueValueChanged(int value) override;
    void onSatValueChanged(int value) override;
    void onBriValueChanged(int value) override;
    void onContrastValueChanged(int value) override;
    void onGammaValueChanged(int value) override;
    void onLightFrequencyClicked(int index, bool = false) override;
    void onFrameSpeedLevelChanged(int value) override;
    void onColorModeClicked(int mode, bool checked) override;
    void onSubsampleClicked(int mode, bool = false) override;
    void onBitdepthClicked(int mode, bool = false) override;
    void onGainClicked(int mode, bool = false) override;
    void onVFlipClicked(bool checked) override;
    void onHFlipClicked(bool checked) override;
    void onSharpnessValueChanged(int value) override;
    void onDenoiseValueChanged(int value) override;
    void onMiscDftClicked() override;
    void onCaptureModeChanged(bool videoMode) override;
    void onTecStatusChanged(bool on, int celsius) override;
    void onTecTempChanged(int celsius) override;
    void onFanSpeedLevelChanged(int value) override;
    void onEventTrigger(eTriggerType type) override;
    void onTriggerTimeChanged(qulonglong microseconds) override;
    void onTriggerSourceChanged(int source) override;
    void onTriggerNumberChanged(int number) override;
    void onEventCome(uint event, uint param) override;

  protected:
    void timerEvent(QTimerEvent* event) override;
    void initResList() override;

  private:
    // Frame and still roads.
    void onFrame();
    void onStill();
    bool pullFrame();
    void updateRates();
    void deliverStill(void* data, int width, int height);
    void triggerBookkeeping();
    void sendPreviewFailure();
    bool restartAfterResize(int index);

    // Rectangles.
    void loadAuxRect();
    void reCalAuxRect();

    // Parameter slots.
    void applySlot(int slot, int value);
    void storeWhiteBalance(int temperature, int tint);
    bool putSharpness(int value);

    // Trigger mode.
    bool isTriggerSoftware() const;
    bool hasLines() const;
    bool canTrigger() const { return isOpen() && curParams.triggerTime.enabled; }
    void startTimer();
    void stopTimer();
    void endTriggerRun();
    void applyFrameRateLimit();
    QImage frameImage() const;

    HVandrelcam handle = nullptr;
    OrvixcamDeviceV2 device;
    QRect wbRect;
    QRect expRect;
    unsigned shownFrames = 0;
    int triggerMode = 0;
    unsigned triggerState = 0;
    unsigned triggerCount = 0;
    int triggerTimerId = 0;
};
