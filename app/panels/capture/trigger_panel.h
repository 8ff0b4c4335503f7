#pragma once
// The capture panel of cameras that can be triggered: besides the snapshot
// and record buttons and the resolution choosers, the gain slider, video
// mode (automatic or manual exposure) and trigger mode (source, exposure
// time of a triggered frame from hours down to microseconds, frames per
// trigger, single, loop and sequence runs, the option dialog's button). It
// only presents and reports; the control panel feeds it and the camera
// runs the triggers.
#include <array>

#include "panels/capture/capture_panel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

class ZxTriggerPanel : public ZxCapturePanel {
    Q_OBJECT
  public:
    // The control parts enableUI names beyond the shared four.
    enum TriggerUiKind {
        UiModes = 4,
        UiExpTarget = 6,
        UiExpTime = 7,
        UiGain = 8,
        UiSingle = 11,
        UiLoop = 12,
        UiSequence = 13
    };
    // The five time boxes, largest unit first.
    enum TimeUnit { Hours, Minutes, Seconds, Milliseconds, Microseconds, TimeUnitCount };

    static constexpr uint kSoftwareTriggerBit = 0x80000;
    static constexpr uint kExternalTriggerBit = 0x100000;

    explicit ZxTriggerPanel(QWidget* parent = nullptr);

    void enableUI(int kind, bool on) override;
    void setAutoExp(bool on) override;
    bool isAutoExp() const override;
    bool isTriggerMode() const override;
    void setExpTgtValue(int value, int min, int max) override;
    void setExpGainValue(int value, int min, int max) override;
    void setExpTimeValue(int value, int min, int max) override;
    void setExpTgtLabel(int value) override;
    void setExpTimeLabel(uint microseconds) override;
    void setExpGainLabel(int gain) override;
    void enableTriggerPanel(bool on, const CameraParam& params) override;
    void setVideoModeOn(bool video) override;
    void triggerDone() override;
    void setTriggerTimeValue(qint64 microseconds, long maxMicroseconds) override;
    void initTriggerSource(uint flags, uint ioSupported) override;
    void setTriggerSourceValue(int index, bool enabled) override;
    void setTriggerNumberValue(int count, bool enabled) override;
    int getExpTimeSliderPos() const override;
    int getExpGainSliderPos() const override;
    qint64 getTriggerTimeValue() const override;

    // Whether the camera's source number is its software trigger.
    bool isSoftware(int index) const;
    // The camera's number of the source chosen, -1 for none.
    int currentSource() const;
    bool isRunning() const { return m_running; }

    QRadioButton* videoModeButton() const { return m_videoMode; }
    QRadioButton* triggerModeButton() const { return m_triggerMode; }
    QGroupBox* videoGroup() const { return m_videoGroup; }
    QGroupBox* triggerGroup() const { return m_triggerGroup; }
    QCheckBox* autoExpBox() const { return m_autoExp; }
    QSlider* targetSlider() const { return m_targetSlider; }
    QLabel* targetLabel() const { return m_targetValue; }
    QSlider* timeSlider() const { return m_timeSlider; }
    QPushButton* timeButton() const { return m_timeButton; }
    QSlider* gainSlider() const { return m_gainSlider; }
    QLabel* gainLabel() const { return m_gainValue; }
    QComboBox* sourceBox() const { return m_source; }
    QSpinBox* timeBox(TimeUnit unit) const { return m_timeBoxes[unit]; }
    QSpinBox* countBox() const { return m_count; }
    QPushButton* singleButton() const { return m_single; }
    QPushButton* loopButton() const { return m_loop; }
    QPushButton* sequenceButton() const { return m_sequence; }
    QPushButton* optionButton() const { return m_option; }

  protected:
    void initNavBar() override;
    void initGroupBox() override;
    void hideStatusChanged() override;

  private slots:
    void onExpGainValueChanged(int value);
    void onExpTgtValueChanged(int value);
    void onExpTimeValueChanged(int value);
    void onVideoModeClicked();
    void onTriggerModeClicked();
    void onTriggerTimeChanged(int);
    void onBtnSingleClicked();
    void onBtnLoopClicked();
    void onBtnSeqClicked();
    void onTriggerSourceChanged(int item);

  private:
    QGridLayout* makeSharedGrid();
    QGroupBox* makeVideoGroup();
    QGroupBox* makeTriggerGroup();
    QGridLayout* makeTimeGrid();
    QSlider* makeSlider();
    // Disables the leading units the longest time does not reach.
    void enableTriggerTimeSpinbox(qint64 maxMicroseconds);
    void enableTimeBoxes(bool on);
    // A press on a run button: starts its run, or stops it when running.
    void toggleRun(QPushButton& button, const char* idleText, eTriggerType action);
    void connectSource();
    int sourceAt(int item) const;

    bool m_running = false;
    bool m_ioLines = false;
    qint64 m_maxTriggerTime = 0;

    QRadioButton* m_videoMode = nullptr;
    QRadioButton* m_triggerMode = nullptr;
    QGroupBox* m_videoGroup = nullptr;
    QGroupBox* m_triggerGroup = nullptr;
    QCheckBox* m_autoExp = nullptr;
    QSlider* m_targetSlider = nullptr;
    QLabel* m_targetValue = nullptr;
    QSlider* m_timeSlider = nullptr;
    QPushButton* m_timeButton = nullptr;
    QSlider* m_gainSlider = nullptr;
    QLabel* m_gainValue = nullptr;
    QComboBox* m_source = nullptr;
    std::array<QSpinBox*, TimeUnitCount> m_timeBoxes{};
    QSpinBox* m_count = nullptr;
    QPushButton* m_single = nullptr;
    QPushButton* m_loop = nullptr;
    QPushButton* m_sequence = nullptr;
    QPushButton* m_option = nullptr;
};
