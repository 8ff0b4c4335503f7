#pragma once
// The view tabs of the main window: closable tabs that ask before an unsaved
// view goes, a menu on the tab bar to close a tab or all others, and a left
// double click on a tab that closes it.
#include <QTabWidget>

class ZxView;

class ZxTabWidget : public QTabWidget {
    Q_OBJECT
  public:
    explicit ZxTabWidget(QWidget* parent = nullptr);

    // Closes every view tab but the one at `keep` (-1 keeps none), asking
    // whether to save; false when the user cancelled.
    bool closeAll(int keep);
    // Closes the view's tab without asking or saving; nothing for a view
    // without a tab here.
    void discardView(ZxView* view);
    // Adds or removes the unsaved marker of the current tab's title.
    void setToSave(const bool& unsaved);

  public slots:
    void closeWidgetAt(int index);
    void onCloseAct();
    void onCloseOtherAct();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void onTabBarMenu(const QPoint& position);

  private:
    void closeView(int index, ZxView* view, bool save);
};
