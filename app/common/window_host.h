#pragma once
// What cameras, views and processing views may ask of the main window: its
// views and tabs, save names and formats, the calibration, the timed-capture
// values, the trigger lines, the tool bars' states and the status bar. The
// main window implements it and g_mw points to it while the window lives;
// only the shell sees the window itself.
#include <QImage>
#include <QString>

#include "common/io_param.h"

class QWidget;
class ZxEdfView;
class ZxImageView;
class ZxStitchView;
class ZxVideoView;
class ZxView;
enum ePOS : int;

class WindowHost {
  public:
    virtual ~WindowHost() = default;

    // The window itself: the parent of message boxes, an end of the wiring.
    virtual QWidget* asWidget() = 0;

    // Views and their tabs. The create operations only construct; the
    // caller adds the view with addViewTab, which gives it its size and the
    // resolution (pixels per metre, 0 uncalibrated) of its measurements.
    virtual ZxView* curView() const = 0;
    // The live view, and the processing view that still processes.
    virtual ZxView* videoView() const = 0;
    virtual ZxView* processingView() const = 0;
    virtual ZxVideoView* createVideoView() = 0;
    virtual ZxImageView* createImageView(bool unsavedCapture) = 0;
    // The depth-of-field view with its live inset in `corner`.
    virtual ZxEdfView* createEdfView(ePOS corner) = 0;
    virtual ZxStitchView* createStitchView() = 0;
    virtual void addViewTab(ZxView* view, QString name, int width, int height, double resolution,
                            bool makeCurrent) = 0;
    virtual void endProcessing() = 0;

    // Saving: the next capture (false) or recording (true) name, empty,
    // after the warning, when its folder cannot be made; whether saved
    // images carry the measurement layer; the save dialog's folder and type.
    virtual QString getSaveFileName(bool video) = 0;
    virtual bool withLayer() const = 0;
    virtual const QString& workDir() const = 0;
    virtual void setWorkDir(const QString& folder) = 0;
    virtual const QString& imgFmt() const = 0;
    virtual void setImgFmt(const QString& filter) = 0;

    // Pixels per metre that measures use now (the current view's own for an
    // image view), and that of the calibration chosen in the tool bar.
    virtual double getResolution() const = 0;
    virtual double curCalibrationResolution() const = 0;

    // What timed capture asks: from the OEM capture panel while it drives
    // timed capture, else from the time-lapse dialog.
    virtual QString getCaptureName() = 0;
    virtual int getCaptureNum() const = 0;
    virtual double getCaptureTime() const = 0;
    virtual int getCaptureTotalTime() const = 0;
    virtual int getCaptureCompTime() const = 0;
    virtual void setCapOem(const bool& oem) = 0;
    virtual void enableAutoCap(bool on) = 0;
    // The input/output line settings of the trigger option dialog.
    virtual const IOParam& ioParam() const = 0;
    // An image of a trigger run, shown, opened or saved as the trigger
    // option dialog says: a slot, to which the control dock's wiring joins
    // the camera's multiTriggerd signal by name.
    virtual void onMultiTrigger(QImage image) = 0;

    // The bars: the advanced bar's actions, the tool bars laid out again,
    // the status items refreshed, a message in the status bar.
    virtual void resetAdvStatus(bool enable) = 0;
    virtual void reLayoutActions() = 0;
    virtual void updateStatusBar() = 0;
    virtual void showStatusMessage(const QString& text) = 0;
};

// The main window while it lives, else null.
extern WindowHost* g_mw;

// The main window as a widget, or null without one.
QWidget* hostWindow();
