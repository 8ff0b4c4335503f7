#pragma once
// The trigger-option dialog: what becomes of triggered images, where they
// are saved, and the camera's input/output settings. This first form holds
// the show mode and the save page and keeps the IO record it was given; the
// IO-control page comes with the trigger rooms.
#include <QDialog>

#include "panels/save_param.h"

class QButtonGroup;
class ZxSavePanel;

class ZxTriggerOptionDlg : public QDialog {
    Q_OBJECT
  public:
    explicit ZxTriggerOptionDlg(QWidget* parent = nullptr);

    void setTriggerShowMode(const eTriggerShowMode& mode);
    eTriggerShowMode triggerShowMode() const;
    void setParams(SSParam params);
    SSParam getParams() const;
    // The save page that names each image saved in show mode 2.
    ZxSavePanel* savePanel() const { return m_savePanel; }
    void setIOSupp(const bool& supported) { m_ioSupported = supported; }
    bool ioSupported() const { return m_ioSupported; }
    void setIOParam(const IOParam& params) { m_ioParam = params; }
    const IOParam& ioParam() const { return m_ioParam; }

  signals:
    void counterReset();

  private:
    QButtonGroup* m_modes;
    ZxSavePanel* m_savePanel;
    IOParam m_ioParam;
    bool m_ioSupported = false;
};
