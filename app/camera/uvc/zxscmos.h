#pragma once
// The interface through which the UVC camera wrapper drives one UVC camera:
// its control operations and the frame signal imageCome.
#include <QList>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSize>

// Mains frequency: 0 50 Hz, 1 60 Hz, 2 none (DC).
enum ePower { ePower50Hz = 0, ePower60Hz = 1, ePowerDC = 2 };
// Flip axis: 0 horizontal, 1 vertical.
enum eFlip { eFlipHorizontal = 0, eFlipVertical = 1 };
// White-balance mode and colour mode: passed on to the camera as they come.
enum eWBMode : int {};
enum eColor : int {};

class ZxSCMOS : public QObject {
    Q_OBJECT
  public:
    explicit ZxSCMOS(QObject* parent = nullptr) : QObject(parent) {}

    // The frame callback handed to the capture object: the last row becomes
    // a copy of the one above it, then imageCome is emitted on this thread.
    static void eventCallback(void* context, int width, int height, void* data);

    virtual bool startSCMOSCamera() = 0;
    virtual void stopSCMOSCamera() = 0;
    virtual QList<QSize> getSupportResolution() = 0;
    virtual void setPreviewResolution(int index) = 0;
    virtual QSize getResolution() = 0;
    virtual bool isAutoExposureSupport() = 0;
    virtual void setAutoExposure(bool on) = 0;
    virtual bool isBacklightCompensationSupport() = 0;
    virtual void setBacklightCompensation() = 0;
    virtual void getDefaultTarget(long* min, long* max, long* def) = 0;
    virtual void setTarget(long value) = 0;
    virtual long getExposureTime() = 0;
    virtual void setExpROI(QRect rect) = 0;
    virtual QRect getExpROI() = 0;
    virtual long getGain() = 0;
    virtual void getDefaultExposureTime(long* min, long* max, long* def) = 0;
    virtual void setExposureTime(long value) = 0;
    virtual void getDefaultGain(long* min, long* max, long* def) = 0;
    virtual void setGain(long value) = 0;
    virtual bool isGainSupported() { return true; }
    virtual bool isWBSupp() = 0;
    virtual void setWBMode(eWBMode mode) = 0;
    virtual void setAWBOnePush() = 0;
    virtual void getDefaultWBRed(long* min, long* max, long* def) = 0;
    virtual void setWBRed(long value) = 0;
    virtual long getWBRed() = 0;
    virtual void getDefaultWBGreen(long* min, long* max, long* def) = 0;
    virtual void setWBGreen(long value) = 0;
    virtual long getWBGreen() = 0;
    virtual void getDefaultWBBlue(long* min, long* max, long* def) = 0;
    virtual void setWBBlue(long value) = 0;
    virtual long getWBBlue() = 0;
    virtual bool isAutoWhiteBalanceSupport() = 0;
    virtual void setAutoWhiteBalance(int on) = 0;
    virtual void getDefaultColorTempture(long* min, long* max, long* def) = 0;
    virtual void setColorTempture(long value) = 0;
    virtual long getColorTempture() = 0;
    // True exactly when 0 < minimum < maximum and the default lies between.
    virtual bool isTemptureSupported();
    virtual void setROI(QRectF rect) = 0;
    virtual void getDefaultHue(long* min, long* max, long* def) = 0;
    virtual void setHue(long value) = 0;
    virtual void getDefaultSaturation(long* min, long* max, long* def) = 0;
    virtual void setSaturation(long value) = 0;
    virtual void getDefaultBrightness(long* min, long* max, long* def) = 0;
    virtual void setBrightness(long value) = 0;
    virtual void getDefaultContrast(long* min, long* max, long* def) = 0;
    virtual void setContrast(long value) = 0;
    virtual void getDefaultGamma(long* min, long* max, long* def) = 0;
    virtual void setGamma(long value) = 0;
    virtual ePower getPowerFrequency() = 0;
    virtual void setPowerFrequency(ePower power) = 0;
    virtual void setColorMode(eColor color) = 0;
    virtual bool isSupportFlip(eFlip flip) = 0;
    virtual void setFlipMode(eFlip flip, int on) = 0;
    virtual void getDefaultSharpness(long* min, long* max, long* def) = 0;
    virtual void setSharpness(long value) = 0;
    virtual void getDefaultDenoise(long* min, long* max, long* def) = 0;
    virtual void setDenoise(long value) = 0;

  signals:
    // A packed RGB frame (rows padded to 4 bytes), valid during the emission.
    void imageCome(void* data, int width, int height);
};
