#pragma once
// The program's camera wrapper: panels, views and the control panel talk to
// a camera only through it, whatever its kind. The base holds what every
// kind shares (frame buffer, parameter sets, exposure slider mapping,
// parameter file, status texts, dark-field corrector); almost every
// parameter operation is a virtual slot with an empty default that a camera
// kind overrides.
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTime>
#include <memory>
#include <vector>

#include "camera/base/bitmap_header.h"
#include "camera/base/camera_events.h"
#include "camera/base/dfc.h"
#include "camera/base/image_pool.h"
#include "common/camera_param.h"
#include "common/io_param.h"
#include "processing/adv_mode.h"
#include "views/aux_rect_types.h"

class QTimer;
class ZxProcessorEngine;
namespace fylmora {
class CEdfPro;
class CZxProcessor;
enum eFylmoraStitchQuality : int;
enum eFylmoraStitchEvent : int;
enum eFylmoraEdfEvent : int;
}  // namespace fylmora

// The histogram callback of a camera library: four arrays of 256 values.
using ZxHistCallback = void (*)(const float* a, const float* b, const float* c, const float* d,
                                void* context);

class ZxCamera : public QObject {
    Q_OBJECT
  public:
    explicit ZxCamera(QObject* parent = nullptr);
    // A camera of that display name, streaming at `current`, whose largest
    // resolution is `largest`, with no frame-rate text until one is set (the
    // views' and main window's tests use it).
    ZxCamera(const QString& name, QSize current, QSize largest, QObject* parent = nullptr);
    // Stops recording; a running processing engine is stopped and deleted
    // before anything it calls back into goes away.
    ~ZxCamera() override;

    virtual int camType() const { return 0; }
    virtual QString displayName() const { return m_name; }
    // "<frame rate>: r, <frames>: n", r being the library's rate once it
    // counted frames.
    virtual QString fpsInfo() const;
    // 0 when opened.
    virtual int openDevice() { return 1; }
    virtual bool isWBSupp() const { return false; }
    virtual bool isWBROISupp() const { return false; }
    virtual bool isEXPROISupp() const { return false; }
    virtual void enableQuickSave(bool) {}
    virtual void closeDevice() {}
    virtual void setParams(CameraParam*) {}
    virtual void installHistCb(ZxHistCallback, void*) {}
    virtual void getRects(QRect&, QRect&) {}
    virtual double getResolutionRatio(unsigned) { return 1.0; }
    virtual void setIOControl(const IOParam&) {}
    virtual void resetCounter() {}
    virtual void setLightStatus(const bool&) {}

    const QString& name() const { return m_name; }
    // The current frame size.
    int width() const { return frameHeader.biWidth; }
    int height() const { return frameHeader.biHeight; }
    // The preview resolution of the largest width (the first of equal ones);
    // 0 x 0 without any.
    QSize getMaxRes() const;
    void setResList(const QList<QSize>& list) { resList = list; }
    const QList<QSize>& resolutions() const { return resList; }
    // The still sizes are the preview sizes (a snapshot is a live frame).
    bool sameSnapResolutions() const { return sameSnapList; }

    // The exposure slider: a cubic scale of the exposure range whose unit at
    // the top end is one millisecond.
    int real2Slider(qint64 microseconds) { return _real2ExpSlider(microseconds); }
    qint64 slider2Real(int position) { return _expSlider2Real(position); }
    void getExpSliderRange(qint64 min, qint64 max, int* sliderMin, int* sliderMax) {
        _expSliderRange(min, max, sliderMin, sliderMax);
    }

    // The temperature text, with the label or without; null without a sensor.
    QString tempInfo(bool withLabel) const;
    virtual float getTemp() const { return kNoTemperature; }
    static constexpr float kNoTemperature = -999.0f;

    // The stored parameters of curParams under the camera's group.
    void saveParams(const char* group) const;
    // The stored values into params, each clamped to its slot's range; an
    // absent key keeps the slot's value.
    void loadParams(const char* group, CameraParam* params) const;

    // A deep copy of a buffer whose rows are padded to 4 bytes.
    static QImage createImage(const void* data, int width, int height, QImage::Format format);

    // Starts a dark-field capture of `frames` frames at the current size,
    // making the corrector when there is none; true when none started (or a
    // running one was finished instead).
    bool initDfc(int frames);
    // The corrector's progress and completion: progress is passed on, a
    // finished dark frame is copied back into the corrector.
    static void dfcCaptureCallback(void* context, int a, int b, void* data);
    ZxDfc* darkField() const { return dfc.get(); }
    // Drops the corrector (a new frame size) and tells the panels.
    void dropDfc();

    // A device error: event 0 with value 3.
    void onEventUsbError();
    // Hands a frame to the current view unless that shows a still image.
    void doImageShow(void* data, int width, int height);

    // Live stitching (mode 0) or extended depth of field (mode 1) of the
    // frames handed over, with its view tab; a second call only stops.
    bool isProcessing() const { return stitcher || edfPro; }
    void doProcess(eAdvMode mode);
    // Ends the view's processing and deletes the engine; a dark-field
    // corrector is dropped (event 2).
    void stopProcess();
    // One frame for the running engine, which copies it.
    void pushToProcessing(void* data, int width, int height, int bits);
    fylmora::CZxProcessor* stitchEngine() const { return stitcher.get(); }
    fylmora::CEdfPro* edfEngine() const { return edfPro.get(); }

    // The frame rate measured over the frames handled since the stream
    // clock started; 0 until a millisecond has passed.
    float shownFps() const { return showFps; }

    // Snapshot and quick save of a frame when one was asked for; the
    // buffer may be reused as soon as they return.
    void doImageSnap(void* data, int width, int height);
    void doQuickSave(void* data, int width, int height);
    // Writes the image to the next image name: FITS as it is, any other
    // type with the live view's watermark and measurements. A failed write
    // is told with the path.
    void quickSaveFrame(QImage image);

    // Timed capture is running.
    bool isAutoCapture() const { return autoCapOn; }
    // Starts or stops a timed capture; a call that changes nothing does nothing.
    void enableAutoCapture(bool on);
    // "<label>: " and the count, the elapsed time and the limits; null while
    // no timed capture runs.
    QString autoCapInfo() const;

    // What a timed capture runs by, in seconds (the main window's values):
    // count 0 or less and total 0 or less mean no limit, a light
    // compensation of 0 or less no light.
    struct CaptureSchedule {
        int count = 0;
        double interval = 0;
        double total = 0;
        double lightComp = -1;
    };

    // What the shell's tests of the status items show in place of the
    // frame-rate text; null returns to the measured text.
    void setFpsInfo(const QString& text) { m_fpsText = text; }
    // The input/output control lines of the model, and the settings last
    // applied to them.
    int ioLineCount() const { return m_ioLines; }
    void setIoLineCount(int lines) { m_ioLines = lines; }
    void setIOControlParams(const IOParam& params) {
        m_ioParams = params;
        setIOControl(params);
    }
    const IOParam& ioControlParams() const { return m_ioParams; }
    // The histogram callback, installed while the histogram panel is open.
    void setHistogramCallback(bool installed) { m_histogram = installed; }
    bool histogramCallbackInstalled() const { return m_histogram; }

    CameraParam defParams{};
    CameraParam curParams{};

  public slots:
    virtual void onAuxRectChanged(const QRect&, eAuxRectType) {}
    virtual void onAuxRectChangedFini(const QRect&, eAuxRectType) {}
    virtual void onLevelChanged(ushort*, ushort*) {}
    virtual void onCurHistChanneltIndexChanged(int) {}
    virtual void onHistDftClicked(bool) {}
    virtual void onHistAutoClicked(bool) {}
    virtual void onExpTimeValueChanged(int) {}
    virtual void onFocusValueChanged(int) {}
    virtual void onLightValueChanged(int) {}

  protected slots:
    // Engine results and events, queued to the GUI thread.
    void onShowStitchImage(void* outData, int outW, int outH, int curW, int curH, int posX,
                           int posY, int quality, float sharpness, int bupdate, int bsize);
    void onDoStitchEvent(int evt);
    void onShowEdfImage(int result, void* outData, int stride, int outW, int outH, int outType);
    void onDoEdfEvent(int evt);

    virtual pCameraParam loadParamsCfg() { return nullptr; }
    virtual void saveParamsCfg() {}
    virtual void onSliderPressed() {}
    virtual void onSliderReleased() {}
    virtual void onCurPreviewResIndexChanged(int) {}
    virtual void onCurSnapResIndexChanged(int) {}
    virtual void onRecordVideoClicked(bool) {}
    virtual void onCaptureImageClicked(bool) {}
    virtual void onAutoExpStateChanged(int) {}
    virtual void onLowLightCompStateChanged(int) {}
    virtual void onExpDftClicked(bool) {}
    virtual void onExpTgtValueChanged(int) {}
    virtual void onExpGainValueChanged(int) {}
    virtual void onPanelHideStatusChanged(int) {}
    virtual void onAWBStateChanged(int) {}
    virtual void onWBClicked(bool) {}
    virtual void onWBDftClicked(bool) {}
    virtual void onWBTempValueChanged(int) {}
    virtual void onWBTintValueChanged(int) {}
    virtual void onWBRValueChanged(int) {}
    virtual void onWBGValueChanged(int) {}
    virtual void onWBBValueChanged(int) {}
    virtual void onWBMode(int) {}
    virtual void onColorDftClicked(bool) {}
    virtual void onHueValueChanged(int) {}
    virtual void onSatValueChanged(int) {}
    virtual void onBriValueChanged(int) {}
    virtual void onContrastValueChanged(int) {}
    virtual void onGammaValueChanged(int) {}
    virtual void onLightFrequencyClicked(int, bool) {}
    virtual void onFrameSpeedLevelChanged(int) {}
    virtual void onColorModeClicked(int, bool) {}
    virtual void onSubsampleClicked(int, bool) {}
    virtual void onBitdepthClicked(int, bool) {}
    virtual void onGainClicked(int, bool) {}
    virtual void onVFlipClicked(bool) {}
    virtual void onHFlipClicked(bool) {}
    virtual void onSharpnessValueChanged(int) {}
    virtual void onDenoiseValueChanged(int) {}
    virtual void onMiscDftClicked() {}
    virtual void onCurTabWidgetIndexChanged(int) {}
    virtual void onImageCaptured(QImage) {}
    virtual void onReceiveFrame(uchar*) {}
    virtual void onCaptureModeChanged(bool) {}
    virtual void onTecStatusChanged(bool, int) {}
    virtual void onTecTempChanged(int) {}
    virtual void onFanSpeedLevelChanged(int) {}
    virtual void onEventTrigger(eTriggerType) {}
    virtual void onTriggerTimeChanged(qulonglong) {}
    virtual void onTriggerSourceChanged(int) {}
    virtual void onTriggerNumberChanged(int) {}
    virtual void onEventCome(uint, uint) {}

  protected:
    virtual int _real2ExpSlider(qint64 microseconds);
    virtual qint64 _expSlider2Real(int position);
    virtual void _expSliderRange(qint64 min, qint64 max, int* sliderMin, int* sliderMax);
    virtual void initResList() {}

  public:
    // Toggles recording of frames of that size into the next video name.
    virtual void doRecVideo(int width, int height);
    virtual void stopRec();
    bool isRecording() const { return recording; }
    // The next video file name, empty when its folder cannot be made.
    QString videoName() const;
    // Writes one frame while recording, stamped in milliseconds from the
    // start of the recording (the first frame 0, every later one later).
    void doImageRecord(void* data, int width, int height);
    // "<record>: hh:mm:ss" while recording, else null; with ", <dropped>: n"
    // once the writer could not take a frame.
    QString recordInfo() const;
    quint32 recordDroppedFrames() const { return recordDropped; }
    // The frame rate the writer is opened with: the measured rate rounded,
    // the library's before any measurement, at least 1.
    int writerFps() const;

  protected:
    virtual CaptureSchedule captureSchedule() const;
    // One timed-capture image of frameBuf, or the end of the series; the
    // capture timer's slot, and called for every frame without a timer.
    void doImageAutoCap();
    // The light schedule: on before each timed image, off after it.
    void setupLightTimer();
    void startLight();

    // Tells a processing failure and stops.
    void doProcessError();
    // The engines' callbacks, on their worker threads: they only emit.
    static void stitchCallback(void* user, void* outData, int outStep, int outW, int outH, int curW,
                               int curH, int curType, int posX, int posY,
                               fylmora::eFylmoraStitchQuality quality, float sharpness, int bupdate,
                               int bsize);
    static void stitchEventCallback(void* user, fylmora::eFylmoraStitchEvent event);
    static void edfCallback(void* user, int result, void* outData, int stride, int outW, int outH,
                            int outType);
    static void edfEventCallback(void* user, fylmora::eFylmoraEdfEvent event);

    // Sets the header to a frame of that size and sizes frameBuf to it.
    void setFrameSize(int width, int height);
    // showFps from `frames` handled since streamClock started; a clock that
    // has not yet reached a millisecond leaves it as it is.
    void measureShowFps(quint64 frames);

    std::unique_ptr<ZxDfc> dfc;
    std::vector<uchar> frameBuf;
    BITMAPINFOHEADER frameHeader{};
    QElapsedTimer streamClock;
    quint32 totalFrames = 0;
    float libFps = 25.0f;
    float showFps = 0.0f;
    bool sameSnapList = false;
    bool snapPending = false;
    bool autoCapOn = false;
    bool recording = false;
    bool quickSavePending = false;
    bool sliderHeld = false;
    qint64 expMin = 0, expMax = 0;
    int sliderMin = 0, sliderMax = 0;
    int capCount = 0, capElapsed = 0;
    QList<QSize> resList;
    void* videoHandle = nullptr;
    QTime recordStart;
    QString videoPath;
    QMutex videoMutex;
    std::unique_ptr<fylmora::CEdfPro> edfPro;
    std::unique_ptr<fylmora::CZxProcessor> stitcher;
    std::vector<uchar> edfResult;  // the depth-of-field result as last copied
    std::unique_ptr<QTimer> capTimer;
    QTimer* lightTimer = nullptr;  // a child of the camera
    // The recording's own clock and its last stamp (guarded by videoMutex).
    QElapsedTimer recordClock;
    qint64 lastStamp = -1;
    // Frames of this recording the writer could not take (its queue full).
    quint32 recordDropped = 0;

  signals:
    void sendEvent(eEvent event, int value);
    // Recording started (0) or could not start (1).
    void startedRecVideo(int flag);
    // Recording stopped; info is the video file.
    void stopedRecVideo(int flag, QString info);
    void histLevelChanged(ushort* low, ushort* high);
    void imageCaptured(QImage img);
    // A timed-capture image; a null image ends the series.
    void imageAutoCaptured(QImage img);
    // One image taken in trigger mode, 8-bit RGB.
    void multiTriggerd(QImage img);
    // Dark-field capture progress (step, total); (0, 0) when it finished.
    void dfcCaptureCallback(int step, int total);
    void auxRectChanged();
    // A library event, emitted on a library thread.
    void eventOccurred(uint event, uint param);
    void showStitchImage(void* outData, int outW, int outH, int curW, int curH, int posX, int posY,
                         int quality, float sharpness, int bupdate, int bsize);
    void doStitchEvent(int evt);
    void showEdfImage(int result, void* outData, int stride, int outW, int outH, int outType);
    void doEdfEvent(int evt);

  private:
    void connectProcessingSignals();
    bool startStitching();
    bool startEdf();
    void failProcessing(const char* textId);
    // Deletes the engine (the stitching view's reader of it first).
    void deleteEngines();

    // What the stitching view reads the running stitcher through.
    std::unique_ptr<ZxProcessorEngine> m_stitchReader;
    // The most rows of any frame handed to the depth-of-field engine: its
    // result, copied whole whatever size a queued report names, is never
    // taller.
    int m_edfMaxRows = 0;
    // Automatic exposure was on when processing started: it comes back when
    // processing stops.
    bool m_autoExpBeforeProcessing = false;

    void switchLightOffLater();
    qint64 autoCapElapsedMs() const;

    // The running series: its clock, the time counted in milliseconds (the
    // sum of the intervals with a timer, the clock without), the light's
    // compensation time, and a number that tells a stale single-shot from
    // the series it was made for.
    QElapsedTimer m_capClock;
    qint64 m_capElapsedMs = 0;
    double m_lightComp = -1;
    int m_capIntervalMs = 0;
    quint64 m_capSeries = 0;
    // The running series' image buffers; its images keep it while they live.
    std::shared_ptr<ZxImagePool> m_capImages;

    QString m_name;
    QString m_fpsText;
    int m_ioLines = 0;
    IOParam m_ioParams;
    bool m_histogram = false;
};
