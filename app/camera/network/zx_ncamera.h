#pragma once
// The network camera (app/camera/network): a camera of the network-camera
// library, its parameters by number, rectangles and frame byte order.
//
// The camera wrapper of a network camera of the network-camera library:
// it opens the camera from its device record, turns the library's events
// into frames and panel reports, puts each panel value as one numbered
// parameter, keeps the white-balance rectangle in step with the view, and
// records through the camera's own recorder. Everything runs on the GUI
// thread; the library's callback reaches it only as a queued signal.
#include <QRect>
#include <QString>
#include <QTimer>

#include "camera/base/camera.h"
#include "camera/network/zx_ncamera_params.h"
#include "vandrelnam.h"

class ZxNCamera : public ZxCamera {
    Q_OBJECT
  public:
    explicit ZxNCamera(const OrvixnamDevice& device, QObject* parent = nullptr);
    // Closes the camera when it is still open.
    ~ZxNCamera() override;

    int camType() const override { return 2; }
    QString displayName() const override;
    // 0 when the camera streams; 1 when it cannot be opened; the library's
    // code when streaming did not start (the handle then stays until close).
    int openDevice() override;
    void closeDevice() override;
    bool isOpen() const { return handle != nullptr; }
    bool isWBSupp() const override;
    bool isWBROISupp() const override;
    void enableQuickSave(bool on = true) override;
    // Only the white-balance rectangle: `exposure` is left as it is.
    void getRects(QRect& exposure, QRect& whiteBalance) override;

    HOrvixnam cameraHandle() const { return handle; }
    const OrvixnamDevice& deviceRecord() const { return device; }
    // The record's display name, the camera's settings group.
    QString recordName() const;
    QRect wbRect() const { return m_wbRect; }
    quint32 frameCount() const { return totalFrames; }
    const uchar* frameData() const { return frameBuf.data(); }
    size_t frameBytes() const { return frameBuf.size(); }
    bool sliderIsHeld() const { return sliderHeld; }
    bool snapshotPending() const { return snapPending; }
    bool quickSaveRequested() const { return quickSavePending; }
    const QList<QSize>& resolutions() const { return resList; }
    // A resolution change waits this long, closed, before it reopens.
    bool reopenPending() const { return m_reopen.isActive(); }
    int reopenDelayMs() const { return m_reopen.interval(); }
    void setReopenDelayMs(int ms) { m_reopen.setInterval(ms); }

  public slots:
    void onAuxRectChanged(const QRect& rect, eAuxRectType type) override;
    void onExpTimeValueChanged(int value) override;

    // A record of the record's ranges and the camera's values; null when
    // closed. The caller owns it.
    CameraParam* loadParamsCfg() override;
    void saveParamsCfg() override;
    void onSliderPressed() override;
    void onSliderReleased() override;
    void onCurPreviewResIndexChanged(int index) override;
    void onRecordVideoClicked(bool = false) override;
    void onCaptureImageClicked(bool = false) override;
    void onAutoExpStateChanged(int state) override;
    void onLowLightCompStateChanged(int state) override;
    void onExpDftClicked(bool = false) override;
    void onExpTgtValueChanged(int value) override;
    void onExpGainValueChanged(int value) override;
    void onPanelHideStatusChanged(int panel) override;
    void onAWBStateChanged(int state) override;
    void onWBClicked(bool = false) override;
    void onWBDftClicked(bool = false) override;
    void onWBTempValueChanged(int value) override;
    void onWBTintValueChanged(int value) override;
    void onWBRValueChanged(int value) override;
    void onWBGValueChanged(int value) override;
    void onWBBValueChanged(int value) override;
    void onColorDftClicked(bool = false) override;
    void onHueValueChanged(int value) override;
    void onSatValueChanged(int value) override;
    void onBriValueChanged(int value) override;
    void onContrastValueChanged(int value) override;
    void onGammaValueChanged(int value) override;
    void onLightFrequencyClicked(int index, bool = false) override;
    void onColorModeClicked(int mode, bool colour) override;
    void onVFlipClicked(bool checked) override;
    void onHFlipClicked(bool checked) override;
    void onSharpnessValueChanged(int value) override;
    void onDenoiseValueChanged(int value) override;
    void onMiscDftClicked() override;
    void onEventCome(uint event, uint param) override;

  public:
    // Starts the camera's own recording into the next video name, or stops it.
    void doRecVideo(int width, int height) override;
    void stopRec() override;

  protected:
    void initResList() override;

  private slots:
    void reopen();

  private:
    // Opening and reopening share these: the frame buffer for the camera's
    // size (false when the size is unusable), streaming started.
    bool allocateFrame();
    int startStreaming();

    // The frame road of one event 4.
    void onFrame();
    int getPara(int id, int fallback = 0) const;
    void putPara(int id, int value);
    // Puts the slot's id, sends its event when it has one, stores the value.
    void applySlot(ncam::Slot slot, int value);
    // Puts a default of the defaults record, reports it, stores it.
    void putDefault(ncam::Slot slot);

    void onParaChanged(int id);
    void loadWbRect();
    void reReadWbRect();
    bool frameSize(int& width, int& height) const;
    QByteArray groupName() const;

    HOrvixnam handle = nullptr;
    OrvixnamDevice device;
    QRect m_wbRect{QPoint(0, 0), QPoint(-1, -1)};
    QTimer m_reopen;
};
