#pragma once
// The program's camera wrapper: panels, views and the control panel talk to
// a camera only through it. This first form carries the timed-capture
// switch and the calls the main window makes; the USB, network and UVC
// wrappers come with the camera room.
#include <QObject>
#include <QString>

class ZxCamera : public QObject {
    Q_OBJECT
  public:
    explicit ZxCamera(QObject* parent = nullptr);

    // Starts or stops timed capture; a call that changes nothing does nothing.
    void enableAutoCapture(bool on);
    bool isAutoCapture() const { return m_autoCapture; }

    void resetCounter();
    QString fpsInfo() const { return QString(); }

  private:
    bool m_autoCapture = false;
};
