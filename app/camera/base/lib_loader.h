#pragma once
// The binding of the camera library and the network-camera library. Both are
// loaded by file name from the program's own folder, never linked; every
// entry the program uses is resolved by name into one member, named after
// the export (the network library's members after their suffix, as "nam_"
// plus it). The binding fails when an entry that the program calls without
// testing it first is missing, so no call can reach a null member.
#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "vandrelcam.h"
#include "vandrelnam.h"

class ZXLibLoader;
extern ZXLibLoader* g_lib;

// How the program uses an entry.
enum class ZxEntryUse {
    Called,  // called without a test: the binding needs it
    Tested,  // called only after testing the member (hot plug, network engine)
    Held,    // resolved and kept, never called
};

struct ZxEntrySpec {
    const char* name;  // the suffix after the prefix, or the plain export name
    bool plain;        // looked up by its plain name, without the prefix
    ZxEntryUse use;
    void (*store)(ZXLibLoader&, QFunctionPointer);
    QFunctionPointer (*read)(const ZXLibLoader&);
};

class ZXLibLoader {
  public:
    ZXLibLoader();
    ~ZXLibLoader();
    ZXLibLoader(const ZXLibLoader&) = delete;
    ZXLibLoader& operator=(const ZXLibLoader&) = delete;

    // Binds both libraries from the program's folder; false when either
    // cannot be loaded, has no "DllPrefix" entry or lacks a called entry
    // (errorString says which).
    bool initLoader();
    bool initLoader(const QString& folder);
    const QString& errorString() const { return m_error; }

    QString cameraPrefix() const { return m_camPrefix; }
    QString networkPrefix() const { return m_namPrefix; }

    // The entries in member order, for the binding and its checks.
    static const std::vector<ZxEntrySpec>& cameraEntries();
    static const std::vector<ZxEntrySpec>& networkEntries();
    // The export name an entry is resolved from with the given prefix.
    static QByteArray exportName(const ZxEntrySpec& entry, const QByteArray& prefix);

    QLibrary* camLib = nullptr;
    QLibrary* namLib = nullptr;

    // Network-camera library (prefix + suffix; the decoder by plain name).
    decltype(&::Vandrelnam_Enum) nam_Enum = nullptr;
    decltype(&::Vandrelnam_Init) nam_Init = nullptr;
    decltype(&::Vandrelnam_Fini) nam_Fini = nullptr;
    decltype(&::Vandrelnam_Close) nam_Close = nullptr;
    decltype(&::Vandrelnam_CloseVideo) nam_CloseVideo = nullptr;
    decltype(&::Vandrelnam_OpenVideo) nam_OpenVideo = nullptr;
    decltype(&::Vandrelnam_WriteVideo) nam_WriteVideo = nullptr;
    decltype(&::Vandrelnam_Open) nam_Open = nullptr;
    decltype(&::Vandrelnam_StartPullModeWithCallback) nam_StartPullModeWithCallback = nullptr;
    decltype(&::Vandrelnam_Stop) nam_Stop = nullptr;
    decltype(&::Vandrelnam_get_Para) nam_get_Para = nullptr;
    decltype(&::Vandrelnam_put_Para) nam_put_Para = nullptr;
    decltype(&::Vandrelnam_get_Device) nam_get_Device = nullptr;
    decltype(&::Vandrelnam_get_Size) nam_get_Size = nullptr;
    decltype(&::Vandrelnam_get_Resolution) nam_get_Resolution = nullptr;
    decltype(&::Vandrelnam_PullImage) nam_PullImage = nullptr;
    decltype(&::Vandrelnam_PriFlag) nam_PriFlag = nullptr;
    decltype(&::Vandrelnam_Record) nam_Record = nullptr;
    decltype(&::MJPGDecoderOpen) MJPGDecoderOpen = nullptr;
    decltype(&::MJPGDecoderDecode) MJPGDecoderDecode = nullptr;
    decltype(&::MJPGDecoderClose) MJPGDecoderClose = nullptr;

    // Camera library ("Vandrelcam" + suffix; the Dll entries by plain name).
    decltype(&::Vandrelcam_Open) Vandrelcam_Open = nullptr;
    decltype(&::Vandrelcam_Close) Vandrelcam_Close = nullptr;
    decltype(&::DllEnumCamera) DllEnumCamera = nullptr;
    decltype(&::Vandrelcam_StartPullModeWithCallback) Vandrelcam_StartPullModeWithCallback =
        nullptr;
    decltype(&::Vandrelcam_PullImage) Vandrelcam_PullImage = nullptr;
    decltype(&::Vandrelcam_PullImageV2) Vandrelcam_PullImageV2 = nullptr;
    decltype(&::Vandrelcam_PullStillImage) Vandrelcam_PullStillImage = nullptr;
    decltype(&::Vandrelcam_PullStillImageV2) Vandrelcam_PullStillImageV2 = nullptr;
    decltype(&::Vandrelcam_Stop) Vandrelcam_Stop = nullptr;
    decltype(&::Vandrelcam_Snap) Vandrelcam_Snap = nullptr;
    decltype(&::Vandrelcam_put_Size) Vandrelcam_put_Size = nullptr;
    decltype(&::Vandrelcam_get_Size) Vandrelcam_get_Size = nullptr;
    decltype(&::Vandrelcam_put_eSize) Vandrelcam_put_eSize = nullptr;
    decltype(&::Vandrelcam_get_eSize) Vandrelcam_get_eSize = nullptr;
    decltype(&::Vandrelcam_get_ResolutionRatio) Vandrelcam_get_ResolutionRatio = nullptr;
    decltype(&::Vandrelcam_get_AutoExpoEnable) Vandrelcam_get_AutoExpoEnable = nullptr;
    decltype(&::Vandrelcam_put_AutoExpoEnable) Vandrelcam_put_AutoExpoEnable = nullptr;
    decltype(&::Vandrelcam_get_AutoExpoTarget) Vandrelcam_get_AutoExpoTarget = nullptr;
    decltype(&::Vandrelcam_put_AutoExpoTarget) Vandrelcam_put_AutoExpoTarget = nullptr;
    decltype(&::Vandrelcam_get_ExpoTime) Vandrelcam_get_ExpoTime = nullptr;
    decltype(&::Vandrelcam_put_ExpoTime) Vandrelcam_put_ExpoTime = nullptr;
    decltype(&::Vandrelcam_get_ExpTimeRange) Vandrelcam_get_ExpTimeRange = nullptr;
    decltype(&::Vandrelcam_get_ExpoAGain) Vandrelcam_get_ExpoAGain = nullptr;
    decltype(&::Vandrelcam_put_ExpoAGain) Vandrelcam_put_ExpoAGain = nullptr;
    decltype(&::Vandrelcam_get_ExpoAGainRange) Vandrelcam_get_ExpoAGainRange = nullptr;
    decltype(&::Vandrelcam_AwbOnce) Vandrelcam_AwbOnce = nullptr;
    decltype(&::Vandrelcam_put_TempTint) Vandrelcam_put_TempTint = nullptr;
    decltype(&::Vandrelcam_get_TempTint) Vandrelcam_get_TempTint = nullptr;
    decltype(&::Vandrelcam_put_Hue) Vandrelcam_put_Hue = nullptr;
    decltype(&::Vandrelcam_get_Hue) Vandrelcam_get_Hue = nullptr;
    decltype(&::Vandrelcam_put_Saturation) Vandrelcam_put_Saturation = nullptr;
    decltype(&::Vandrelcam_get_Saturation) Vandrelcam_get_Saturation = nullptr;
    decltype(&::Vandrelcam_put_Brightness) Vandrelcam_put_Brightness = nullptr;
    decltype(&::Vandrelcam_get_Brightness) Vandrelcam_get_Brightness = nullptr;
    decltype(&::Vandrelcam_get_Contrast) Vandrelcam_get_Contrast = nullptr;
    decltype(&::Vandrelcam_put_Contrast) Vandrelcam_put_Contrast = nullptr;
    decltype(&::Vandrelcam_get_Gamma) Vandrelcam_get_Gamma = nullptr;
    decltype(&::Vandrelcam_put_Gamma) Vandrelcam_put_Gamma = nullptr;
    decltype(&::Vandrelcam_get_Chrome) Vandrelcam_get_Chrome = nullptr;
    decltype(&::Vandrelcam_put_Chrome) Vandrelcam_put_Chrome = nullptr;
    decltype(&::Vandrelcam_get_VFlip) Vandrelcam_get_VFlip = nullptr;
    decltype(&::Vandrelcam_put_VFlip) Vandrelcam_put_VFlip = nullptr;
    decltype(&::Vandrelcam_get_HFlip) Vandrelcam_get_HFlip = nullptr;
    decltype(&::Vandrelcam_put_HFlip) Vandrelcam_put_HFlip = nullptr;
    decltype(&::Vandrelcam_put_Speed) Vandrelcam_put_Speed = nullptr;
    decltype(&::Vandrelcam_get_Speed) Vandrelcam_get_Speed = nullptr;
    decltype(&::Vandrelcam_get_FanMaxSpeed) Vandrelcam_get_FanMaxSpeed = nullptr;
    decltype(&::Vandrelcam_get_MaxSpeed) Vandrelcam_get_MaxSpeed = nullptr;
    decltype(&::Vandrelcam_get_MaxBitDepth) Vandrelcam_get_MaxBitDepth = nullptr;
    decltype(&::Vandrelcam_put_HZ) Vandrelcam_put_HZ = nullptr;
    decltype(&::Vandrelcam_get_HZ) Vandrelcam_get_HZ = nullptr;
    decltype(&::Vandrelcam_put_Mode) Vandrelcam_put_Mode = nullptr;
    decltype(&::Vandrelcam_get_Mode) Vandrelcam_get_Mode = nullptr;
    decltype(&::Vandrelcam_put_AWBAuxRect) Vandrelcam_put_AWBAuxRect = nullptr;
    decltype(&::Vandrelcam_get_AWBAuxRect) Vandrelcam_get_AWBAuxRect = nullptr;
    decltype(&::Vandrelcam_put_AEAuxRect) Vandrelcam_put_AEAuxRect = nullptr;
    decltype(&::Vandrelcam_get_AEAuxRect) Vandrelcam_get_AEAuxRect = nullptr;
    decltype(&::Vandrelcam_put_Temperature) Vandrelcam_put_Temperature = nullptr;
    decltype(&::Vandrelcam_get_Temperature) Vandrelcam_get_Temperature = nullptr;
    decltype(&::Vandrelcam_put_LevelRange) Vandrelcam_put_LevelRange = nullptr;
    decltype(&::Vandrelcam_get_LevelRange) Vandrelcam_get_LevelRange = nullptr;
    decltype(&::Vandrelcam_LevelRangeAuto) Vandrelcam_LevelRangeAuto = nullptr;
    decltype(&::Vandrelcam_GetHistogram) Vandrelcam_GetHistogram = nullptr;
    decltype(&::Vandrelcam_put_Option) Vandrelcam_put_Option = nullptr;
    decltype(&::Vandrelcam_get_Option) Vandrelcam_get_Option = nullptr;
    decltype(&::Vandrelcam_put_Roi) Vandrelcam_put_Roi = nullptr;
    decltype(&::Vandrelcam_get_Roi) Vandrelcam_get_Roi = nullptr;
    decltype(&::Vandrelcam_Trigger) Vandrelcam_Trigger = nullptr;
    decltype(&::Vandrelcam_IoControl) Vandrelcam_IoControl = nullptr;
    decltype(&::Vandrelcam_GigeEnable) Vandrelcam_GigeEnable = nullptr;
    decltype(&::Vandrelcam_HotPlug) Vandrelcam_HotPlug = nullptr;
    decltype(&::Vandrelcam_get_FrameRate) Vandrelcam_get_FrameRate = nullptr;
    decltype(&::Vandrelcam_get_FocusMotor) Vandrelcam_get_FocusMotor = nullptr;
    decltype(&::DllputPrivateFlag) DllputPrivateFlag = nullptr;

  private:
    bool load(std::unique_ptr<QLibrary>& library, const QString& folder, const char* baseName,
              QString& prefix);
    bool resolveAll(QLibrary& library, const std::vector<ZxEntrySpec>& entries,
                    const QString& prefix);

    std::unique_ptr<QLibrary> m_camLibrary;  // camLib and namLib borrow these
    std::unique_ptr<QLibrary> m_namLibrary;
    QString m_camPrefix;
    QString m_namPrefix;
    QString m_error;
};
