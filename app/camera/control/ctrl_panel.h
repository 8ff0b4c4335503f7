#pragma once
// The camera control panel in the left dock: it lists the USB, UVC and
// network cameras, opens the one clicked and closes it again, keeps the
// status bar informed once a second while it is open, routes the camera's
// events into the parameter panels and hands the camera's results (snapshots,
// timed-capture frames, recordings) to the main window.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "camera/base/camera_events.h"
#include "camera/control/ctrl_cam_entry.h"
#include "camera/control/ctrl_connections.h"
#include "camera/control/ctrl_event_routes.h"
#include "camera/uvc/zx_scmos_factory.h"
#include "common/io_param.h"
#include "files/save_queue.h"
#include "panels/cam_list.h"
#include "panels/capture/save_param.h"
#include "processing/adv_mode.h"
#include "vandrelcam.h"
#include "vandrelnam.h"
#include "views/view.h"

class QScrollArea;
class QTimer;
class QVBoxLayout;
class ZxAWBPanel;
class ZxCamListPanel;
class ZxCamera;
class ZxLLExpPanel;
class ZxNCapturePanel;
class ZxNExpPanel;
class ZxOemCapturePanel_ZAVRO;
class ZxPanel;
class ZxRGBWBPanel;
class ZxROIWBPanel;
class ZxTWBPanel;
class ZxTriggerPanel;
struct CameraParam;

class ZxCtrlPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ZxCtrlPanel(QWidget* parent);
    // The organisation whose panel variants a control panel made from now
    // on has: the build's own unless set (the OEM build's tests set it).
    static void setOrganisation(const QByteArray& name);
    static QByteArray organisation();
    ~ZxCtrlPanel() override;

    // The open camera, none while no camera is open.
    ZxCamera* camera() const { return m_camera.get(); }
    // Takes a camera that its caller has already opened as the open one
    // (closing any other) and goes on as a click would after its open.
    void openCamera(std::unique_ptr<ZxCamera> camera);
    // Closes the open camera: panels' state saved, timer gone, the camera
    // closed and deleted, panels disabled. The live tab stays.
    void closeDevice();
    void closeCamera() { closeDevice(); }
    // The cameras of the last listing, in list order (the no-device line
    // when there is none).
    const QVector<ZxCtrlCamEntry>& camEntries() const { return m_entries; }
    // The display names of the camera library's cameras among them.
    QStringList cameraNames() const;
    ZxCamListPanel* camListPanel() const { return m_camListPanel; }
    bool infoTimerRunning() const;

    // One notice handled: what came, and whether on the GUI thread.
    struct Notice {
        QString kind;  // "hotplug" or "event"
        unsigned event = 0;
        unsigned param = 0;
        bool onGuiThread = false;
    };
    const QList<Notice>& handledNotices() const { return m_notices; }

    // For warning 0: the trigger time's limits as "1h2s5us"-like texts.
    void getTriggerTimeString(QString& shortest, QString& longest) const;
    void resetTriggerCounter();
    // The parameter panels are usable only while the live view is current.
    void enablePanels(bool on);
    bool panelsEnabled() const { return m_panelsEnabled; }
    // Puts the parameter panels back below the camera list, in their order.
    void reLayoutPanels();
    // Chooses the panels for the open camera and has the main window
    // rebuild the dock bar.
    void reConfigPanels();
    // Every value, range and enabled flag of the camera into the panels.
    void reSetParamRange();
    // "W x H" of each of the camera's resolutions into both boxes.
    void fillResolutionBoxes();
    // Each panel's folded state under "PanelStatus", for whichever variant
    // is current; loading ends by enabling the panels.
    void savePanelsStatus();
    void loadPanelsStatus();
    // The panels the last set-up left shown, in dock order (the dock bar
    // has one button each).
    const QList<ZxPanel*>& panels() const { return m_shownPanels; }
    // Every panel, the variants of a kind side by side, in dock order.
    const QList<ZxPanel*>& allPanels() const { return m_allPanels; }
    ZxCapturePanel* curCapturePanel() const { return m_capturePanel; }
    ZxExpPanel* curExpPanel() const { return m_expPanel; }
    ZxWBPanel* curWBPanel() const { return m_wbPanel; }
    ZxChromaPanel* curChromaPanel() const { return m_chromaPanel; }
    ZxHistPanel* histPanel() const { return m_histPanel; }
    ZxColorPanel* colorPanel() const { return m_colorPanel; }
    // The OEM capture panel of the "Zavro" build, null otherwise.
    ZxOemCapturePanel_ZAVRO* oemCapturePanel() const { return m_oemCapture; }
    // The OEM capture panel for the organisation `org`, or null.
    ZxOemCapturePanel_ZAVRO* makeCaptureOem(const char* org);
    // Applies the trigger dialog's IO settings to the open camera.
    void setIOControlParams(const IOParam& params);

    // An exposure time on the step grid of the mains frequency, within the
    // camera's range (UVC kinds take it unchanged).
    long long formatExpTime(const long long& microseconds) const;
    long long expTimeStep() const { return m_expTimeStep; }
    void setExpTimeStep(long long microseconds) { m_expTimeStep = microseconds; }
    // The largest exposure time offered: 5 s for a trigger camera.
    long long exposureLimit() const;
    const std::optional<long long>& lastExpTime() const { return m_lastExpTime; }
    // A preview of another size: histogram hook, measurements and rectangles.
    void curPreviewResChanged();
    // The rows of the wiring made at the last set-up.
    int wiredRows() const { return m_wiredRows; }

    // The library's histogram hook: four rows of 256 values, copied on the
    // calling thread, shown on the GUI thread.
    static void histogramCallback(const float* a, const float* b, const float* c, const float* d,
                                  void* context);
    void histogramCb(const float* a, const float* b, const float* c, const float* d);
    // The last histogram handed to the GUI thread (rows reversed).
    const QVector<float>& lastHistogram() const { return m_lastHistogram; }
    int histogramsShown() const { return m_histogramsShown; }
    // Timed-capture images that could not be written since the camera opened.
    int autoCapFailures() const { return m_autoCapFailures; }
    // Timed-capture images the save queue had no room for since the camera
    // opened.
    int autoCapDropped() const { return m_autoCapDropped; }
    // The queue timed-capture images are written through. A new writer or
    // new limits take over once the old queue has written what it holds
    // (tests hold the writer to fill the queue).
    ZxSaveQueue& saveQueue() { return *m_saveQueue; }
    void setSaveQueue(ZxSaveQueue::Writer writer, ZxSaveQueue::Limits limits);
    // Writes a timed-capture image as the queue's workers do: the watermark
    // burnt into any type but FITS, then the file by its name.
    static bool writeTimedCaptureImage(ZxSaveJob& job);

    // The UVC factory's list, as the last enumeration saw it.
    const QVector<tagZXSCMOSDev>& uvcDevices() const { return m_uvcDevices; }

  signals:
    void notifyFpsInfo(QString text);
    void notifyTempInfo(QString text);
    void notifyRecordInfo(QString text);
    void notifyAutoCapInfo(QString text);
    void notifyProfileInfo();
    // Emitted from library threads too: its handler runs on the GUI thread.
    void eventHotPlug(QString text = QString());
    void eventTrigger(eTriggerType action);
    void errorOccured(eErrors code);
    void warnOccured(eWarnings code);
    void openTriggerOptionDlg();
    void autoCaptureFinished();
    // Emitted on the library's thread once a histogram is pending.
    void histogramMeasured();
    // Emitted on a save worker once a failed save is pending.
    void timedSaveFailed();

  public slots:
    void onQuickSaveImage();
    void handleEvent(eEvent event, int value);
    void onProcess(eAdvMode mode);
    void onCamClicked(ZxCtrlCamEntry entry);
    // A line of the camera list clicked.
    void onCamClicked(ZXCamList line);
    void onShowVideoInfo();
    void onLevelChanged(ushort* low, ushort* high);
    void onEventEnum();
    void onEventHotPlug(QString text);
    // With 9 and an open camera: the histogram callback is installed while
    // the histogram panel is shown and open, removed otherwise.
    void onHistPanelHideStatusChanged(int code);
    void onAuxRectChanged();
    void onStartedRecVideo(int failed);
    void onStopedRecVideo(int failed, QString text);
    void onImageCaptured(QImage image);
    void onImageAutoCaptured(QImage image);
    void onTrigger(eTriggerType action);
    void onExpTimeStepChanged(float milliseconds);
    void onSliderExpTimeChanged(int position);
    void onSliderExpTimeReleased();
    void onHFlipClicked(bool);
    void onVFlipClicked(bool);
    void onStartCapture(bool start);
    void onShowWatermark(const QString& text);
    void notifyEvent(uint event, uint param);
    void closeView(eViewType type);

  private slots:
    // The pending histogram, shown on the GUI thread.
    void onHistogramReady();
    // The pending failed saves, told on the GUI thread.
    void onTimedSavesFailed();

  private:
    void enumCamList(bool skipNetwork);
    void enumUCamList();
    void enumSCamList();
    void enumNCamList();
    // Takes the camera library's entry of the listed network camera away.
    void dropUsbEntryOf(const QString& networkId);
    void showCamList();
    // The network library's list into netDevices; false without the library.
    bool enumNetworkDevices();
    ZxCamIdentity openIdentity() const;
    QList<ZxCamIdentity> listedIdentities() const;
    // Whether the open camera is still among the cameras just listed.
    bool openCameraStillListed() const;
    // The steps after the wrapper is made; with false the caller opened it.
    void openCamera(bool openTheDevice);
    // The camera's timed-capture text and the saves that failed.
    QString autoCapText() const;
    void reportSaveFailure(const QString& path);
    void makePanels();
    // The variants suiting the open camera made current, every variant
    // hidden but those, the other panels shown as the camera has their
    // parameters.
    void chooseVariants();
    void showSupportedPanels();
    // The panels the "PanelStatus" keys name, in the keys' order.
    std::array<ZxPanel*, 16> statusPanels() const;
    void setColorRanges(const CameraParam& params);
    bool exposureRectHidden() const;
    bool whiteBalanceRectHidden() const;
    void collapseInitialPanels();
    void makeScrollArea();
    void fitColumnWidth();
    void installHistCallback(bool on);
    bool histogramWanted() const;
    ZxView* liveViewIfCurrent() const;
    void connectSignals();
    void disConnectSignals();
    QObject* wireObject(ZxWireRole role) const;
    ZxEventTargets eventTargets() const;
    void record(const QString& kind, unsigned event, unsigned param);

    std::unique_ptr<ZxCamera> m_camera;
    QTimer* m_infoTimer = nullptr;  // a child, only while a camera is open
    bool m_panelsEnabled = false;
    ZxCamListPanel* m_camListPanel = nullptr;
    QVBoxLayout* m_layout;   // the control panel's own: the scroll area
    QVBoxLayout* m_content;  // the panels inside the scroll area
    QScrollArea* m_scroll = nullptr;
    QList<ZxPanel*> m_allPanels;
    QList<ZxPanel*> m_shownPanels;
    // The panels, each a child of the control panel; of the kinds with
    // variants, the one chosen for the open camera is the current one.
    ZxNCapturePanel* m_nCapture = nullptr;
    ZxTriggerPanel* m_triggerCapture = nullptr;
    ZxOemCapturePanel_ZAVRO* m_oemCapture = nullptr;
    ZxCapturePanel* m_capturePanel = nullptr;
    ZxNExpPanel* m_nExp = nullptr;
    ZxLLExpPanel* m_llExp = nullptr;
    ZxExpPanel* m_expPanel = nullptr;
    ZxTWBPanel* m_tempTintWB = nullptr;
    ZxAWBPanel* m_autoWB = nullptr;
    ZxRGBWBPanel* m_rgbWB = nullptr;
    ZxRGBWBPanel* m_rgbModeWB = nullptr;
    ZxROIWBPanel* m_roiWB = nullptr;
    ZxWBPanel* m_wbPanel = nullptr;
    ZxColorPanel* m_colorPanel = nullptr;
    ZxPowerPanel* m_powerPanel = nullptr;
    ZxFramePanel* m_framePanel = nullptr;
    ZxChromaPanel* m_chroma = nullptr;
    ZxChromaPanel* m_chromaNegative = nullptr;
    ZxChromaPanel* m_chromaPanel = nullptr;
    ZxFlipPanel* m_flipPanel = nullptr;
    ZxSamplePanel* m_samplePanel = nullptr;
    ZxBitdepthPanel* m_bitdepthPanel = nullptr;
    ZxHistPanel* m_histPanel = nullptr;
    ZxDfcPanel* m_dfcPanel = nullptr;
    ZxTecPanel* m_tecPanel = nullptr;
    ZxMiscPanel* m_miscPanel = nullptr;
    ZxGainPanel* m_gainPanel = nullptr;
    QVector<ZxCtrlCamEntry> m_entries;
    QList<Notice> m_notices;
    std::optional<long long> m_lastExpTime;
    long long m_expTimeStep = 1;
    bool m_triggerPanel = false;
    QVector<float> m_lastHistogram;
    // The newest histogram the library's thread measured, not yet shown; the
    // mutex orders its hand-over to the GUI thread.
    std::mutex m_pendingHistogramMutex;
    QVector<float> m_pendingHistogram;
    int m_histogramsShown = 0;
    int m_autoCapFailures = 0;
    int m_autoCapDropped = 0;
    // The paths the save workers could not write, not yet told; the mutex
    // orders their hand-over to the GUI thread.
    std::mutex m_failedSavesMutex;
    QStringList m_failedSaves;
    std::unique_ptr<ZxSaveQueue> m_saveQueue;
    int m_wiredRows = 0;

    // The device records of the last enumerations and the ones opened.
    std::vector<OrvixcamDeviceV2> m_usbDevices;
    unsigned m_usbCount = 0;
    OrvixcamDeviceV2 m_usbOpened{};
    std::vector<OrvixnamDevice> m_netDevices;
    unsigned m_netCount = 0;
    OrvixnamDevice m_netListed{};
    OrvixnamDevice m_netOpened{};
    QVector<tagZXSCMOSDev> m_uvcDevices;
    QString m_uvcOpenedId, m_uvcOpenedName;
    // The open camera came from the list (or is a USB camera with its record).
    bool m_identityKnown = false;

    // Parameter ranges, exposure, capture-mode and dark-field slots
  public slots:
    // The auto-exposure box of the exposure or capture panel (a check state).
    void onAutoExpStateChanged(int state);
    // The typed exposure time, on the step grid, to both sliders and the camera.
    void onValueExpTimeEdit();
    // Beside the camera's own defaults slot.
    void onExpDftClicked(bool);
    // The trigger panel's switch between video and trigger mode.
    void onCaptureModeChanged(bool videoMode);
    // One button starts a dark-field capture and, pressed again, ends it.
    void onDfcCaptureClicked();
    // Progress (step of total), or the end when total is 0.
    void onDfcCaptureCallback(int step, int total);
    void onDfcEnabled(bool on);

  public:
    // The current exposure time put on the step grid again, as a new step does.
    void updateExpTimeStep();

  private:
    // Both exposure sliders at `time`, and the camera told it.
    void setExpTimeEverywhere(long long time);
};
