#pragma once
// The measurement table at the bottom of the main window. This first form
// has its columns, their visibility and the key handling the main window
// hands on; rows of shapes come with the measurement rooms.
#include <QList>
#include <QTableWidget>

#include "measure/measure_types.h"

class QKeyEvent;

class ZxMeasureInfo : public QTableWidget {
    Q_OBJECT
  public:
    ZxMeasureInfo();

    // Shows or hides each column; a list of another length changes nothing.
    void setShapeItemStates(const QList<bool>& states);
    // -1 removes every row.
    void rmShapeItem(const int& row);

    // Key events handed on by the main window.
    void handleKeyPressEvent(QKeyEvent* event, bool fromWindow);
    void handleKeyReleaseEvent(QKeyEvent* event);
    bool controlHeld() const { return m_control; }
    bool shiftHeld() const { return m_shift; }

  signals:
    void postTableMsg(eMMsg msg, int value);

  private:
    bool m_control = false;
    bool m_shift = false;
};
