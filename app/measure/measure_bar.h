#pragma once
// The measurement tool bar. This first form carries the select tool, a few
// drawing tools, the scale bar, delete-all, layer and export actions and the
// magnification and unit boxes, with the signals the main window connects;
// the full tool set comes with the measurement rooms.
#include <QList>
#include <QToolBar>

#include "measure/measure_types.h"

class QAction;
class QActionGroup;
class QComboBox;

class ZxMeasureBar : public QToolBar {
    Q_OBJECT
  public:
    explicit ZxMeasureBar(QWidget* parent = nullptr);

    // Entry 0 of the magnification box means no calibration.
    void addCalibrations(const QList<Calibration>& calibrations);
    void setWithLayer(const bool& on);
    void setMagnifyIndex(const int& index);
    void setUnitIndex(const int& index);
    int magnifyIndex() const;
    int unitIndex() const;

    void enableBtn(bool on);  // every tool action and both boxes
    void setEnable(bool on);  // the layer, delete-all and export actions
    void setSelectMode();     // checks the select tool, emitting nothing
    bool toolsEnabled() const;
    bool listActionsEnabled() const;  // layer, delete-all and export
    bool selectToolChecked() const;

  signals:
    void clicked(eActType act);
    void scaleBarClicked();
    void deleteAllClicked();
    void saveWithLayer(bool on);
    void calibrationClicked();
    void curUnitChanged(int index);
    void curMagnifyChanged(int index);
    void exportClicked();

  private:
    QAction* addTool(const QString& icon, const char* textId, eActType act);

    QActionGroup* m_tools;
    QAction* m_selectAct = nullptr;
    QAction* m_scaleBarAct = nullptr;
    QAction* m_calibrateAct = nullptr;
    QAction* m_deleteAllAct = nullptr;
    QAction* m_layerAct = nullptr;
    QAction* m_exportAct = nullptr;
    QComboBox* m_magnifyBox;
    QComboBox* m_unitBox;
};
