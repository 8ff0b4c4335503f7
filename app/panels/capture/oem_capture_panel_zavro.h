#pragma once
// The capture panel of the "Zavro" build. Beside the snapshot and record
// buttons and the resolution choosers it drives the focus motor (coarse and
// fine steps, a slider), the light source, a timed capture with its own
// interval, run mode and light compensation, and an information line (date,
// time, sensor temperature) refreshed every second, whose chosen parts
// become the live view's watermark. Its choices survive in the settings
// store under the OemCapture* keys, written when the panel goes.
#include <QDateTime>
#include <functional>
#include <memory>

#include "panels/capture/oem_capture_panel.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;

class ZxOemCapturePanel_ZAVRO : public ZxOemCapturePanel {
    Q_OBJECT
  public:
    // enableUI's kind for every control of this panel at once.
    static constexpr int UiOemControls = 15;
    static constexpr int kCoarseStep = 10;
    static constexpr int kFineStep = 2;
    // Seconds, and the count, with nothing stored.
    static constexpr int kDefaultInterval = 300;
    static constexpr int kDefaultCount = 10;
    static constexpr int kDefaultTotalTime = 86400;
    static constexpr int kDefaultLightComp = 3;
    enum CapMode { ModeContinuous = 0, ModeCount = 1, ModeTotalTime = 2 };
    using Clock = std::function<QDateTime()>;
    using Temperature = std::function<QString()>;

    explicit ZxOemCapturePanel_ZAVRO(QWidget* owner = nullptr);
    ~ZxOemCapturePanel_ZAVRO() override;

    void enableUI(int kind, bool on) override;
    // The slider shows the focus mirrored: position = maximum - value.
    void setFocusValue(int value, int min, int max) override;
    // Brings the camera back to the remembered light level, if any.
    void setLightSourceValue(int value, int min, int max) override;
    void setAutoCapStatus(const bool& running) override;
    // Seconds between captures.
    int getCapTime() const override;
    // The count in count mode, else 0.
    int getCapNum() const override;
    // Seconds of the whole run in total-time mode, else 0.
    int getCapTotalTime() const override;
    // Seconds the light goes on before each capture, 0 when off.
    int getLightCompTime() const override;

    void setCapMode(int mode);
    int capMode() const { return m_capMode; }
    void startInfoTimer(bool on);
    bool infoTimerRunning() const;
    void showInfo();
    // Where the date and time come from (the local clock by default).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Where the sensor temperature text comes from; without one the line
    // shows no temperature.
    void setTemperatureSource(Temperature source) { m_temperature = std::move(source); }

    struct Controls {
        QPushButton* coarseUp;
        QPushButton* coarseDown;
        QPushButton* fineUp;
        QPushButton* fineDown;
        QSlider* focus;
        QLabel* focusMax;
        QLabel* focusMin;
        QSlider* light;
        QLabel* lightValue;
        QSpinBox* intervalMinutes;
        QSpinBox* intervalSeconds;
        QRadioButton* continuous;
        QRadioButton* countChoice;
        QSpinBox* count;
        QRadioButton* totalChoice;
        QSpinBox* totalHours;
        QSpinBox* totalMinutes;
        QCheckBox* compSwitch;
        QSpinBox* compTime;
        QPushButton* startStop;
        QLabel* date;
        QLabel* time;
        QLabel* temperature;
        QCheckBox* dateSwitch;
        QCheckBox* timeSwitch;
        QCheckBox* tempSwitch;
    };
    const Controls& controls() const { return m_ui; }

  protected:
    void initGroupBox() override;

  private slots:
    void onCoarseAddCkbClicked();
    void onCoarseReduceCkbClicked();
    void onFineAddCkbClicked();
    void onFineReduceCkbClicked();
    void onFocusSliderReleased();
    void onLightSliderMoved(int value);
    void onCapModeRadioClicked();
    void onCapCompCkbClicked();
    void onCapBtnClicked();
    void onInfoCkbClicked();
    void onInfoTimeout();

  private:
    QGroupBox* initFocusGrpBox();
    QGroupBox* initLightGrpBox();
    QGroupBox* initCapGrpBox();
    QGroupBox* initInfoGrpBox();
    void loadCapParams();
    void saveCapParams() const;
    // Moves the focus slider by `step` positions and reports the focus.
    void stepFocus(int step);
    int focusOfSlider() const;
    // The first refusal of the timed-capture settings, or nullptr.
    const char* refusalToStart() const;
    bool showsRunning() const;
    // The light level the settings keep.
    int lightLevelToKeep() const;

    Controls m_ui{};
    std::unique_ptr<QTimer> m_infoTimer;
    Clock m_clock;
    Temperature m_temperature;
    int m_capMode = ModeContinuous;
    int m_rememberedLight = -1;
    // Whether a camera has given the light slider its range.
    bool m_lightRangeKnown = false;
};
