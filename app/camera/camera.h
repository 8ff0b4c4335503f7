#pragma once
// The program's camera wrapper: panels, views and the control panel talk to
// a camera only through it. This form carries what the main window and the
// views read of an open camera (its name, current and largest resolution,
// frame-rate text), the timed-capture switch, the trigger images it sends,
// its IO lines and settings and its histogram callback; the USB, network
// and UVC wrappers come with the camera room.
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <memory>

#include "camera/camera_events.h"
#include "camera/camera_param.h"
#include "camera/dfc.h"
#include "panels/save_param.h"

class ZxCamera : public QObject {
    Q_OBJECT
  public:
    explicit ZxCamera(QObject* parent = nullptr);
    // A camera of that display name, streaming at `current`, whose largest
    // resolution is `largest`.
    ZxCamera(const QString& name, QSize current, QSize largest, QObject* parent = nullptr);

    // Starts or stops timed capture; a call that changes nothing does nothing.
    void enableAutoCapture(bool on);
    bool isAutoCapture() const { return m_autoCapture; }

    void resetCounter();
    const QString& name() const { return m_name; }
    // The current resolution.
    int width() const { return m_current.width(); }
    int height() const { return m_current.height(); }
    // The preview resolution of the largest width (the first of equal ones);
    // 0 x 0 without any.
    QSize getMaxRes() const;
    void setResList(const QList<QSize>& list) { resList = list; }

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

    CameraParam defParams{};
    CameraParam curParams{};
    // The frame-rate text of the status bar.
    QString fpsInfo() const { return m_fpsInfo; }
    void setFpsInfo(const QString& text) { m_fpsInfo = text; }

    // The input/output control lines its model record counts.
    int ioLineCount() const { return m_ioLines; }
    void setIoLineCount(int lines) { m_ioLines = lines; }
    // The input/output settings last applied.
    void setIOControlParams(const IOParam& params) { m_ioParams = params; }
    const IOParam& ioControlParams() const { return m_ioParams; }
    // The histogram callback, installed while the histogram panel is open.
    void setHistogramCallback(bool installed) { m_histogram = installed; }
    bool histogramCallbackInstalled() const { return m_histogram; }

  protected:
    virtual int _real2ExpSlider(qint64 microseconds);
    virtual qint64 _expSlider2Real(int position);
    virtual void _expSliderRange(qint64 min, qint64 max, int* sliderMin, int* sliderMax);

    std::unique_ptr<ZxDfc> dfc;
    qint64 expMin = 0, expMax = 0;
    int sliderMin = 0, sliderMax = 0;
    QList<QSize> resList;

  signals:
    void sendEvent(eEvent event, int value);
    // Dark-field capture progress (step, total); (0, 0) when it finished.
    void dfcCaptureCallback(int step, int total);
    // One image taken in trigger mode, 8-bit RGB.
    void multiTriggerd(QImage image);

  private:
    bool m_autoCapture = false;
    QString m_name;
    QSize m_current;
    QString m_fpsInfo;
    int m_ioLines = 0;
    IOParam m_ioParams;
    bool m_histogram = false;
};
