#pragma once
// The trigger-option dialog: what becomes of triggered images (shown live,
// opened in a new tab, or saved under names of its save panel), and the
// camera's input/output line settings on a page of its own.
#include <QDialog>

#include "panels/capture/save_param.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class ZxSavePanel;

class ZxTriggerOptionDlg : public QDialog {
    Q_OBJECT
  public:
    explicit ZxTriggerOptionDlg(QWidget* parent = nullptr);

    void setTriggerShowMode(const eTriggerShowMode& mode);
    eTriggerShowMode triggerShowMode() const { return m_showMode; }
    void setParams(SSParam params);
    SSParam getParams() const;
    // The save page that names each image saved in show mode 2.
    ZxSavePanel* savePanel() const { return m_savePanel; }
    // Whether the I/O page is offered (the camera has programmable lines).
    void setIOSupp(const bool& supported);
    bool ioSupported() const { return m_ioSupported; }
    // Shows the record's values in the boxes; the lists keep their choices.
    void setIOParam(const IOParam& params);
    const IOParam& ioParam() const { return m_ioParam; }

    // The controls of the I/O page, by their place in the record.
    struct IoControls {
        QComboBox* line;
        QComboBox* gpioMode;
        QLabel* lineType;
        QComboBox* activation;
        QComboBox* inverter;
        QComboBox* outputMode;
        QComboBox* strobeDelayMode;
        QComboBox* counterSource;
        QComboBox* pwmSource;
        QSpinBox* debouncer;
        QSpinBox* triggerDelay;
        QSpinBox* strobeDelay;
        QSpinBox* strobeDuration;
        QSpinBox* userValue;
        QSpinBox* counterValue;
    };
    const IoControls& ioControls() const { return m_io; }
    QTabWidget* tabs() const { return m_tabs; }

  signals:
    void counterReset();

  private slots:
    void onTriggerModeClicked(int index);
    void onLsComboIndexChanged(int index);
    void onGmComboIndexChanged(int index);
    void onOmComboIndexChanged(int index);
    void onAccept();

  private:
    QWidget* makeSequencePage();
    QWidget* makeIoPage();
    void setLineSelect(int line);
    void setGpioMode(int mode);
    void setOutputMode(int mode);
    bool gpio0Selected() const;

    bool m_ioSupported = true;
    eTriggerShowMode m_showMode = TriggerShowLive;
    QButtonGroup* m_modes = nullptr;
    ZxSavePanel* m_savePanel = nullptr;
    IOParam m_ioParam;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_ioPage = nullptr;
    IoControls m_io{};
};
