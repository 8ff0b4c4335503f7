/*
 * Wires the camera, its panels, the control panel and the main window together from one table of
 * signal and method signatures. Each row names two roles; the caller's resolver turns them into
 * objects, the row is checked against their meta-objects, and then Qt's string-based connect or
 * disconnect is called. A row whose objects are absent or lack the named members is skipped, so
 * one table serves cameras and panels of differing abilities. No connection is recorded here:
 * disconnecting walks the same table again, and so reaches only the objects that the resolver
 * returns at that moment.
 */
#include "camera/control/ctrl_connections.h"

#include <QByteArray>
#include <QMetaObject>

// clang-format off
const std::array<ZxWireRow, 88> kWireRows = {{
    {ZxWireRole::Camera, "imageCaptured(QImage)", ZxWireRole::Control, "onImageCaptured(QImage)", false},
    {ZxWireRole::Camera, "imageAutoCaptured(QImage)", ZxWireRole::Control, "onImageAutoCaptured(QImage)", false},
    {ZxWireRole::Camera, "sendEvent(eEvent,int)", ZxWireRole::Control, "handleEvent(eEvent,int)", false},
    {ZxWireRole::Camera, "startedRecVideo(int)", ZxWireRole::Control, "onStartedRecVideo(int)", false},
    {ZxWireRole::Camera, "stopedRecVideo(int,QString)", ZxWireRole::Control, "onStopedRecVideo(int,QString)", false},
    {ZxWireRole::Camera, "auxRectChanged()", ZxWireRole::Control, "onAuxRectChanged()", false},
    {ZxWireRole::Camera, "multiTriggerd(QImage)", ZxWireRole::MainWindow, "onMultiTrigger(QImage)", false},
    {ZxWireRole::Camera, "dfcCaptureCallback(int,int)", ZxWireRole::Control, "onDfcCaptureCallback(int,int)", false},
    {ZxWireRole::Camera, "histLevelChanged(ushort*,ushort*)", ZxWireRole::Control, "onLevelChanged(ushort*,ushort*)", false},
    {ZxWireRole::Capture, "captureModeChanged(bool)", ZxWireRole::Control, "onCaptureModeChanged(bool)", false},
    {ZxWireRole::Capture, "curPrevResIndexChanged(int)", ZxWireRole::Camera, "onCurPreviewResIndexChanged(int)", false},
    {ZxWireRole::Capture, "curSnapResIndexChanged(int)", ZxWireRole::Camera, "onCurSnapResIndexChanged(int)", false},
    {ZxWireRole::Capture, "clickedBtnRecord(bool)", ZxWireRole::Camera, "onRecordVideoClicked(bool)", false},
    {ZxWireRole::Capture, "clickedBtnCapture(bool)", ZxWireRole::Camera, "onCaptureImageClicked(bool)", false},
    {ZxWireRole::Capture, "sliderPressed()", ZxWireRole::Camera, "onSliderPressed()", false},
    {ZxWireRole::Capture, "sliderReleased()", ZxWireRole::Camera, "onSliderReleased()", false},
    {ZxWireRole::Capture, "aexpStateChanged(int)", ZxWireRole::Camera, "onAutoExpStateChanged(int)", false},
    {ZxWireRole::Capture, "expPanelHideStatusChanged(int)", ZxWireRole::Camera, "onPanelHideStatusChanged(int)", false},
    {ZxWireRole::Capture, "aexpStateChanged(int)", ZxWireRole::Control, "onAutoExpStateChanged(int)", false},
    {ZxWireRole::Capture, "expTgtValueChanged(int)", ZxWireRole::Camera, "onExpTgtValueChanged(int)", false},
    {ZxWireRole::Capture, "expTimeValueChanged(int)", ZxWireRole::Control, "onSliderExpTimeChanged(int)", false},
    {ZxWireRole::Capture, "expTimeSliderReleased()", ZxWireRole::Control, "onSliderExpTimeReleased()", false},
    {ZxWireRole::Capture, "expGainValueChanged(int)", ZxWireRole::Camera, "onExpGainValueChanged(int)", false},
    {ZxWireRole::Capture, "captureModeChanged(bool)", ZxWireRole::Camera, "onCaptureModeChanged(bool)", false},
    {ZxWireRole::Capture, "triggerTimeChange(unsigned long long)", ZxWireRole::Camera, "onTriggerTimeChanged(unsigned long long)", false},
    {ZxWireRole::Capture, "triggerSourceChange(int)", ZxWireRole::Camera, "onTriggerSourceChanged(int)", false},
    {ZxWireRole::Capture, "triggerNumberChange(int)", ZxWireRole::Camera, "onTriggerNumberChanged(int)", false},
    {ZxWireRole::Capture, "trigger(eTriggerType)", ZxWireRole::Control, "onTrigger(eTriggerType)", false},
    {ZxWireRole::Capture, "btnOptionClicked()", ZxWireRole::Control, "openTriggerOptionDlg()", true},
    {ZxWireRole::Capture, "valueExpTimeEdit()", ZxWireRole::Control, "onValueExpTimeEdit()", false},
    {ZxWireRole::Capture, "focusValueChanged(int)", ZxWireRole::Camera, "onFocusValueChanged(int)", false},
    {ZxWireRole::Capture, "lightValueChanged(int)", ZxWireRole::Camera, "onLightValueChanged(int)", false},
    {ZxWireRole::Capture, "startCapture(bool)", ZxWireRole::Control, "onStartCapture(bool)", false},
    {ZxWireRole::Capture, "showWatermark(const QString&)", ZxWireRole::Control, "onShowWatermark(const QString&)", false},
    {ZxWireRole::Exposure, "sliderPressed()", ZxWireRole::Camera, "onSliderPressed()", false},
    {ZxWireRole::Exposure, "sliderReleased()", ZxWireRole::Camera, "onSliderReleased()", false},
    {ZxWireRole::Exposure, "stateAEChanged(int)", ZxWireRole::Camera, "onAutoExpStateChanged(int)", false},
    {ZxWireRole::Exposure, "stateAEChanged(int)", ZxWireRole::Control, "onAutoExpStateChanged(int)", false},
    {ZxWireRole::Exposure, "stateLLCChanged(int)", ZxWireRole::Camera, "onLowLightCompStateChanged(int)", false},
    {ZxWireRole::Exposure, "clickedExpDft(bool)", ZxWireRole::Camera, "onExpDftClicked(bool)", false},
    {ZxWireRole::Exposure, "clickedExpDft(bool)", ZxWireRole::Control, "onExpDftClicked(bool)", false},
    {ZxWireRole::Exposure, "valueAETgtChanged(int)", ZxWireRole::Camera, "onExpTgtValueChanged(int)", false},
    {ZxWireRole::Exposure, "valueExpTimeChanged(int)", ZxWireRole::Control, "onSliderExpTimeChanged(int)", false},
    {ZxWireRole::Exposure, "expTimeSliderReleased()", ZxWireRole::Control, "onSliderExpTimeReleased()", false},
    {ZxWireRole::Exposure, "valueExpGainChanged(int)", ZxWireRole::Camera, "onExpGainValueChanged(int)", false},
    {ZxWireRole::Exposure, "expPanelHideStatusChanged(int)", ZxWireRole::Camera, "onPanelHideStatusChanged(int)", false},
    {ZxWireRole::Exposure, "valueExpTimeEdit()", ZxWireRole::Control, "onValueExpTimeEdit()", false},
    {ZxWireRole::WhiteBalance, "stateAutoWBChanged(int)", ZxWireRole::Camera, "onAWBStateChanged(int)", false},
    {ZxWireRole::WhiteBalance, "clickedWB(bool)", ZxWireRole::Camera, "onWBClicked(bool)", false},
    {ZxWireRole::WhiteBalance, "clickedWBDft(bool)", ZxWireRole::Camera, "onWBDftClicked(bool)", false},
    {ZxWireRole::WhiteBalance, "valueWBTempChanged(int)", ZxWireRole::Camera, "onWBTempValueChanged(int)", false},
    {ZxWireRole::WhiteBalance, "valueWBTintChanged(int)", ZxWireRole::Camera, "onWBTintValueChanged(int)", false},
    {ZxWireRole::WhiteBalance, "valueWBRChanged(int)", ZxWireRole::Camera, "onWBRValueChanged(int)", false},
    {ZxWireRole::WhiteBalance, "valueWBGChanged(int)", ZxWireRole::Camera, "onWBGValueChanged(int)", false},
    {ZxWireRole::WhiteBalance, "valueWBBChanged(int)", ZxWireRole::Camera, "onWBBValueChanged(int)", false},
    {ZxWireRole::WhiteBalance, "wbPanelHideStatusChanged(int)", ZxWireRole::Camera, "onPanelHideStatusChanged(int)", false},
    {ZxWireRole::WhiteBalance, "wbMode(int)", ZxWireRole::Camera, "onWBMode(int)", false},
    {ZxWireRole::Color, "clickedColorDft(bool)", ZxWireRole::Camera, "onColorDftClicked(bool)", false},
    {ZxWireRole::Color, "valueHueChanged(int)", ZxWireRole::Camera, "onHueValueChanged(int)", false},
    {ZxWireRole::Color, "valueSatChanged(int)", ZxWireRole::Camera, "onSatValueChanged(int)", false},
    {ZxWireRole::Color, "valueBriChanged(int)", ZxWireRole::Camera, "onBriValueChanged(int)", false},
    {ZxWireRole::Color, "valueConChanged(int)", ZxWireRole::Camera, "onContrastValueChanged(int)", false},
    {ZxWireRole::Color, "valueGamChanged(int)", ZxWireRole::Camera, "onGammaValueChanged(int)", false},
    {ZxWireRole::Power, "clickedLightFrequency(int,bool)", ZxWireRole::Camera, "onLightFrequencyClicked(int,bool)", false},
    {ZxWireRole::Power, "expTimeStepChanged(float)", ZxWireRole::Control, "onExpTimeStepChanged(float)", false},
    {ZxWireRole::FrameRate, "valueFrameSpeedChanged(int)", ZxWireRole::Camera, "onFrameSpeedLevelChanged(int)", false},
    {ZxWireRole::Chroma, "clickedColorMode(int,bool)", ZxWireRole::Camera, "onColorModeClicked(int,bool)", false},
    {ZxWireRole::Sampling, "clickedSubSample(int,bool)", ZxWireRole::Camera, "onSubsampleClicked(int,bool)", false},
    {ZxWireRole::BitDepth, "clickedBitdepth(int,bool)", ZxWireRole::Camera, "onBitdepthClicked(int,bool)", false},
    {ZxWireRole::Flip, "clickedHFlip(bool)", ZxWireRole::Camera, "onHFlipClicked(bool)", false},
    {ZxWireRole::Flip, "clickedVFlip(bool)", ZxWireRole::Camera, "onVFlipClicked(bool)", false},
    {ZxWireRole::Flip, "clickedHFlip(bool)", ZxWireRole::Control, "onHFlipClicked(bool)", false},
    {ZxWireRole::Flip, "clickedVFlip(bool)", ZxWireRole::Control, "onVFlipClicked(bool)", false},
    {ZxWireRole::Histogram, "levelChanged(ushort*,ushort*)", ZxWireRole::Camera, "onLevelChanged(ushort*,ushort*)", false},
    {ZxWireRole::Histogram, "currentIndexChanged(int)", ZxWireRole::Camera, "onCurHistChanneltIndexChanged(int)", false},
    {ZxWireRole::Histogram, "clickedHisDft(bool)", ZxWireRole::Camera, "onHistDftClicked(bool)", false},
    {ZxWireRole::Histogram, "clickedHisAuto(bool)", ZxWireRole::Camera, "onHistAutoClicked(bool)", false},
    {ZxWireRole::Misc, "valueSharpnessChanged(int)", ZxWireRole::Camera, "onSharpnessValueChanged(int)", false},
    {ZxWireRole::Misc, "valueDenoiseChanged(int)", ZxWireRole::Camera, "onDenoiseValueChanged(int)", false},
    {ZxWireRole::Misc, "clickedMiscDefault()", ZxWireRole::Camera, "onMiscDftClicked()", false},
    {ZxWireRole::Cooling, "tecStatusChanged(bool,int)", ZxWireRole::Camera, "onTecStatusChanged(bool,int)", false},
    {ZxWireRole::Cooling, "tecTempChanged(int)", ZxWireRole::Camera, "onTecTempChanged(int)", false},
    {ZxWireRole::Cooling, "fanSpeedLevelChanged(int)", ZxWireRole::Camera, "onFanSpeedLevelChanged(int)", false},
    {ZxWireRole::Histogram, "histPanelHideStatusChanged(int)", ZxWireRole::Control, "onHistPanelHideStatusChanged(int)", false},
    {ZxWireRole::DarkField, "clickedDfcCapture()", ZxWireRole::Control, "onDfcCaptureClicked()", false},
    {ZxWireRole::DarkField, "dfcStatusChanged(bool)", ZxWireRole::Control, "onDfcEnabled(bool)", false},
    {ZxWireRole::Gain, "clickedGain(int,bool)", ZxWireRole::Camera, "onGainClicked(int,bool)", false},
    {ZxWireRole::Control, "eventTrigger(eTriggerType)", ZxWireRole::Camera, "onEventTrigger(eTriggerType)", false},
}};
// clang-format on

namespace {

// Meta-object lookups compare signatures as text, so both sides need Qt's normalized spelling:
// "showWatermark(const QString&)" becomes "showWatermark(QString)". Without this, rows written
// with const references would not be found.
QByteArray normalized(const char* signature) {
    return QMetaObject::normalizedSignature(signature);
}

// Qt's string form: a leading "2" for signals, "1" for slots.
QByteArray signalText(const char* signature) {
    return "2" + normalized(signature);
}

// The prefix decides where Qt looks for the receiving member, so methodIsSignal must agree with
// how the receiver declares it. The trigger option row is the one with the flag set: its text is
// "2openTriggerOptionDlg()", which makes the control panel emit its own signal when the capture
// panel's button is clicked.
QByteArray methodText(const ZxWireRow& row) {
    return (row.methodIsSignal ? "2" : "1") + normalized(row.method);
}

}  // namespace

// Tests a row by names and argument types alone, through the virtual metaObject(), so members
// added by a derived class are found behind a QObject pointer. A plain ZxCamera, for example,
// declares sendEvent, multiTriggerd and the two-argument dfcCaptureCallback, so those rows can
// fit, while the imageCaptured row does not. Whether the two argument lists suit each other is
// left to QObject::connect.
bool wireRowFits(const ZxWireRow& row, const QObject* sender, const QObject* receiver) {
    // A role without an object is an ordinary case, such as no open camera, and must be caught
    // before metaObject() is called.
    if (!sender || !receiver) return false;
    // The lookup returns -1 for an unknown signal and also searches the base classes. Asking first
    // keeps Qt from printing a warning for each row that the present objects do not support.
    if (sender->metaObject()->indexOfSignal(normalized(row.signal)) < 0) return false;
    const QMetaObject* to = receiver->metaObject();
    const QByteArray method = normalized(row.method);
    // indexOfMethod also finds signals and invokable methods, so this is a wider test than the one
    // connect applies to a slot. A row that passes here with the wrong flag is still refused by
    // connect.
    return row.methodIsSignal ? to->indexOfSignal(method) >= 0 : to->indexOfMethod(method) >= 0;
}

// Can be called again with the same objects without doubling connections. When an object is to be
// replaced, call disconnectWireRows while the resolver still returns the old one; the pass made
// here sees only the new one. A destroyed object needs no such call, because Qt drops its
// connections.
int connectWireRows(const ZxWireResolver& resolve) {
    // Qt::AutoConnection permits duplicates, so without this pass a second call would make every
    // slot run twice for one emission.
    disconnectWireRows(resolve);
    int made = 0;
    // Row order matters where one signal feeds two receivers, because Qt runs directly called
    // slots in the order they were connected. The capture panel's aexpStateChanged(int) reaches
    // the camera before the control panel, whereas its captureModeChanged(bool) reaches the
    // control panel first. Moving rows changes that order.
    for (const ZxWireRow& row : kWireRows) {
        QObject* sender = resolve(row.sender);
        QObject* receiver = resolve(row.receiver);
        // With no camera object, the 68 rows that name the camera are skipped here, leaving at
        // most 20 of the 88 to connect.
        if (!wireRowFits(row, sender, receiver)) continue;
        // The byte arrays behind both constData() pointers are temporaries that live until this
        // whole condition has been evaluated, so the pointers must not be stored and used later.
        // The result is tested because connect can still refuse a row that fitted, for instance
        // when the method wants more arguments than the signal carries.
        if (QObject::connect(sender, signalText(row.signal).constData(), receiver,
                             methodText(row).constData(), Qt::AutoConnection))
            ++made;
    }
    // Counts the connections Qt accepted, not the rows that fitted; a result below 88 is normal
    // when roles are absent.
    return made;
}

// Needs the same sender and receiver objects that were connected, since they are looked up afresh
// through the resolver. Calling it before anything has been connected changes nothing.
void disconnectWireRows(const ZxWireResolver& resolve) {
    for (const ZxWireRow& row : kWireRows) {
        QObject* sender = resolve(row.sender);
        QObject* receiver = resolve(row.receiver);
        // The test matches the one used for connecting, so a row skipped there is skipped here too
        // as long as the objects are the same.
        if (!wireRowFits(row, sender, receiver)) continue;
        // Naming both the signal and the method limits the removal to this row's pair and leaves
        // other connections between the two objects alone. It does remove every connection of that
        // exact pair, including one made outside the table. The result is ignored because finding
        // nothing to remove is expected on a first pass.
        QObject::disconnect(sender, signalText(row.signal).constData(), receiver,
                            methodText(row).constData());
    }
}
