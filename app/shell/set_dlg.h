#pragma once
// The settings dialog: five pages behind a column of page buttons. It only
// shows and edits values; the main window fills it before each opening and
// takes the values back when it is accepted.
#include <QDialog>

#include "panels/capture/save_param.h"

class QButtonGroup;
class QTabWidget;
class ZxCalibManagerPanel;
class ZxLangPanel;
class ZxOptionPanel;
class ZxSavePanel;
class ZxShapeSetPanel;

class ZxSetDlg : public QDialog {
    Q_OBJECT
  public:
    explicit ZxSetDlg(QWidget* parent = nullptr);

    void setParams(SSParam params);

    ZxSavePanel* savePanel() const { return m_savePanel; }
    ZxLangPanel* langPanel() const { return m_langPanel; }
    ZxOptionPanel* optionPanel() const { return m_optionPanel; }
    ZxShapeSetPanel* shapeSetPanel() const { return m_shapeSetPanel; }
    ZxCalibManagerPanel* calibPanel() const { return m_calibPanel; }
    QButtonGroup* pageButtons() const { return m_pageButtons; }
    QTabWidget* pages() const { return m_pages; }

  public slots:
    void onButtonClicked(int id);

  private:
    QButtonGroup* m_pageButtons;
    QTabWidget* m_pages;
    ZxSavePanel* m_savePanel;
    ZxLangPanel* m_langPanel;
    ZxOptionPanel* m_optionPanel;
    ZxShapeSetPanel* m_shapeSetPanel;
    ZxCalibManagerPanel* m_calibPanel;
};
