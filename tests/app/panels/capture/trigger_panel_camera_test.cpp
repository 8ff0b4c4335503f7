// The trigger panel driving a USB camera on the simulated bus, joined by
// signature text as the control panel joins them and set up from the
// camera's own parameters: the mode switch, the trigger time and a single
// run reach the camera, and the run's end comes back to the panel.
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "camera/base/camera_events.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/capture/trigger_panel.h"
#include "tests/app/camera/usb/zx_ucamera_fixture.h"

namespace ucamtest {
namespace {

class TriggerPanelCameraTest : public UcamTest {
  protected:
    // The trigger part of the control panel's set-up for the open camera.
    void setUpPanel(const CameraParam& p) {
        m_panel = std::make_unique<ZxTriggerPanel>();
        m_panel->initTriggerSource(uint(p.ioCaps.value), p.ioCaps.enabled);
        m_panel->setTriggerSourceValue(int(p.triggerSource.value), p.triggerSource.enabled);
        m_panel->setTriggerTimeValue(p.triggerTime.value, long(p.triggerTime.maximum));
        m_panel->setTriggerNumberValue(int(p.triggerNumber.value), p.triggerNumber.enabled);
        m_panel->enableTriggerPanel(true, p);
    }

    void join(ZxCamera& cam) {
        const char* const rows[][2] = {
            {SIGNAL(captureModeChanged(bool)), SLOT(onCaptureModeChanged(bool))},
            {SIGNAL(triggerTimeChange(qulonglong)), SLOT(onTriggerTimeChanged(qulonglong))},
            {SIGNAL(triggerSourceChange(int)), SLOT(onTriggerSourceChanged(int))},
            {SIGNAL(triggerNumberChange(int)), SLOT(onTriggerNumberChanged(int))},
            {SIGNAL(trigger(eTriggerType)), SLOT(onEventTrigger(eTriggerType))},
        };
        for (const auto& row : rows)
            ASSERT_TRUE(QObject::connect(m_panel.get(), row[0], &cam, row[1]));
        QObject::connect(&cam, &ZxCamera::sendEvent, m_panel.get(), [this](eEvent e, int) {
            if (e == EventTriggerFinished) m_panel->triggerDone();
        });
    }

    std::unique_ptr<ZxTriggerPanel> m_panel;
};

// Model22 has no I/O lines; Model23 has lines but only the software trigger,
// so its one listed source is the camera's source 5.
TEST_F(TriggerPanelCameraTest, ASingleRunFromThePanelTriggersTheCameraAndEndsOnTheButton) {
    for (modelids::Model model : {modelids::kModel22, modelids::kModel23}) {
        SCOPED_TRACE(int(model));
        ZxUCamera& cam = open(model);
        ASSERT_TRUE(cam.curParams.triggerTime.enabled);
        setUpPanel(cam.curParams);
        join(cam);
        m_panel->show();

        m_panel->triggerModeButton()->click();
        EXPECT_EQ(cam.triggerModeValue(), 1);
        m_panel->setTriggerTimeValue(10000, long(cam.curParams.triggerTime.maximum));
        EXPECT_EQ(cam.curParams.triggerTime.value, 10000);

        EXPECT_EQ(m_panel->currentSource(), cam.curParams.triggerSource.value);
        ASSERT_TRUE(m_panel->singleButton()->isEnabled());
        const qint64 mark = LibraryTrace::instance().mark();
        events.clear();
        QTest::mouseClick(m_panel->singleButton(), Qt::LeftButton);
        EXPECT_TRUE(m_panel->isRunning());
        ASSERT_TRUE(waitFor([&] { return !eventsOf(EventTriggerFinished).empty(); }));
        EXPECT_FALSE(m_panel->isRunning());
        EXPECT_EQ(m_panel->singleButton()->text(), g_ml->value("IDD_CAMERATRIGGER.si"));
        EXPECT_GE(LibraryTrace::instance().linesSince(mark, "Vandrelcam_Trigger").size(), 1);

        m_panel->videoModeButton()->click();
        EXPECT_EQ(cam.triggerModeValue(), 0);
        QObject::disconnect(m_panel.get(), nullptr, &cam, nullptr);
        camera.reset();
        usbsim::Reset();
    }
}

}  // namespace
}  // namespace ucamtest
