/*
 * Ties the stored camera parameters to their text keys and turns a camera's display name into a
 * settings group name. The table holds member pointers, so one loop over it can handle every
 * listed parameter of a CameraParam.
 */
#include "common/camera_param.h"

// The array size is fixed: raise it with each new entry, since a size larger than the list leaves
// empty entries at the end.
const std::array<StoredParamKey, 34> kStoredParamKeys{{
    {&CameraParam::autoExp, "AutoExposureEnable"},
    {&CameraParam::expTarget, "AutoExposureTarget"},
    {&CameraParam::expTime, "ExposureTime"},
    {&CameraParam::expGain, "ExposureAGain"},
    {&CameraParam::hue, "Hue"},
    {&CameraParam::saturation, "Saturation"},
    {&CameraParam::brightness, "Brightness"},
    {&CameraParam::contrast, "Contrast"},
    {&CameraParam::gamma, "Gamma"},
    {&CameraParam::mono, "MonochromeEnable"},
    {&CameraParam::frameSpeed, "FrameSpeed"},
    {&CameraParam::powerFreq, "PowerFrequency"},
    {&CameraParam::vFlip, "VFlip"},
    {&CameraParam::hFlip, "HFlip"},
    {&CameraParam::binSkip, "BinSkip"},
    {&CameraParam::wbTemp, "WhiteBalanceTemp"},
    {&CameraParam::wbTint, "WhiteBalanceTint"},
    {&CameraParam::wbR, "WhiteBalanceR"},
    {&CameraParam::wbG, "WhiteBalanceG"},
    {&CameraParam::wbB, "WhiteBalanceB"},
    {&CameraParam::bitDepth, "BitDepth"},
    {&CameraParam::previewRes, "PreviewResolution"},
    {&CameraParam::snapRes, "SnapResolution"},
    {&CameraParam::expComp, "ExposureComp"},
    {&CameraParam::autoWb, "AutoWhiteBalance"},
    {&CameraParam::denoise, "Denoise"},
    {&CameraParam::sharpness, "Sharpnesss"},
    {&CameraParam::tecOn, "TecSwitch"},
    {&CameraParam::tecTarget, "TargetTempture"},
    {&CameraParam::fanSpeed, "FanSpeedValue"},
    {&CameraParam::triggerTime, "TriggerSwitch"},
    {&CameraParam::triggerSource, "TriggerSource"},
    {&CameraParam::triggerNumber, "TriggerNumber"},
    {&CameraParam::convGain, "ConversionGain"},
}};

QByteArray cameraSettingsGroup(const QString& displayName) {
    QByteArray group;
    const QByteArray name = displayName.toLatin1();
    for (const char c : name) {
        // Escaping the percent sign too keeps the result unambiguous: "a/b" becomes "a%2Fb", while
        // a literal "a%2Fb" becomes "a%252Fb".
        if (c == '/' || c == '\\' || c == '%')
            group += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).toUpper();
        else
            group += c;
    }
    // Keeps a camera of this name out of the group "PanelStatus". No other name gives this text,
    // as a percent sign in a name becomes %25.
    if (group == "PanelStatus") group = "%50anelStatus";
    return group;
}
