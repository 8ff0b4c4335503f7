#pragma once
// The camera wrapper of a USB camera of the camera library: it opens the
// camera, streams it in pull mode into the live view, serves snapshots and
// quick saves, builds, applies and saves its parameters, follows preview
// changes, keeps the region rectangles, drives every parameter the panels
// change and runs its trigger mode. Everything runs on the GUI thread; the
// library's callbacks only hand their data over.
#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

#include "camera/camera.h"
#include "camera/io_param.h"
#include "shell/aux_rect_types.h"
#include "vandrelcam.h"

class ZxUCamera : public ZxCamera {
    Q_OBJECT
  public:
    explicit ZxUCamera(const OrvixcamDeviceV2& device, QObject* parent = nullptr);
    // Closes the camera when it is still open, so no library thread is left
    // calling back into a freed camera.
    ~ZxUCamera() override;

    virtual int camType() const { return 1; }
    virtual QString displayName() const;
    QString fpsInfo() const;
    // 0 when the camera streams; 1 without a handle; the library's code when
    // streaming did not start (the handle then stays open until close).
    virtual int openDevice();
    virtual void closeDevice();
    bool isOpen() const { return handle != nullptr; }
    virtual bool isWBSupp() const;
    virtual bool isWBROISupp() const { return true; }
    virtual bool isEXPROISupp() const { return true; }
    virtual void enableQuickSave(bool on = true);
    // Applies a record that loadParamsCfg returned, and frees it.
    virtual void setParams(CameraParam* params);
    virtual void installHistCb(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context);
    virtual void getRects(QRect& exposure, QRect& whiteBalance);
    virtual double getResolutionRatio(unsigned index);
    virtual void setIOControl(const IOParam& params);
    virtual void resetCounter();
    virtual void setLightStatus(const bool& on);
    float getTemp() const override;

    // A new record with the camera's defaults and the stored values; null
    // when closed.
    virtual CameraParam* loadParamsCfg();
    virtual void saveParamsCfg();

    HVandrelcam cameraHandle() const { return handle; }
    const OrvixcamDeviceV2& deviceRecord() const { return device; }
    int triggerModeValue() const { return triggerMode; }
    unsigned triggerStateValue() const { return triggerState; }
    unsigned triggerCountValue() const { return triggerCount; }
    bool triggerTimerRunning() const { return triggerTimerId != 0; }
    unsigned shownFrameCount() const { return shownFrames; }
    float shownFps() const { return showFps; }
    bool sameSnapResolutionList() const { return sameSnapList; }
    // The frame buffer the frames are pulled into, with its size.
    const uchar* frameData() const { return frameBuf.data(); }
    size_t frameBytes() const { return frameBuf.size(); }
    int frameWidth() const { return frameW; }
    int frameHeight() const { return frameH; }

    // The library's event callback: only emits eventOccurred.
    static void orvixCamCallback(unsigned event, void* context);
    // The one-shot white balance's result: handed to the GUI thread.
    static void whiteBalanceCallback(int temperature, int tint, void* context);

  public slots:
    virtual void onAuxRectChanged(const QRect& rect, eAuxRectType type);
    virtual void onLevelChanged(ushort* low, ushort* high);
    virtual void onCurHistChanneltIndexChanged(int index);
    virtual void onHistDftClicked(bool = false);
    virtual void onHistAutoClicked(bool = false);
    virtual void onExpTimeValueChanged(int value);
    virtual void onFocusValueChanged(int value);
    virtual void onLightValueChanged(int value);

    virtual void onCurPreviewResIndexChanged(int index);
    virtual void onCurSnapResIndexChanged(int index);
    virtual void onRecordVideoClicked(bool = false);
    virtual void onCaptureImageClicked(bool = false);
    virtual void onAutoExpStateChanged(int state);
    virtual void onExpDftClicked(bool = false) {}
    virtual void onExpTgtValueChanged(int value);
    virtual void onExpGainValueChanged(int value);
    virtual void onPanelHideStatusChanged(int type);
    virtual void onWBClicked(bool = false);
    virtual void onWBDftClicked(bool = false);
    virtual void onWBTempValueChanged(int value);
    virtual void onWBTintValueChanged(int value);
    // USB cameras balance by temperature and tint.
    virtual void onWBRValueChanged(int) {}
    virtual void onWBGValueChanged(int) {}
    virtual void onWBBValueChanged(int) {}
    virtual void onColorDftClicked(bool = false);
    virtual void onHueValueChanged(int value);
    virtual void onSatValueChanged(int value);
    virtual void onBriValueChanged(int value);
    virtual void onContrastValueChanged(int value);
    virtual void onGammaValueChanged(int value);
    virtual void onLightFrequencyClicked(int index, bool = false);
    virtual void onFrameSpeedLevelChanged(int value);
    virtual void onColorModeClicked(int mode, bool checked);
    virtual void onSubsampleClicked(int mode, bool = false);
    virtual void onBitdepthClicked(int mode, bool = false);
    virtual void onGainClicked(int mode, bool = false);
    virtual void onVFlipClicked(bool checked);
    virtual void onHFlipClicked(bool checked);
    virtual void onSharpnessValueChanged(int value);
    virtual void onDenoiseValueChanged(int value);
    virtual void onMiscDftClicked();
    virtual void onCaptureModeChanged(bool videoMode);
    virtual void onTecStatusChanged(bool on, int celsius);
    virtual void onTecTempChanged(int celsius);
    virtual void onFanSpeedLevelChanged(int value);
    virtual void onEventTrigger(eTriggerType type);
    virtual void onTriggerTimeChanged(qulonglong microseconds);
    virtual void onTriggerSourceChanged(int source);
    virtual void onTriggerNumberChanged(int number);
    virtual void onEventCome(uint event, uint param);

  signals:
    // A library event, emitted on a library thread.
    void eventOccurred(uint event, uint param);
    // A snapshot.
    void imageCaptured(QImage image);
    // A quick-save frame, for the saving that the camera base takes over.
    void quickSaveCaptured(QImage image);
    // The region rectangles changed.
    void auxRectChanged();
    // A new level range to show in the histogram panel.
    void histLevelChanged(ushort* low, ushort* high);

  protected:
    void timerEvent(QTimerEvent* event) override;
    virtual void initResList();

  private:
    friend struct ZxUCameraTestAccess;

    // Frame and still roads.
    void onFrame();
    void onStill();
    bool pullFrame();
    void updateRates();
    void deliverStill(const uchar* data, int width, int height);
    void triggerBookkeeping();
    void showFrame(void* data, int width, int height);
    void doQuickSave(const uchar* data, int width, int height);
    void doImageSnap(const uchar* data, int width, int height);
    bool allocateFrame(int width, int height);
    void sendPreviewFailure();
    bool restartAfterResize(int index);

    // Rectangles.
    void loadAuxRect();
    void reCalAuxRect();

    // Parameter slots.
    void applySlot(int slot, int value);
    void putTempTint(int temperature, int tint);
    void storeWhiteBalance(int temperature, int tint);
    bool putSharpness(int value);
    bool putDenoise(int value);

    // Trigger mode.
    bool isTriggerSoftware() const;
    bool hasLines() const;
    bool canTrigger() const { return isOpen() && curParams.triggerTime.enabled; }
    void startTimer();
    void stopTimer();
    void endTriggerRun();
    void applyFrameRateLimit();

    HVandrelcam handle = nullptr;
    OrvixcamDeviceV2 device;
    QRect wbRect;
    QRect expRect;
    unsigned shownFrames = 0;
    int triggerMode = 0;
    unsigned triggerState = 0;
    unsigned triggerCount = 0;
    int triggerTimerId = 0;

    // The frame buffer and counters the camera base keeps for every kind.
    std::vector<uchar> frameBuf;
    int frameW = 0, frameH = 0;
    QElapsedTimer streamClock;
    unsigned totalFrames = 0;
    float libFps = 25.0f;
    float showFps = 0.0f;
    bool sameSnapList = false;
    bool snapPending = false;
    bool quickSavePending = false;
};
