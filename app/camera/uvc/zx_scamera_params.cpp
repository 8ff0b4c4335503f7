// The UVC camera's parameter set: built from the device's ranges and the
// stored values, applied to the device, saved with the region rectangles.
#include <climits>

#include "camera/uvc/zx_scamera.h"
#include "camera/uvc/zx_scamera_rect.h"

namespace {

using RangeGetter = void (ZxSCMOS::*)(long*, long*, long*);

void setSlot(stParam& slot, long long value, long long min, long long max, bool enabled) {
    slot.value = value;
    slot.minimum = min;
    slot.maximum = max;
    slot.enabled = enabled;
}

// The device's range as value := default, minimum, maximum. A control the
// device gives no range for (its outputs left alone) is switched off: no
// slider can be made for it.
void setFromRange(ZxSCMOS& device, RangeGetter get, stParam& slot, bool enabled) {
    // The minimum starts above the maximum, so a getter that leaves its outputs alone is caught by
    // the test below. A range with equal ends still counts as one.
    long min = 1, max = 0, def = 0;
    (device.*get)(&min, &max, &def);
    if (min > max) {
        setSlot(slot, 0, 0, 0, false);
        return;
    }
    setSlot(slot, def, min, max, enabled);
}

// The stored keys of the two rectangles, white balance first.
const char* const kRectKeys[2][4] = {
    {"WBRectLeftP", "WBRectTopP", "WBRectRightP", "WBRectBottomP"},
    {"ExpRectLeftP", "ExpRectTopP", "ExpRectRightP", "ExpRectBottomP"},
};
// Thousandths of the frame, the middle fifth in both directions: at 1920 x 1080 a rectangle of 384
// x 216 pixels with its corner at (768, 432).
constexpr long long kRectDefaults[4] = {400, 400, 600, 600};

}  // namespace

// Fills a local set in three passes: base values for any kind, then replacements for a device with
// an extension unit or of kind 4 to 6, then the ranges of the tone slots. Later passes overwrite
// earlier ones, so their order matters. The stored values are laid over the result at the end.
CameraParam* ZxSCamera::loadParamsCfg() {
    if (!m_device) return nullptr;
    ZXSCMOSMAC& d = *m_device;
    const int kind = d.kind();
    CameraParam p{};
    // The last index names the last size (never one past it).
    const long long lastSize = std::max<long long>(d.getSupportResolution().size() - 1, 0);
    // Three supported sizes give the range 0 to 2; an empty list would give -1 and is raised to 0.
    setSlot(p.previewRes, 0, 0, lastSize, true);
    setSlot(p.snapRes, 0, 0, lastSize, false);
    setSlot(p.autoExp, 1, 0, 1, d.isAutoExposureSupport());
    setSlot(p.expTarget, 0, 0, INT_MAX, true);
    setSlot(p.expComp, 0, 0, INT_MAX, d.isBacklightCompensationSupport());
    setFromRange(d, &ZxSCMOS::getDefaultExposureTime, p.expTime, true);
    setSlot(p.expTimeEntry, 0, 0, 0, kind == 6);
    if (d.isGainSupported())
        setFromRange(d, &ZxSCMOS::getDefaultGain, p.expGain, true);
    else
        setSlot(p.expGain, 0, 0, 0, false);
    if (d.isTemptureSupported())
        setFromRange(d, &ZxSCMOS::getDefaultColorTempture, p.wbTemp, true);
    else
        setSlot(p.wbTemp, 0, 0, 100, false);
    setSlot(p.wbTint, 0, 0, INT_MAX, false);
    setSlot(p.autoWb, 0, 0, 1, d.isAutoWhiteBalanceSupport());
    for (stParam* s : {&p.wbR, &p.wbG, &p.wbB, &p.sharpness, &p.denoise})
        setSlot(*s, 0, 0, INT_MAX, false);
    // Provisional bounds: the tone loop below replaces them for the slots still enabled by then.
    for (stParam* s : {&p.saturation, &p.gamma, &p.contrast, &p.hue, &p.brightness})
        setSlot(*s, 0, 0, INT_MAX, true);
    // The set holds the panel's choice, not the device's code: a device that reports 1 (60 Hz) is
    // entered as 0.
    setSlot(p.powerFreq, swapMainsCode(d.getPowerFrequency()), 0, 2, true);
    for (stParam* s : {&p.bitDepth, &p.binSkip, &p.tecOn, &p.fanSpeed, &p.triggerSource})
        setSlot(*s, 0, 0, 1, false);
    setSlot(p.frameSpeed, 0, 0, INT_MAX, false);
    for (stParam* s : {&p.hFlip, &p.vFlip, &p.mono}) setSlot(*s, 0, 0, 1, true);
    setSlot(p.triggerNumber, 1, 1, 0xFFFE, false);

    // setParams and the flip slots read these two flags to decide whether a flip is sent to the
    // device, so they have to be settled before the set is applied.
    m_softVFlip = !d.isSupportFlip(eFlipVertical);
    m_softHFlip = !d.isSupportFlip(eFlipHorizontal);

    // The extension unit is tested before the kind: a device of kind 4 to 6 that has one takes
    // this branch, and its sharpness and denoise stay switched off from the base pass.
    if (d.hasExtensionUnit()) {
        // Replaces the base slot, which started at 0 with a maximum of 1: here automatic white
        // balance starts at 1 and has three states, 0 to 2.
        setSlot(p.autoWb, 1, 0, 2, true);
        setFromRange(d, &ZxSCMOS::getDefaultWBRed, p.wbR, true);
        setFromRange(d, &ZxSCMOS::getDefaultWBGreen, p.wbG, true);
        setFromRange(d, &ZxSCMOS::getDefaultWBBlue, p.wbB, true);
        setFromRange(d, &ZxSCMOS::getDefaultTarget, p.expTarget, true);
        setFromRange(d, &ZxSCMOS::getDefaultExposureTime, p.expTime, true);
        setFromRange(d, &ZxSCMOS::getDefaultGain, p.expGain, true);
    } else if (kind >= 4 && kind <= 6) {
        setFromRange(d, &ZxSCMOS::getDefaultSharpness, p.sharpness, true);
        setFromRange(d, &ZxSCMOS::getDefaultDenoise, p.denoise, true);
        setSlot(p.autoWb, 1, 0, 2, true);
        setFromRange(d, &ZxSCMOS::getDefaultWBRed, p.wbR, true);
        // Kinds 4 and 5 get the range of the green gain too, but the slot stays disabled for them,
        // so setParams and the green slider's slot do not write it.
        setFromRange(d, &ZxSCMOS::getDefaultWBGreen, p.wbG, kind == 6);
        setFromRange(d, &ZxSCMOS::getDefaultWBBlue, p.wbB, true);
        setFromRange(d, &ZxSCMOS::getDefaultTarget, p.expTarget, true);
        setFromRange(d, &ZxSCMOS::getDefaultExposureTime, p.expTime, true);
        setFromRange(d, &ZxSCMOS::getDefaultGain, p.expGain, true);
        // This must come before the tone loop, which passes over disabled slots: hue then gets no
        // range from the device, and brightness gets one only for kind 6.
        p.hue.enabled = false;
        p.brightness.enabled = kind == 6;
    }
    const struct {
        stParam CameraParam::*slot;
        RangeGetter range;
    } tones[] = {
        {&CameraParam::hue, &ZxSCMOS::getDefaultHue},
        {&CameraParam::saturation, &ZxSCMOS::getDefaultSaturation},
        {&CameraParam::brightness, &ZxSCMOS::getDefaultBrightness},
        {&CameraParam::contrast, &ZxSCMOS::getDefaultContrast},
        {&CameraParam::gamma, &ZxSCMOS::getDefaultGamma},
    };
    // A slot can still be switched off here, when setFromRange finds no usable range for it.
    for (const auto& t : tones)
        if ((p.*t.slot).enabled) setFromRange(d, t.range, p.*t.slot, true);

    // Copied before loadParams puts the stored values in, so the default buttons go back to the
    // values of the device and not to those saved last.
    defParams = p;
    loadParams(groupName().constData(), &p);
    curParams = p;
    m_paramsLoaded = true;
    // The caller owns this separate copy and normally hands it to setParams, which frees it;
    // curParams lives on independently.
    return new CameraParam(p);
}

// Sends a whole record to the device, leaving out the controls that are disabled. It does not
// touch curParams, which loadParamsCfg has already filled, and it emits no events. Ownership is
// taken first, so the record is freed on the early return as well.
void ZxSCamera::setParams(CameraParam* params) {
    std::unique_ptr<CameraParam> owned(params);
    if (!m_device || !owned) return;
    ZxSCMOS& d = *m_device;
    const CameraParam& p = *owned;
    d.setPreviewResolution(int(p.previewRes.value));
    if (p.autoExp.enabled) d.setAutoExposure(p.autoExp.value != 0);
    if (p.expTarget.enabled) d.setTarget(long(p.expTarget.value));
    if (p.expTime.enabled) d.setExposureTime(long(p.expTime.value));
    if (p.expGain.enabled) d.setGain(long(p.expGain.value));
    if (p.autoWb.enabled) d.setAutoWhiteBalance(int(p.autoWb.value));
    // The gains and the colour temperature belong to manual balance, so they are sent for state 0
    // and held back for states 1 and 2.
    if (p.autoWb.value == 0) {
        if (p.wbR.enabled) d.setWBRed(long(p.wbR.value));
        if (p.wbG.enabled) d.setWBGreen(long(p.wbG.value));
        if (p.wbB.enabled) d.setWBBlue(long(p.wbB.value));
        if (p.wbTemp.enabled) d.setColorTempture(long(p.wbTemp.value));
    }
    if (p.hue.enabled) d.setHue(long(p.hue.value));
    if (p.saturation.enabled) d.setSaturation(long(p.saturation.value));
    if (p.brightness.enabled) d.setBrightness(long(p.brightness.value));
    if (p.contrast.enabled) d.setContrast(long(p.contrast.value));
    if (p.gamma.enabled) d.setGamma(long(p.gamma.value));
    // Back from the panel's choice to the device's code: choice 1 (50 Hz) is sent as 0, and 2 (DC)
    // stays 2.
    if (p.powerFreq.enabled) d.setPowerFrequency(ePower(swapMainsCode(int(p.powerFreq.value))));
    if (p.mono.enabled) d.setColorMode(eColor(p.mono.value));
    // An axis that the device cannot flip is left to the software flip of the frame road, so no
    // mode is sent for it.
    if (!m_softHFlip) d.setFlipMode(eFlipHorizontal, int(p.hFlip.value));
    if (!m_softVFlip) d.setFlipMode(eFlipVertical, int(p.vFlip.value));
    if (p.sharpness.enabled) d.setSharpness(long(p.sharpness.value));
    if (p.denoise.enabled) d.setDenoise(long(p.denoise.value));
}

// Stores the rectangles and then the parameter set, both under the device's name, which is why an
// entry without a name saves nothing.
void ZxSCamera::saveParamsCfg() {
    if (!m_device || m_entry.name.isEmpty() || !m_paramsLoaded) return;
    const QSize size = frameSize();
    // Without a frame size (the capture never ran) there is nothing to
    // divide by: the stored rectangles stay as they are.
    if (size.width() > 0 && size.height() > 0) {
        // The displayed rectangles are stored, not the device's. loadAuxRect passes them through
        // onAuxRectChanged, which mirrors them back, so the flips saved with the set have to match
        // them.
        QRect exposure, balance;
        getRects(exposure, balance);
        // White balance comes first, as in the rows of kRectKeys; loadAuxRect relies on the same
        // order.
        const QRect* rects[2] = {&balance, &exposure};
        const QByteArray group = cameraSettingsGroup(QString::fromLatin1(groupName()));
        for (int r = 0; r < 2; ++r) {
            // A rectangle that was never set still has its initial corners (0, 0) and (-1, -1),
            // which QRect reports as null. Its stored edges are then left alone.
            if (rects[r]->isNull()) continue;
            const ScamThousandths edges = scamToThousandths(*rects[r], size.width(), size.height());
            for (int i = 0; i < 4; ++i) cfgWrite(group.constData(), kRectKeys[r][i], edges[i]);
        }
    }
    saveParams(groupName().constData());
}

// ---- rectangles ------------------------------------------------------------

void ZxSCamera::getRects(QRect& exposure, QRect& whiteBalance) {
    // Mirroring is its own inverse, so the call that turned a displayed rectangle into the
    // device's also turns it back. With a horizontal flip in a frame 1920 wide, device columns 100
    // to 299 are displayed as 1620 to 1819.
    const QSize s = frameSize();
    const bool h = curParams.hFlip.value != 0, v = curParams.vFlip.value != 0;
    exposure =
        m_expDevice.isNull() ? m_expDevice : scamMirror(m_expDevice, s.width(), s.height(), h, v);
    whiteBalance =
        m_wbDevice.isNull() ? m_wbDevice : scamMirror(m_wbDevice, s.width(), s.height(), h, v);
}

// Scales the stored thousandths to the current frame size, so a region keeps its relative place
// when the resolution changes. It needs the flips in curParams and a known frame size, and hands
// the results on as if the user had drawn them, which also sends them to the device.
void ZxSCamera::loadAuxRect() {
    if (!m_device) return;
    const QSize s = frameSize();
    if (s.width() <= 0 || s.height() <= 0) return;
    const QByteArray group = cameraSettingsGroup(QString::fromLatin1(groupName()));
    QRect rects[2];
    for (int r = 0; r < 2; ++r) {
        ScamThousandths edges{};
        for (int i = 0; i < 4; ++i)
            edges[i] = cfgRead(group.constData(), kRectKeys[r][i], kRectDefaults[i], 0, 1000);
        rects[r] = scamFromThousandths(edges, s.width(), s.height());
    }
    onAuxRectChanged(rects[0], AuxRectWhiteBalance);
    onAuxRectChanged(rects[1], AuxRectExposure);
}

// Takes a rectangle as displayed, keeps it in the device's terms and sends it there. With a
// vertical flip in a frame 1080 high, rows 100 to 199 become 880 to 979. Other rectangle types are
// ignored.
void ZxSCamera::onAuxRectChanged(const QRect& rect, eAuxRectType type) {
    if (!m_device) return;
    if (type != AuxRectWhiteBalance && type != AuxRectExposure) return;
    const QSize s = frameSize();
    const QRect device = scamMirror(rect, s.width(), s.height(), curParams.hFlip.value != 0,
                                    curParams.vFlip.value != 0);
    if (type == AuxRectExposure) {
        m_expDevice = device;
        m_device->setExpROI(device);
    } else {
        m_wbDevice = device;
        // QRect's width counts the last pixel, so columns 768 to 1151 are sent as a width of 384.
        m_device->setROI(QRectF(device.left(), device.top(), device.width(), device.height()));
    }
}

// The rectangles are kept in the device's terms and the displayed ones are
// derived from them with the current flips, so a re-read (a flip, a panel
// folded or unfolded) moves only the axis that changed and nothing else.
// The device's own exposure region is not read back: its registers hold the
// region in sensor steps, and reading them would round it again each time.
void ZxSCamera::reCalAuxRect() {
    // The signal carries no rectangle: getRects works out the displayed ones from the flips stored
    // at that moment.
    if (!m_device) return;
    emit auxRectChanged();
}
