#pragma once
// The program's camera wrapper: panels, views and the control panel talk to
// a camera only through it. This form carries what the main window and the
// views read of an open camera (its name, current and largest resolution,
// frame-rate text), the timed-capture switch, the trigger images it sends,
// its IO lines and settings and its histogram callback; the USB, network
// and UVC wrappers come with the camera room.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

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
    QSize getMaxRes() const { return m_largest; }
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

  signals:
    // One image taken in trigger mode, 8-bit RGB.
    void multiTriggerd(QImage image);

  private:
    bool m_autoCapture = false;
    QString m_name;
    QSize m_current;
    QSize m_largest;
    QString m_fpsInfo;
    int m_ioLines = 0;
    IOParam m_ioParams;
    bool m_histogram = false;
};
