#pragma once
// The measurement tool bar: the unit and calibration boxes, the sixteen
// tools (six of them drop-downs of sub-tools), the scale bar, calibration,
// the layer/burn switch and the CSV export. Every user action leaves it as
// a signal; it keeps only the layer/burn switch.
#include <QList>
#include <QToolBar>

#include "measure/shapes/measure_types.h"

class QAction;
class QActionGroup;
class QComboBox;
class ZxAction;

class ZxMeasureBar : public QToolBar {
    Q_OBJECT
  public:
    explicit ZxMeasureBar(QWidget* parent = nullptr);
    ~ZxMeasureBar() override;

    // Entry 0 of the magnification box, "NA", means no calibration.
    void addCalibrations(const QList<Calibration>& list);
    // Sets the switch, its icon and tooltip; emits nothing.
    void setWithLayer(const bool& withLayer);
    // Both clamp the index into the box.
    void setMagnifyIndex(const int& index);
    void setUnitIndex(const int& index);
    int magnifyIndex() const;
    int unitIndex() const;

    void enableBtn(bool enable);  // tools, scale bar, calibration and both boxes
    void setEnable(bool enable);  // export, delete-all and the layer/burn switch
    void setSelectMode();         // checks the select tool, emitting nothing
    bool toolsEnabled() const;
    bool listActionsEnabled() const;
    bool selectToolChecked() const;
    bool withLayer() const { return m_withLayer; }

    QList<ZxAction*> tools() const;
    QComboBox* unitBox() const { return m_unitBox; }
    QComboBox* magnifyBox() const { return m_magnifyBox; }
    QAction* scaleBarAction() const { return m_scaleBarAction; }
    QAction* calibrationAction() const { return m_calibrationAction; }
    QAction* layerAction() const { return m_layerAction; }
    QAction* deleteAllAction() const { return m_deleteAllAction; }
    QAction* exportAction() const { return m_exportAction; }

  signals:
    void curUnitChanged(int index);
    void curMagnifyChanged(int index);
    void clicked(eActType type);
    void scaleBarClicked();
    void calibrationClicked();
    void deleteAllClicked();
    void exportClicked();
    void saveWithLayer(bool withLayer);

  private slots:
    void onActionClicked(QAction* action);
    void onLayerClicked();

  private:
    void addTools();
    QAction* plainAction(const char* icon, const QString& text);
    void showLayerState();
    void resetMagnifyItem();

    QActionGroup* m_tools;
    QAction* m_scaleBarAction;
    QAction* m_calibrationAction;
    QAction* m_layerAction;
    QAction* m_deleteAllAction;
    QAction* m_exportAction;
    QComboBox* m_unitBox;
    QComboBox* m_magnifyBox;
    bool m_withLayer = true;
};
