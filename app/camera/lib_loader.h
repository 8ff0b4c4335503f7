#pragma once
// The binding of the camera library and the network-camera library. Both are
// loaded by file name from the program's own folder, never linked; every
// entry point is resolved by name and keeps the export name it came from.
// An entry the loaded library lacks stays empty and is not called.
#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <cstdint>

#include "vandrelcam.h"
#include "vandrelnam.h"

class ZXLibLoader;
extern ZXLibLoader* g_lib;

template <typename Fn>
struct ZxEntry {
    Fn fn = nullptr;
    QByteArray name;  // the export it was resolved from
    explicit operator bool() const { return fn != nullptr; }
};

using PfnHotPlugCallback = PVANDRELCAM_HOTPLUG_CALLBACK;
using PfnNamEventCallback = PVANDRELNAM_EVENT_CALLBACK;

class ZXLibLoader {
  public:
    ZXLibLoader();
    ~ZXLibLoader();
    ZXLibLoader(const ZXLibLoader&) = delete;
    ZXLibLoader& operator=(const ZXLibLoader&) = delete;

    // Binds both libraries from the program's folder; false when either
    // cannot be loaded or has no "DllPrefix" entry (errorString says which).
    bool initLoader();
    bool initLoader(const QString& folder);
    const QString& errorString() const { return m_error; }

    // Camera library.
    ZxEntry<decltype(&DllEnumCamera)> enumCamera;          // "DllEnumCamera"
    ZxEntry<decltype(&DllputPrivateFlag)> putPrivateFlag;  // "DllputPrivateFlag"
    ZxEntry<decltype(&Vandrelcam_HotPlug)> hotPlug;        // prefix + "_HotPlug"
    ZxEntry<decltype(&Vandrelcam_GigeEnable)> gigeEnable;  // prefix + "_GigeEnable"

    // Network-camera library.
    ZxEntry<decltype(&Vandrelnam_Init)> namInit;        // prefix + "_Init"
    ZxEntry<decltype(&Vandrelnam_PriFlag)> namPriFlag;  // prefix + "_PriFlag"
    ZxEntry<decltype(&Vandrelnam_Fini)> namFini;        // prefix + "_Fini"

    QString cameraPrefix() const { return m_camPrefix; }
    QString networkPrefix() const { return m_namPrefix; }

  private:
    bool bind(QLibrary& library, const QString& folder, const char* baseName, QString& prefix);
    void resolveCameraEntries();
    void resolveNetworkEntries();

    QLibrary m_camLib;
    QLibrary m_namLib;
    QString m_camPrefix;
    QString m_namPrefix;
    QString m_error;
};
