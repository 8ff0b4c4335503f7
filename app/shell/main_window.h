#pragma once
// The program's only top-level window: the camera control panel in the left
// dock, the view tabs in the centre, the measurement table in the bottom
// dock, three tool bars and six status items. It keeps the application
// settings while the program runs and receives the notifications of both
// camera libraries.
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "camera/base/camera_events.h"
#include "common/window_host.h"
#include "measure/shapes/measure_env.h"
#include "measure/shapes/measure_types.h"
#include "panels/capture/save_param.h"
#include "views/aux_rect_types.h"

class QAction;
class QComboBox;
class QDockWidget;
class QTabWidget;
class QToolButton;
class ZxAdvBar;
class ZxAutoCaptureDlg;
class ZxCalibrationDlg;
class ZxCtrlPanel;
class ZxDockBar;
class ZxEdfView;
class ZxImageView;
class ZxMeasureBar;
class ZxMeasureInfo;
class ZxSetDlg;
class ZxStatusBarItem;
class ZxStitchView;
class ZxTabWidget;
class ZxTriggerOptionDlg;
class ZxVideoView;
class ZxView;
struct OrvixnamEventExtra;

// The about box's rich text, with the link line only for a domain of more
// than one character.
QString buildAboutText(const QString& domain);

class MainWindow : public QMainWindow, public MeasureEnv, public WindowHost {
    Q_OBJECT
  public:
    // Tabs a loop trigger may keep open unless a setting says otherwise:
    // enough to look back over, few enough that an hour of it fits memory.
    static constexpr int kDefaultTriggerTabLimit = 20;
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void loadSettings();
    void saveSettings();
    // True when the key is one of the window's own keys.
    bool handleKeyEvent(int key);
    QSize sizeHint() const override { return QSize(1000, 800); }

    // Handed to the libraries; both only emit signals queued to the GUI thread.
    static void OrvixcamHotPlugCallback(void* context);
    static void OrvixnamEventCallback(uint event, uint param, void* context,
                                      OrvixnamEventExtra* extra);

    QWidget* asWidget() override { return this; }

    // The window's settings and state; the overrides among them are what
    // the other rooms read through g_mw.
    const QString& language() const { return m_lang; }
    const SSParam& saveParam() const { return m_saveParam; }
    const IOParam& ioParam() const override { return m_ioParam; }
    const QList<bool>& measureStates() const { return m_measureStates; }
    const QList<tagShapeProperty>& shapeProps() const { return m_shapeProps; }
    // The default pen of any shape type: the stored one for Rect to
    // CalibrationLine, else the type's default colour (the cross-hair colour
    // for the cross-hairs), width 0, solid.
    tagShapeProperty shapeProperty(int type) const override;
    const QList<Calibration>& calibrations() const { return m_calibrations; }
    const QString& workDir() const override { return m_workDir; }
    const QString& imgFmt() const override { return m_imgFmt; }
    int panelWidth() const { return m_panelWidth; }
    eTriggerShowMode triggerShowMode() const { return m_triggerShowMode; }
    int triggerTabLimit() const { return m_triggerTabLimit; }
    int calibrationIndex() const { return m_calibrationIndex; }
    bool withLayer() const override { return m_withLayer; }
    ZxView* curView() const override { return m_curView; }
    ZxCtrlPanel* ctrlPanel() const { return m_ctrlPanel; }

    Calibration getCurCalibration() const;
    double curCalibrationResolution() const override;
    double getResolution() const override;
    eUnit getUnit() const override;
    // The rest of what the measurement code asks of the window.
    std::optional<double> viewScale() const override;
    QString measureText(const char* id) const override;
    unsigned showMeasureMessage(const QString& text, unsigned buttons,
                                unsigned defaultButton) override;
    QWidget* dialogParent() const override;
    std::optional<double> visibleImageWidth() const override;
    std::optional<QPointF> visibleImageCentre() const override;
    void setCapOem(const bool& oem) override;
    void enableAutoCap(bool on) override;
    void resetAdvStatus(bool enable) override;
    // Every parameter panel switches its header.
    void switchNavBar();

    // What timed capture asks: from the OEM capture panel while it drives
    // timed capture, else from the time-lapse dialog (0 for a number or
    // interval box that is disabled, -1 for what the dialog does not set).
    QString getCaptureName() override;
    int getCaptureNum() const override;
    double getCaptureTime() const override;
    int getCaptureTotalTime() const override;
    int getCaptureCompTime() const override;
    void updateStatusBar() override;
    void showStatusMessage(const QString& text) override;
    void initZoomComboBox();
    void resetMeasureStatus();

    // Views and their tabs. The create operations only construct; the
    // caller adds the view with addViewTab, which gives it its size and the
    // resolution (pixels per metre, 0 uncalibrated) of its measurements.
    ZxVideoView* createVideoView() override;
    ZxImageView* createImageView(bool unsavedCapture) override;
    // The depth-of-field view with its live inset in `corner`.
    ZxEdfView* createEdfView(ePOS corner) override;
    ZxStitchView* createStitchView() override;
    void addViewTab(ZxView* view, QString name, int width, int height, double resolution,
                    bool makeCurrent) override;
    // True when a tab is titled `name`; that tab becomes current.
    bool isViewExist(const QString& name);
    // The fallback reader of TIFF files whose strips hold a JPEG stream.
    QImage loadTifImage(const QString& path);
    // The live view, and the processing view that still processes.
    ZxView* videoView() const override;
    ZxView* processingView() const override;
    void endProcessing() override;
    // The next capture (false) or recording (true) name; empty, after the
    // warning, when its folder cannot be made.
    QString getSaveFileName(bool video) override;
    void setWorkDir(const QString& folder) override { m_workDir = folder; }
    void setImgFmt(const QString& filter) override { m_imgFmt = filter; }

    // Calibrations and the measurement table.
    void addCalibration(Calibration calibration);
    void addMMInfoItem(int index);
    void updateMMInfoItem(bool all);
    void removeMMInfoItem(int index);
    void selectMMInfoItem();
    void selectMMInfoItem(const int& row);

  signals:
    void orvixnamEvent(uint event, uint param);

  public slots:
    void onOpenAbout();
    void onOpenImage();
    void onShowImage(QFileInfo file);
    void onSaveImage();
    void onAutoCap();
    void onCurZoomScaleIndexChanged(int index);
    void onCurTabChanged(int index);
    void onCurMeasureTabChanged(int index);
    void onCanUndoChanged(bool canUndo);
    void onSetting();
    void onOpenTriggerOptionDlg();
    void onMultiTrigger(QImage image) override;
    void onTriggerCounterReset();
    void onHideSideDocks();
    void onShowSideDocks(const bool& hidden);
    void onUpdateList(QString text);
    void handleError(eErrors code);
    void handleWarning(eWarnings code);
    void reLayoutActions() override;
    void onShapeClicked(eActType act);
    void onScaleBarClicked();
    void onMagnifyIndexChanged(int index);
    void onUnitIndexChanged(int index);
    void onCalibrationClicked();
    void onCalibrationComplete(const Calibration& calibration);
    void onCalibrationApply(const double& resolution);
    void onDeleteAllClicked();
    void onRecvCustomMsg(eMMsg msg, int value);
    void onRecvProMsg(int* data, int count, bool on);
    void onRecvTableMsg(eMMsg msg, int value);
    void onHistImageChanged(QImage& image);
    void onInfoBtnClicked();
    void onResLabelDoubleClicked();
    void onExportClicked();
    void onNotifyProfile();
    void setWithLayer(const bool& on);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

  private:
    void insertViewTab(ZxView* view, const QString& title, int width, int height, double resolution,
                       bool makeCurrent);
    QString viewTabTitle(const QString& name);
    void recomputeShapes();
    void createStatusBar();
    void createControlPanel();
    void createDisplayPanel();
    void createToolBar();
    void announceToLibraries();
    // Saves one trigger image under the trigger dialog's next name.
    void saveTriggerImage(const QImage& image);
    // Before a triggered image opens its tab: at the limit, the oldest
    // triggered image tab that holds no measurement closes.
    void boundTriggerTabs();
    void setTimeLapseLook(bool running);

    friend struct MainWindowTestAccess;

    ZxTabWidget* m_tabWidget = nullptr;
    QTabWidget* m_measureTabs = nullptr;
    ZxCtrlPanel* m_ctrlPanel = nullptr;
    ZxTriggerOptionDlg* m_triggerOptionDlg = nullptr;
    ZxAutoCaptureDlg* m_autoCaptureDlg = nullptr;
    ZxCalibrationDlg* m_calibrationDlg = nullptr;
    QPointer<ZxView> m_calibrationView;  // the view the open calibration is on
    QComboBox* m_zoomBox = nullptr;
    QAction* m_actOpen = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actQuickSave = nullptr;
    QAction* m_actTimeLapse = nullptr;
    QAction* m_actOption = nullptr;
    QAction* m_actAbout = nullptr;
    ZxStatusBarItem* m_recordItem = nullptr;
    ZxStatusBarItem* m_fpsItem = nullptr;
    ZxStatusBarItem* m_tempItem = nullptr;
    ZxStatusBarItem* m_canvasSizeItem = nullptr;
    ZxStatusBarItem* m_resolutionItem = nullptr;
    ZxStatusBarItem* m_autoCapItem = nullptr;
    QString m_workDir;
    QString m_imgFmt;
    ZxSetDlg* m_setDlg = nullptr;
    int m_imageTabCount = 0;
    int m_edfTabCount = 0;
    int m_stitchTabCount = 0;
    bool m_mousePressed = false;
    int m_panelWidth = 0;
    int m_measureDockHeight = 0;
    QDockWidget* m_ctrlDock = nullptr;
    QDockWidget* m_measureDock = nullptr;
    ZxDockBar* m_dockBar = nullptr;
    ZxView* m_curView = nullptr;
    SSParam m_saveParam;
    IOParam m_ioParam;
    QString m_lang;
    QList<bool> m_measureStates;
    QList<tagShapeProperty> m_shapeProps;
    eTriggerShowMode m_triggerShowMode = TriggerShowLive;
    // The most triggered image tabs open at once (setting
    // "Trigger_TabLimit"), and those open, the oldest first.
    int m_triggerTabLimit = kDefaultTriggerTabLimit;
    QList<QPointer<ZxView>> m_triggerTabs;
    QList<Calibration> m_calibrations;
    int m_calibrationIndex = 1;
    QToolButton* m_infoBtn = nullptr;
    ZxMeasureInfo* m_measureInfo = nullptr;
    ZxMeasureBar* m_measureBar = nullptr;
    ZxAdvBar* m_advBar = nullptr;
    bool m_withLayer = true;
    bool m_capOem = false;
};

// The main window g_mw points to, for the shell's own code; null without one.
MainWindow* theMainWindow();
