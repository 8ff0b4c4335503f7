#pragma once
// Helpers of the desktop program's tests: waiting in the event loop,
// answering modal dialogs, the
// settings store as a file, the network library's journal, a view to act on
// and access to the main window's members.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "measure/measure_manager.h"
#include "shell/main_window.h"
#include "views/view.h"

class QWidget;
class ZxMessageBox;

namespace apptest {

// Answers the modal dialogs that the code under test opens, one at a time:
// every few milliseconds the active modal widget, if any, is handed to
// `answer`, which must close it.
class ModalResponder : public QObject {
  public:
    using Answer = std::function<void(QWidget* dialog)>;
    explicit ModalResponder(Answer answer);
    int answered() const { return m_answered; }
    // The texts of the message boxes answered, in order.
    const QStringList& texts() const { return m_texts; }
    // The button flags of the message boxes answered, in order.
    const QList<QList<unsigned>>& buttons() const { return m_buttons; }

  private:
    void poll();

    Answer m_answer;
    QTimer m_timer;
    int m_answered = 0;
    QStringList m_texts;
    QList<QList<unsigned>> m_buttons;
};

// Runs the event loop until `done` holds or `ms` passed (four times that
// under ThreadSanitizer); whether it held.
bool waitFor(const std::function<bool()>& done, int ms = 10000);
// Runs the event loop for `ms`.
void spin(int ms);

// Answers a message box by pressing the button of `flag`.
ModalResponder::Answer pressButton(unsigned flag);
// Answers any dialog with the Escape key.
ModalResponder::Answer pressEscape();
// Accepts or rejects any dialog.
ModalResponder::Answer acceptDialog();
ModalResponder::Answer rejectDialog();

QString messageText(ZxMessageBox* box);
QList<unsigned> messageButtons(ZxMessageBox* box);

// The settings store: cleared, and its file read as text without QSettings
// (keys as "Group/Key", values as written in the file).
void clearStore();
QString storePath();
QMap<QString, QString> readStoreFile();

// The call journal of the network-camera library beside the test program,
// one call a line.
QStringList namJournal();
void clearNamJournal();
bool postNamEvent(unsigned event, unsigned param);

// A view with a measurement manager, standing in for the view kinds.
class TestView : public ZxView {
  public:
    explicit TestView(eViewType type = ViewImage, bool unsaved = false);
    eViewType type() const override { return m_type; }
    ZxMeasureManager* getMManager() const override { return m_manager; }
    bool saveEnabled() const override { return m_unsaved; }
    void present(void* /*data*/, int /*w*/, int /*h*/) override {}
    void closeView(bool save) override;
    // Saving asks no dialog: it goes to m_savedName and always succeeds.
    QString getSavePath() override { return m_savedName; }
    bool saveWithFilePath(const QString& /*path*/, const bool& /*withLayer*/) override {
        return true;
    }

    ZxMeasureManager* m_manager;
    eViewType m_type;
    bool m_unsaved;
    QString m_savedName;            // where saveImage saves
    int m_closedSaving = -1;        // -1 not closed, else the save flag it was closed with
    static QList<int>* s_closeLog;  // optional: each closed view's save flag, in order
};

}  // namespace apptest

// The main window's members, for tests.
struct MainWindowTestAccess {
    static ZxTabWidget* tabs(MainWindow& w) { return w.m_tabWidget; }
    static ZxCtrlPanel* ctrlPanel(MainWindow& w) { return w.m_ctrlPanel; }
    static ZxMeasureInfo* measureInfo(MainWindow& w) { return w.m_measureInfo; }
    static ZxMeasureBar* measureBar(MainWindow& w) { return w.m_measureBar; }
    static ZxAdvBar* advBar(MainWindow& w) { return w.m_advBar; }
    static ZxSetDlg* setDlg(MainWindow& w) { return w.m_setDlg; }
    static ZxTriggerOptionDlg* triggerOptionDlg(MainWindow& w) { return w.m_triggerOptionDlg; }
    static ZxAutoCaptureDlg* autoCaptureDlg(MainWindow& w) { return w.m_autoCaptureDlg; }
    static bool capOem(MainWindow& w) { return w.m_capOem; }
    static QDockWidget* ctrlDock(MainWindow& w) { return w.m_ctrlDock; }
    static QDockWidget* measureDock(MainWindow& w) { return w.m_measureDock; }
    static ZxDockBar* dockBar(MainWindow& w) { return w.m_dockBar; }
    static QToolButton* infoBtn(MainWindow& w) { return w.m_infoBtn; }
    static QComboBox* zoomBox(MainWindow& w) { return w.m_zoomBox; }
    static QList<QAction*> mainActions(MainWindow& w) {
        return {w.m_actOpen,      w.m_actSave,   w.m_actQuickSave,
                w.m_actTimeLapse, w.m_actOption, w.m_actAbout};
    }
    static QList<ZxStatusBarItem*> statusItems(MainWindow& w) {
        return {w.m_recordItem,     w.m_fpsItem,        w.m_tempItem,
                w.m_canvasSizeItem, w.m_resolutionItem, w.m_autoCapItem};
    }
    static int& panelWidth(MainWindow& w) { return w.m_panelWidth; }
    static int& measureDockHeight(MainWindow& w) { return w.m_measureDockHeight; }
    static bool& mousePressed(MainWindow& w) { return w.m_mousePressed; }
    static QList<bool>& measureStates(MainWindow& w) { return w.m_measureStates; }
    static QList<Calibration>& calibrations(MainWindow& w) { return w.m_calibrations; }
    static QList<tagShapeProperty>& shapeProps(MainWindow& w) { return w.m_shapeProps; }
    static QString& language(MainWindow& w) { return w.m_lang; }
};
