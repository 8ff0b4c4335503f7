#pragma once
// The common face of the capture panels (the normal, trigger and OEM
// variants): the snapshot and record buttons, the preview and snapshot
// resolution choosers, every signal a capture panel sends to the control
// panel and the camera, and the operations the control panel drives any
// variant through. An operation a variant has no control for does nothing
// and a getter answers 0 or false, so the control panel never asks which
// variant it holds.
//
// A variant builds the buttons and combos in its initGroupBox with
// makeButtonRow and makeResolutionRows, which connect them to the signals.
#include <QString>
#include <QtGlobal>

#include "common/io_param.h"
#include "panels/panel.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
struct CameraParam;

class ZxCapturePanel : public ZxPanel {
    Q_OBJECT
  public:
    // The control parts enableUI names; the variants add their own kinds.
    enum UiKind { UiCapture = 0, UiRecord = 1, UiSnapRes = 2, UiPreviewRes = 3 };

    virtual void enableUI(int kind, bool on);
    virtual void clearComBox();
    virtual void setAutoExp(bool) {}
    virtual bool isAutoExp() const { return false; }
    virtual bool isTriggerMode() const { return false; }
    virtual void setExpTgtValue(int /*value*/, int /*min*/, int /*max*/) {}
    virtual void setExpGainValue(int /*value*/, int /*min*/, int /*max*/) {}
    virtual void setExpTimeValue(int /*value*/, int /*min*/, int /*max*/) {}
    virtual void setExpTgtLabel(int) {}
    virtual void setExpTimeLabel(uint /*microseconds*/) {}
    virtual void setExpGainLabel(int) {}
    virtual void enableTriggerPanel(bool, const CameraParam&) {}
    virtual void setVideoModeOn(bool) {}
    virtual void triggerDone() {}
    virtual void setTriggerTimeValue(qint64 /*microseconds*/, long /*maxMicroseconds*/) {}
    virtual void initTriggerSource(uint /*flags*/, uint /*ioSupported*/) {}
    virtual void setTriggerSourceValue(int /*index*/, bool /*enabled*/) {}
    virtual void setTriggerNumberValue(int /*count*/, bool /*enabled*/) {}
    virtual int getExpTimeSliderPos() const { return 0; }
    virtual int getExpGainSliderPos() const { return 0; }
    virtual qint64 getTriggerTimeValue() const { return 0; }
    virtual void setFocusValue(int /*value*/, int /*min*/, int /*max*/) {}
    virtual void setLightSourceValue(int /*value*/, int /*min*/, int /*max*/) {}
    virtual void setAutoCapStatus(const bool&) {}
    // Timed capture of the OEM variant: interval, count and total time in
    // seconds, light compensation in seconds.
    virtual int getCapTime() const { return 0; }
    virtual int getCapNum() const { return 0; }
    virtual int getCapTotalTime() const { return 0; }
    virtual int getLightCompTime() const { return 0; }

    // An item with -1 as its data.
    void appendPreviewRes(const QString& text);
    void appendSnapRes(const QString& text);
    // A change of index is passed on as the combo's signal.
    void setPreviewBoxIndex(int index);
    void setSnapBoxIndex(int index);
    void setRecordState(bool recording);

    // Whether an exact exposure time may be typed; the control panel sets it
    // from the open camera, the trigger variant reads it.
    void setExpTimeEntry(bool allowed) { m_expTimeEntry = allowed; }
    bool expTimeEntry() const { return m_expTimeEntry; }

    QPushButton* captureButton() const { return m_btnCapture; }
    QPushButton* recordButton() const { return m_btnRecord; }
    QComboBox* previewResBox() const { return m_prevRes; }
    QComboBox* snapResBox() const { return m_snapRes; }

  signals:
    void expPanelHideStatusChanged(int panel);
    void curPrevResIndexChanged(int index);
    void curSnapResIndexChanged(int index);
    void clickedBtnCapture(bool checked);
    void clickedBtnRecord(bool checked);
    void sliderPressed();
    void sliderReleased();
    void expTimeSliderReleased();
    void aexpStateChanged(int state);
    void expTgtValueChanged(int value);
    void expTimeValueChanged(int position);
    void expGainValueChanged(int value);
    void captureModeChanged(bool videoMode);
    void trigger(eTriggerType action);
    void triggerTimeChange(qulonglong microseconds);
    void triggerSourceChange(int index);
    void triggerNumberChange(int count);
    void btnOptionClicked();
    void valueExpTimeEdit();
    void focusValueChanged(int value);
    void lightValueChanged(int value);
    void startCapture(bool start);
    void showWatermark(QString text);

  protected:
    // Only the variants are made; `parent` becomes the owner of the header
    // and the buttons until the layout takes them.
    explicit ZxCapturePanel(QWidget* parent = nullptr);

    // The capture and record buttons, disabled, with F8 and F9.
    QHBoxLayout* makeButtonRow();
    // Rows `firstRow` and the next: a caption and a combo spanning
    // `comboColumns` columns, preview then snapshot.
    void makeResolutionRows(QGridLayout& grid, int firstRow, int comboColumns);

    QComboBox* m_prevRes = nullptr;
    QComboBox* m_snapRes = nullptr;
    QPushButton* m_btnCapture = nullptr;
    QPushButton* m_btnRecord = nullptr;

  private:
    bool m_expTimeEntry = false;
};
