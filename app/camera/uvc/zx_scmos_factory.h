#pragma once
// The UVC device factory: the list of accepted UVC cameras, kept current by
// the hot-plug watcher, and the device objects made from an entry's id.
#include <QObject>
#include <QVector>
#include <memory>

#include "camera/uvc/uvc_platform.h"
#include "camera/uvc/zx_hotplug.h"

class ZXSCMOSMAC;

struct tagZXSCMOSDev {
    QString id;    // "vvvvpppp", lower-case hex
    QString name;  // display name, also the camera's settings group
};

class ZXSCMOSCAMERA : public QObject {
    Q_OBJECT
  public:
    explicit ZXSCMOSCAMERA(QObject* parent = nullptr) : QObject(parent) {}
    virtual QVector<tagZXSCMOSDev> enumSCMOSDevice() = 0;
    // A new device object for `id`, owned by the caller, whether or not the
    // camera can be opened (its start tells).
    virtual ZXSCMOSMAC* createSCMOSCamera(const QString& id) = 0;

  public slots:
    virtual void onUVCCamHotplug(const QVector<QString>& ids, const QVector<QString>& names) {
        Q_UNUSED(ids);
        Q_UNUSED(names);
    }

  signals:
    // After every change of the list; the text is always empty.
    void scmosHotPlug(QString);
};

class ZXSCMOSCAMERAMAC : public ZXSCMOSCAMERA {
    Q_OBJECT
  public:
    ZXSCMOSCAMERAMAC();
    // Tests hand in the device source and the platform the devices use.
    ZXSCMOSCAMERAMAC(std::unique_ptr<UvcDeviceSource> source, const UvcPlatform& platform);
    ~ZXSCMOSCAMERAMAC() override;

    QVector<tagZXSCMOSDev> enumSCMOSDevice() override { return m_devices; }
    ZXSCMOSMAC* createSCMOSCamera(const QString& id) override;

  public slots:
    void onUVCCamHotplug(const QVector<QString>& ids, const QVector<QString>& names) override;

  private:
    void startWatching();

    QVector<tagZXSCMOSDev> m_devices;
    UvcPlatform m_platform;
    std::unique_ptr<ZxHotplug> m_hotplug;
};
