#pragma once
// The camera control panel in the left dock: it lists the cameras, opens
// and closes them and holds the parameter panels. This first form lists the
// cameras of the camera library again on every hot-plug notice and takes
// the network library's events, both on the GUI thread, and holds a few
// least panels (capture, exposure, white balance, histogram) below the
// list; opening cameras and the real panels come with the camera and
// panels rooms. A camera handed to openCamera gets its live view tab, and
// closing that tab closes it.
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "camera/camera_events.h"
#include "panels/save_param.h"
#include "shell/adv_bar.h"
#include "shell/view.h"

class QListWidget;
class QVBoxLayout;
class ZxCamera;
class ZxCapturePanel;
class ZxHistPanel;
class ZxPanel;

class ZxCtrlPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ZxCtrlPanel(QWidget* parent);
    ~ZxCtrlPanel() override;

    // The open camera, none while no camera is open.
    ZxCamera* camera() const { return m_camera.get(); }
    // Takes the camera as the open one (closing any other) and adds its
    // live view: the camera's name and current resolution, the current
    // calibration's resolution, made current.
    void openCamera(std::unique_ptr<ZxCamera> camera);
    void closeCamera();
    // The display names of the cameras found by the last listing.
    const QStringList& cameraNames() const { return m_cameraNames; }

    // One notice handled, as the tests of the shell read them until the
    // camera room records its own: what came, and whether on the GUI thread.
    struct Notice {
        QString kind;  // "hotplug" or "event"
        unsigned event = 0;
        unsigned param = 0;
        bool onGuiThread = false;
    };
    const QList<Notice>& handledNotices() const { return m_notices; }

    void getTriggerTimeString(QString& shortest, QString& longest) const;
    void resetTriggerCounter();
    // The parameter panels are usable only while the live view is current.
    void enablePanels(bool on);
    bool panelsEnabled() const { return m_panelsEnabled; }
    // Puts the parameter panels back below the camera list, in their order.
    void reLayoutPanels();
    // Chooses the panels for the open camera (this form: all of them) and
    // has the main window rebuild the dock bar.
    void reConfigPanels();
    // The parameter panels in dock order.
    const QList<ZxPanel*>& panels() const { return m_panels; }
    ZxCapturePanel* curCapturePanel() const { return m_capturePanel; }
    ZxHistPanel* histPanel() const { return m_histPanel; }
    // Applies the trigger dialog's IO settings to the open camera.
    void setIOControlParams(const IOParam& params);

  signals:
    void notifyFpsInfo(QString text);
    void notifyTempInfo(QString text);
    void notifyRecordInfo(QString text);
    void notifyAutoCapInfo(QString text);
    void notifyProfileInfo();
    void errorOccured(eErrors code);
    void warnOccured(eWarnings code);
    void openTriggerOptionDlg();
    void autoCaptureFinished();
    // Emitted from library threads too: its handler runs on the GUI thread.
    void eventHotPlug(QString text);

  public slots:
    void notifyEvent(uint event, uint param);
    void onQuickSaveImage();
    void onProcess(eAdvMode mode);
    void closeView(eViewType type);
    // With 9 and an open camera: the histogram callback is installed while
    // the histogram panel is shown and open, removed otherwise.
    void onHistPanelHideStatusChanged(int code);

  private slots:
    void onEventHotPlug(QString text);

  private:
    void listCameras();
    void makePanels();
    void record(const QString& kind, unsigned event, unsigned param);

    std::unique_ptr<ZxCamera> m_camera;
    bool m_panelsEnabled = false;
    QListWidget* m_cameraList;
    QVBoxLayout* m_layout;
    QList<ZxPanel*> m_panels;
    ZxCapturePanel* m_capturePanel = nullptr;
    ZxHistPanel* m_histPanel = nullptr;
    QStringList m_cameraNames;
    QList<Notice> m_notices;
};
