#pragma once
// The narrow bar that stands in for the folded control dock. This first form
// has its unfold action; the panel buttons and their popup come with the
// parameter panels.
#include <QToolBar>

class QAction;

class ZxDockBar : public QToolBar {
    Q_OBJECT
  public:
    explicit ZxDockBar(QWidget* parent = nullptr);

    void resetBar();

  public slots:
    void onHide();

  signals:
    void sideBarHidden(const bool& hidden);

  private:
    QAction* m_marker;
};
