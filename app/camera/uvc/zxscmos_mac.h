#pragma once
// One UVC camera's device object: from its device id it decides once which
// of four kinds the camera is (3 plain UVC, 4 to 6 the special kinds), makes
// its capture object and, for some models, an extension-unit object, and
// routes every control by kind to a standard UVC control, the extension
// unit, or one of two index/value tunnels carried over standard controls:
// "dralix" (roll selects, zoom carries the value; kinds 5 and 6) and
// "penvok" (gamma selects, hue carries the value; kind 4, and kind 5's
// mains frequency).
#include <QString>
#include <memory>

#include "camera/uvc/uvc_platform.h"
#include "camera/uvc/zxscmos.h"
#include "camera/uvc/zxscmos_oc.h"
#include "camera/uvc/zxscmos_routes.h"
#include "camera/uvc/zxscmos_xu.h"

class ZXSCMOSMAC : public ZxSCMOS {
    Q_OBJECT
  public:
    explicit ZXSCMOSMAC(const QString& id, const UvcPlatform& platform = defaultUvcPlatform(),
                        QObject* parent = nullptr);
    ~ZXSCMOSMAC() override;

    const QString& id() const { return m_id; }
    int kind() const { return m_kind; }
    bool hasExtensionUnit() const { return m_xuFlag; }
    ZXSCMOSOC* captureObject() const { return m_oc.get(); }
    ZXSCMOSXUMAC* extensionUnit() const { return m_xu.get(); }

    bool startSCMOSCamera() override;
    void stopSCMOSCamera() override;
    QList<QSize> getSupportResolution() override;
    void setPreviewResolution(int index) override;
    QSize getResolution() override;
    bool isAutoExposureSupport() override { return m_aeSupported; }
    void setAutoExposure(bool on) override;
    bool isBacklightCompensationSupport() override { return false; }
    void setBacklightCompensation() override {}
    void getDefaultTarget(long* min, long* max, long* def) override;
    void setTarget(long value) override;
    long getExposureTime() override;
    void setExpROI(QRect rect) override;
    QRect getExpROI() override;
    long getGain() override;
    void getDefaultExposureTime(long* min, long* max, long* def) override;
    void setExposureTime(long value) override;
    void getDefaultGain(long* min, long* max, long* def) override;
    void setGain(long value) override;
    bool isWBSupp() override;
    void setWBMode(eWBMode mode) override;
    void setAWBOnePush() override;
    void getDefaultWBRed(long* min, long* max, long* def) override;
    void setWBRed(long value) override;
    long getWBRed() override;
    void getDefaultWBGreen(long* min, long* max, long* def) override;
    void setWBGreen(long value) override;
    long getWBGreen() override;
    void getDefaultWBBlue(long* min, long* max, long* def) override;
    void setWBBlue(long value) override;
    long getWBBlue() override;
    bool isAutoWhiteBalanceSupport() override { return m_awbSupported; }
    void setAutoWhiteBalance(int on) override;
    void getDefaultColorTempture(long* min, long* max, long* def) override;
    void setColorTempture(long value) override;
    long getColorTempture() override;
    void setROI(QRectF rect) override;
    void getDefaultHue(long* min, long* max, long* def) override;
    void setHue(long value) override;
    void getDefaultSaturation(long* min, long* max, long* def) override;
    void setSaturation(long value) override;
    void getDefaultBrightness(long* min, long* max, long* def) override;
    void setBrightness(long value) override;
    void getDefaultContrast(long* min, long* max, long* def) override;
    void setContrast(long value) override;
    void getDefaultGamma(long* min, long* max, long* def) override;
    void setGamma(long value) override;
    ePower getPowerFrequency() override;
    void setPowerFrequency(ePower power) override;
    void setColorMode(eColor color) override;
    bool isSupportFlip(eFlip flip) override;
    void setFlipMode(eFlip flip, int on) override;
    void getDefaultSharpness(long* min, long* max, long* def) override;
    void setSharpness(long value) override;
    void getDefaultDenoise(long* min, long* max, long* def) override;
    void setDenoise(long value) override;

    // The dralix write, with its rule: after 2 goes to index 16, a non-zero
    // index 10 is written again.
    void dralix_put(int index, long value);

  private:
    void decideKind();
    void chooseExtensionUnit();

    // The tunnels, over the capture object's standard controls.
    void penvokPut(int index, long value);
    long penvokGet(int index);
    void dralixPut(int index, long value);
    long dralixGet(int index);
    void dralixRange(int index, long* min, long* max, long* def);

    // A routed control.
    void routedRange(UvcRouted control, long* min, long* max, long* def);
    void routedSet(UvcRouted control, long value);
    long routedGet(UvcRouted control);
    void plainRange(UvcPlain plain, long* min, long* max, long* def);
    void plainSet(UvcPlain plain, long value);
    long plainGet(UvcPlain plain);
    // Kind-3 exposure without extension unit is a base-2 code on the wire.
    bool exposureIsCoded(const UvcRoute& route) const;

    QString m_id;
    int m_kind = 3;
    bool m_aeSupported = false;
    bool m_awbSupported = false;
    bool m_xuFlag = false;
    std::unique_ptr<ZXSCMOSXUMAC> m_xu;
    std::unique_ptr<ZXSCMOSOC> m_oc;
    // The exposure-time range as the device gave it; -1 until read.
    long m_expMin = -1, m_expMax = -1, m_expDef = -1;
};
