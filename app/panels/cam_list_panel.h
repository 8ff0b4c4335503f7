#pragma once
// The first panel of the control dock: one clickable line per camera found,
// between separators, in the order the control panel added them. A click on
// a line hands its entry to whoever listens to camClicked.
//
// The control panel rebuilds the list on every enumeration: clearCamList,
// then addCam for each camera, or the no-device line (kind 0) alone.
#include <QList>

#include "panels/cam_list.h"
#include "panels/panel.h"

class QVBoxLayout;

class ZxCamListPanel : public ZxPanel {
    Q_OBJECT
  public:
    explicit ZxCamListPanel(QWidget* parent = nullptr);

    // Appends a line unless one of the same kind and exact name is listed.
    void addCam(const QString& name, int type, int index);
    // Empties the list, leaving a single separator in the box.
    void clearCamList();
    QList<ZXCamList> getCamList() const { return m_camList; }

  signals:
    void camClicked(ZXCamList entry);

  public slots:
    void onCamClicked(int position);

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    void addSeparator();

    QList<ZXCamList> m_camList;
    QVBoxLayout* m_boxLayout = nullptr;
};
