#pragma once
// The view tabs of the main window. This first form closes tabs with their
// save prompts and offers the close and close-others menu; the tab bar's
// double click comes with the view tabs.
#include <QTabWidget>

class ZxView;

class ZxTabWidget : public QTabWidget {
    Q_OBJECT
  public:
    explicit ZxTabWidget(QWidget* parent = nullptr);

    // Closes every view tab but the one at `keep` (-1 keeps none), asking
    // whether to save; false when the user cancelled.
    bool closeAll(int keep);
    // Adds or removes the unsaved marker of the current tab's title.
    void setToSave(const bool& unsaved);

  public slots:
    void closeWidgetAt(int index);
    void onCloseAct();
    void onCloseOtherAct();

  private slots:
    void onTabBarMenu(const QPoint& position);

  private:
    void closeView(int index, ZxView* view, bool save);
};
