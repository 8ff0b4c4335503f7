#pragma once
// The program's camera wrapper: panels, views and the control panel talk to
// a camera only through it. This form carries what the main window and the
// views read of an open camera (its name, current and largest resolution,
// frame-rate text) and the timed-capture switch; the USB, network and UVC
// wrappers come with the camera room.
#include <QObject>
#include <QSize>
#include <QString>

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

  private:
    bool m_autoCapture = false;
    QString m_name;
    QSize m_current;
    QSize m_largest;
    QString m_fpsInfo;
};
