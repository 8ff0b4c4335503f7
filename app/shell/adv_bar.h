#pragma once
// The shell (app/shell): start-up, the main window (the only code that sees
// it), its bars, tabs, settings dialog and message texts.
//
// The advanced tool bar: starts and stops live stitching and extended depth
// of field; while one runs, the other's action is disabled.
#include <QToolBar>

#include "processing/adv_mode.h"

class QAction;

class ZxAdvBar : public QToolBar {
    Q_OBJECT
  public:
    explicit ZxAdvBar(QWidget* parent = nullptr);

    void enableAdv(bool on);
    // Stops the mode its own actions started, through `process`.
    void reset();

    QAction* stitchAction() const { return m_stitchAct; }
    QAction* edfAction() const { return m_edfAct; }
    // The modes its own actions started.
    bool stitching() const { return m_stitchOn; }
    bool depthOfField() const { return m_edfOn; }

  signals:
    void process(eAdvMode mode);

  public slots:
    void onEVFActionClicked();
    void onEDFActionClicked();

  private:
    QAction* m_stitchAct;
    QAction* m_edfAct;
    bool m_stitchOn = false;
    bool m_edfOn = false;
};
