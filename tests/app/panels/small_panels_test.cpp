// The small panels: colour mode with and without the negative button, flips
// passed on from clicks only, the frame-speed slider, mains frequency with
// its exposure-time step, the coded choices of sub-sampling, bit depth and
// conversion gain (codes read back, silent setters, the group box disabled
// for an unknown code, the gain buttons' own code table), the bit-depth
// labels and translations whose placeholders do not fit, and the misc
// sliders' value labels.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <functional>
#include <memory>
#include <vector>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/bitdepth_panel.h"
#include "panels/chroma_panel.h"
#include "panels/flip_panel.h"
#include "panels/frame_panel.h"
#include "panels/gain_panel.h"
#include "panels/misc_panel.h"
#include "panels/nav_bar.h"
#include "panels/power_panel.h"
#include "panels/sample_panel.h"

namespace {

// The radio buttons of a panel's group box, top to bottom.
std::vector<QRadioButton*> radiosInOrder(const ZxPanel& panel) {
    // Collects the buttons in layout order. An item without a widget, such as a spacer, gives a
    // null pointer, which qobject_cast passes on as null, so it is skipped. A radio button that is
    // in the group but not in this layout is not found, and the chroma test relies on that.
    std::vector<QRadioButton*> radios;
    QLayout* layout = panel.groupBox()->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* radio = qobject_cast<QRadioButton*>(layout->itemAt(i)->widget()))
            radios.push_back(radio);
    return radios;
}

// Puts a text in the translation table for one test and the English one
// back afterwards.
class TranslationOverride {
  public:
    // The old text is read in the initialiser list, before the body overwrites it. Create the
    // override before the panel whose texts it should change.
    TranslationOverride(const char* id, const QString& text) : m_id(id), m_saved(g_ml->value(id)) {
        g_ml->insert(QString::fromLatin1(id), text, false);
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so later
    // tests find the saved text again.
    ~TranslationOverride() { g_ml->insert(QString::fromLatin1(m_id), m_saved, false); }

  private:
    // Only the pointer is kept, so the id must outlive the object; a string literal does.
    const char* m_id;
    QString m_saved;
};

TEST(ChromaPanelTest, TheNegativeButtonIsKnownToTheGroupButShownOnlyWhenAsked) {
    for (bool withNegative : {false, true}) {
        SCOPED_TRACE(withNegative);
        ZxChromaPanel panel(nullptr, withNegative);
        // Without the negative button the layout holds two radio buttons, yet the group still
        // finds the third by its id just below.
        EXPECT_EQ(radiosInOrder(panel).size(), withNegative ? 3u : 2u);
        QAbstractButton* negative = panel.buttonGroup()->button(ZxChromaPanel::Negative);
        ASSERT_NE(negative, nullptr);
        // The panel is never shown, so isVisible() would be false in both cases; isVisibleTo()
        // asks whether the button would appear if the panel did.
        EXPECT_EQ(negative->isVisibleTo(&panel), withNegative);
        EXPECT_TRUE(panel.IsPolyMode());
        EXPECT_EQ(panel.buttonGroup()->checkedId(), 0);
    }
}

TEST(ChromaPanelTest, ClicksReportTheModeAndColourWhileSettersStaySilent) {
    ZxChromaPanel panel(nullptr, true);
    QSignalSpy clicked(&panel, &ZxChromaPanel::clickedColorMode);
    // Mode 0 is checked at the start, so the order 1, 2, 0 makes each click change the choice.
    // Only mode 0 counts as colour.
    const struct {
        int mode;
        bool colour;
    } clicks[] = {{1, false}, {2, false}, {0, true}};
    for (const auto& c : clicks) {
        panel.buttonGroup()->button(c.mode)->click();
        ASSERT_EQ(clicked.count(), 1);
        // Taking the entry out empties the spy, so the count of 1 holds for the next click as
        // well.
        const QList<QVariant> args = clicked.takeFirst();
        EXPECT_EQ(args.at(0).toInt(), c.mode);
        EXPECT_EQ(args.at(1).toBool(), c.colour);
    }

    // Codes outside 0 to 2 fall back to 0: 7 arrives while 2 is checked and moves the choice to 0.
    const struct {
        int code;
        int checked;
    } codes[] = {{2, 2}, {1, 1}, {0, 0}, {2, 2}, {7, 0}, {-1, 0}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        panel.setColorMode(c.code);
        EXPECT_EQ(panel.buttonGroup()->checkedId(), c.checked);
        EXPECT_EQ(panel.IsPolyMode(), c.checked == 0);
    }
    // The bool setter knows two modes only: false checks 1, true checks 0.
    panel.setColorModeChecked(false);
    EXPECT_EQ(panel.buttonGroup()->checkedId(), 1);
    panel.setColorModeChecked(true);
    EXPECT_TRUE(panel.IsPolyMode());
    // The spy was emptied after the last click, so this one check covers all the setter calls
    // above.
    EXPECT_EQ(clicked.count(), 0);
}

TEST(FlipPanelTest, ClicksArePassedOnSettersAreSilentAndEachBoxEnablesAlone) {
    ZxFlipPanel panel;
    QSignalSpy h(&panel, &ZxFlipPanel::clickedHFlip);
    QSignalSpy v(&panel, &ZxFlipPanel::clickedVFlip);
    // One click leaves the horizontal box checked, two leave the vertical one clear, so the spies
    // see both a true and a false.
    panel.hFlipBox()->click();
    panel.vFlipBox()->click();
    panel.vFlipBox()->click();
    ASSERT_EQ(h.count(), 1);
    EXPECT_TRUE(h.at(0).at(0).toBool());
    ASSERT_EQ(v.count(), 2);
    EXPECT_TRUE(v.at(0).at(0).toBool());
    EXPECT_FALSE(v.at(1).at(0).toBool());

    // Both calls change a state left by the clicks, so the unchanged counts below show real
    // silence and not just a setter with nothing to do.
    panel.setHFlipChecked(false);
    panel.setVFlipChecked(true);
    EXPECT_FALSE(panel.hFlipBox()->isChecked());
    EXPECT_TRUE(panel.vFlipBox()->isChecked());
    EXPECT_EQ(h.count(), 1);
    EXPECT_EQ(v.count(), 2);

    panel.enabledHFlip(false);
    EXPECT_FALSE(panel.hFlipBox()->isEnabled());
    EXPECT_TRUE(panel.vFlipBox()->isEnabled());
}

TEST(FramePanelTest, ASetLevelMovesTheSliderAndIsPassedOnWithTheRangeKept) {
    ZxFramePanel panel;
    QSlider* slider = panel.slider();
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 3);
    EXPECT_EQ(slider->tickInterval(), 1);
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksAbove);
    QSignalSpy changed(&panel, &ZxFramePanel::valueFrameSpeedChanged);

    // The arguments are the level, the minimum and the maximum. An empty range, with 0 for both
    // ends, leaves the slider's 0 to 3 in place, and the level 2 is applied within it.
    panel.setFrameSpeedValue(2, 0, 0);
    EXPECT_EQ(slider->maximum(), 3);
    EXPECT_EQ(panel.getFrameSpeedSliderPos(), 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst().at(0).toInt(), 2);

    // A narrower camera range clamps the level, and the clamped one is sent.
    panel.setFrameSpeedValue(3, 0, 1);
    EXPECT_EQ(slider->maximum(), 1);
    EXPECT_EQ(panel.getFrameSpeedSliderPos(), 1);
    // At least one, not exactly one: narrowing the range already moves the slider from 2 to 1,
    // before or besides the setting of the level. Only the last value sent has to be the clamped
    // 1.
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toInt(), 1);
}

TEST(PowerPanelTest, CheckingAFrequencyReportsItsCodeAndExposureStepOnce) {
    ZxPowerPanel panel;
    // No frequency is checked on a new panel, and -1 stands for that.
    EXPECT_EQ(panel.GetCheckedIndex(), -1);
    // Top to bottom the buttons read 50 Hz, 60 Hz, DC.
    const std::vector<QRadioButton*> order = radiosInOrder(panel);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], panel.button(ZxPowerPanel::Hz50));
    EXPECT_EQ(order[1], panel.button(ZxPowerPanel::Hz60));
    EXPECT_EQ(order[2], panel.button(ZxPowerPanel::Dc));

    QSignalSpy frequency(&panel, &ZxPowerPanel::clickedLightFrequency);
    QSignalSpy step(&panel, &ZxPowerPanel::expTimeStepChanged);
    // The codes run 0, 1, 2 twice, so every row changes the choice, and each code is reached once
    // by a click and once by the setter. 8.333333 is 1000 / 120 and 10 is 1000 / 100, the half
    // cycle in milliseconds at 60 and 50 Hz.
    const struct {
        int code;
        bool byClick;
        float step;
    } cases[] = {{0, true, 8.333333f},  {1, true, 10.0f},  {2, false, 0.001f},
                 {0, false, 8.333333f}, {1, false, 10.0f}, {2, true, 0.001f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        if (c.byClick)
            panel.button(c.code)->click();
        else
            panel.setChecked(c.code, true);
        EXPECT_EQ(panel.GetCheckedIndex(), c.code);
        // Exactly one report for a change of choice: the button that loses its check must not send
        // one of its own. Unlike the setters of the coded panels, setChecked() reports just as a
        // click does.
        ASSERT_EQ(frequency.count(), 1);
        EXPECT_EQ(frequency.at(0).at(0).toInt(), c.code);
        EXPECT_TRUE(frequency.at(0).at(1).toBool());
        ASSERT_EQ(step.count(), 1);
        // Compared exactly, so the table must hold the very float that the panel sends.
        EXPECT_EQ(step.at(0).at(0).toFloat(), c.step);
        frequency.clear();
        step.clear();
    }
    // An unknown code and the checked code again: nothing.
    panel.setChecked(5, true);
    panel.setChecked(-1, true);
    panel.setChecked(2, true);
    EXPECT_EQ(panel.GetCheckedIndex(), 2);
    EXPECT_EQ(frequency.count(), 0);
}

// The three panels whose choices are codes, seen through one face.
struct CodedPanel {
    const char* name;
    // The caller owns the new panel; the tests put it in a unique_ptr.
    std::function<ZxPanel*()> make;
    // The codes that the panel knows. All three rows have 0 and 1, and the tests use 1 as a start
    // that suits every panel.
    std::vector<int> codes;
    std::function<void(ZxPanel&, int code, bool checked)> set;
    // Gives the checked code, or -1 while no button is checked.
    std::function<int(ZxPanel&)> read;
    std::function<QRadioButton*(ZxPanel&, int code)> button;
    // The signature as text from SIGNAL(), because pointers to signals of different classes have
    // different types and would not fit one field. It is matched at run time, so a misspelt one
    // compiles and leaves the spy without any signals.
    const char* clickedSignal;
};

// The lambdas downcast without a check, so a row's set, read and button may be given only a panel
// that came from the same row's make.
std::vector<CodedPanel> codedPanels() {
    return {
        {"sampling",
         [] { return new ZxSamplePanel; },
         {0, 1},
         [](ZxPanel& p, int code, bool on) {
             static_cast<ZxSamplePanel&>(p).setSubSampleMode(code, on);
         },
         [](ZxPanel& p) { return static_cast<ZxSamplePanel&>(p).GetSubSampleMode(); },
         [](ZxPanel& p, int code) { return static_cast<ZxSamplePanel&>(p).button(code); },
         SIGNAL(clickedSubSample(int, bool))},
        {"bit depth",
         [] { return new ZxBitdepthPanel; },
         {0, 1},
         [](ZxPanel& p, int code, bool on) {
             // A depth of 12 keeps both choices usable; with 8 the higher button would be
             // disabled.
             static_cast<ZxBitdepthPanel&>(p).setBitdepthMode(12, code, on);
         },
         [](ZxPanel& p) { return static_cast<ZxBitdepthPanel&>(p).GetBitdepthMode(); },
         [](ZxPanel& p, int code) { return static_cast<ZxBitdepthPanel&>(p).button(code); },
         SIGNAL(clickedBitdepth(int, bool))},
        {"gain",
         [] { return new ZxGainPanel; },
         {0, 1, 2},
         [](ZxPanel& p, int code, bool on) {
             // The first argument is 2 because the third code, HDR, is enabled only with it; with
             // 1 that button is disabled, and with 0 or 3 the whole box is.
             static_cast<ZxGainPanel&>(p).setGainMode(2, code, on);
         },
         [](ZxPanel& p) { return static_cast<ZxGainPanel&>(p).GetGainMode(); },
         [](ZxPanel& p, int code) { return static_cast<ZxGainPanel&>(p).button(code); },
         SIGNAL(clickedGain(int, bool))},
    };
}

TEST(CodedPanelsTest, ClicksReportTheCheckedCodeAndSettersCheckSilently) {
    for (const CodedPanel& face : codedPanels()) {
        SCOPED_TRACE(face.name);
        std::unique_ptr<ZxPanel> panel(face.make());
        EXPECT_EQ(face.read(*panel), -1);
        QSignalSpy clicked(panel.get(), face.clickedSignal);
        // The spy is cleared after each click, so every code must bring exactly one signal; the
        // button that loses its check stays quiet.
        for (int code : face.codes) {
            SCOPED_TRACE(code);
            face.button(*panel, code)->click();
            ASSERT_EQ(clicked.count(), 1);
            EXPECT_EQ(clicked.at(0).at(0).toInt(), code);
            EXPECT_TRUE(clicked.at(0).at(1).toBool());
            clicked.clear();
        }
        for (int code : face.codes) {
            SCOPED_TRACE(code);
            face.set(*panel, code, true);
            EXPECT_EQ(face.read(*panel), code);
            // Every button is compared, not just the chosen one, which shows that the choice is
            // exclusive.
            for (int other : face.codes)
                EXPECT_EQ(face.button(*panel, other)->isChecked(), other == code);
            EXPECT_TRUE(panel->groupBox()->isEnabled());
        }
        // Not checked: the code's button clears and another takes it.
        face.set(*panel, face.codes.front(), false);
        EXPECT_FALSE(face.button(*panel, face.codes.front())->isChecked());
        // Which button is checked now is left open, since the gain panel has two others; only the
        // state with none checked is ruled out.
        EXPECT_NE(face.read(*panel), -1);
        // Covers every setter call since the last click.
        EXPECT_EQ(clicked.count(), 0);
    }
}

TEST(CodedPanelsTest, AnUnknownCodeDisablesTheGroupBoxAndLeavesTheButtons) {
    for (const CodedPanel& face : codedPanels()) {
        // None of these is a code of any of the three panels, whose highest is 2.
        for (int unknown : {-1, 3, 99}) {
            SCOPED_TRACE(face.name);
            SCOPED_TRACE(unknown);
            // A new panel for each value, so a box disabled by the one before cannot make this
            // check pass.
            std::unique_ptr<ZxPanel> panel(face.make());
            // Puts a known choice in place; the last check expects to read this 1 again after the
            // unknown code was refused.
            face.set(*panel, 1, true);
            face.set(*panel, unknown, true);
            EXPECT_FALSE(panel->groupBox()->isEnabled());
            // The header is not part of the disabled box, so the panel can still be folded.
            EXPECT_TRUE(panel->navBar()->isEnabled());
            EXPECT_EQ(face.read(*panel), 1);
        }
    }
}

TEST(GainPanelTest, TheButtonsReadHcgLcgHdrWhileTheirCodesAreOneZeroTwo) {
    ZxGainPanel panel;
    const std::vector<QRadioButton*> order = radiosInOrder(panel);
    ASSERT_EQ(order.size(), 3u);
    // The rows are in the order of the buttons on screen, which is not the order of their codes:
    // the first button has code 1, the second 0.
    const struct {
        const char* text;
        int code;
    } expected[] = {{"HCG", 1}, {"LCG", 0}, {"HDR", 2}};
    QSignalSpy clicked(&panel, &ZxGainPanel::clickedGain);
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(order[i]->text(), QString::fromLatin1(expected[i].text));
        EXPECT_EQ(order[i], panel.button(expected[i].code));
        order[i]->click();
        // The first signal is taken out in each round. If the setter below sent one, it would be
        // left in the spy and the next round would read the wrong code.
        EXPECT_EQ(clicked.takeFirst().at(0).toInt(), expected[i].code);
        panel.setGainMode(2, expected[i].code, true);
        EXPECT_TRUE(order[i]->isChecked());
    }
}

TEST(GainPanelTest, TheModesEnableWhatTheCameraHas) {
    const struct {
        int modes;
        bool boxEnabled;
        bool hdrEnabled;
    } cases[] = {{2, true, true}, {1, true, false}, {0, false, false}, {3, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modes);
        ZxGainPanel panel;
        // Starting from one mode with HCG checked gives both later checks a meaning: the first row
        // has to enable the HDR button again, and every row has to move the choice to LCG.
        panel.setGainMode(1, ZxGainPanel::Hcg, true);  // a camera without HDR first
        panel.setGainMode(c.modes, ZxGainPanel::Lcg, true);
        EXPECT_EQ(panel.groupBox()->isEnabled(), c.boxEnabled);
        // The buttons' own states, whatever the box says.
        QGroupBox* box = panel.groupBox();
        // isEnabledTo() leaves the box's own state out. A plain isEnabled() would be false for
        // every button in the rows where the box is disabled.
        EXPECT_TRUE(panel.button(ZxGainPanel::Lcg)->isEnabledTo(box));
        EXPECT_TRUE(panel.button(ZxGainPanel::Hcg)->isEnabledTo(box));
        EXPECT_EQ(panel.button(ZxGainPanel::Hdr)->isEnabledTo(box), c.hdrEnabled);
        // The code is applied even in the rows for 0 and 3 modes, where the box ends up disabled;
        // an unknown code, in contrast, leaves the choice alone.
        EXPECT_EQ(panel.GetGainMode(), ZxGainPanel::Lcg);
    }
}

TEST(BitdepthPanelTest, TheHigherButtonFollowsTheCamerasDepth) {
    ZxBitdepthPanel panel;
    QRadioButton* eight = panel.button(ZxBitdepthPanel::EightBits);
    QRadioButton* higher = panel.button(ZxBitdepthPanel::Higher);
    EXPECT_EQ(eight->text(), "8 bits");
    // The label of a new panel, before any camera depth has been set.
    EXPECT_EQ(higher->text(), "16 bits");
    // One panel goes through all the rows, so each starts from the state that the row before left.
    // Depths of 8 and below disable the higher button and put its text back to 16 bits, as after
    // the 12 and 9 rows. For 9 the button is enabled and reads 12 bits, the same as in the row
    // before it.
    const struct {
        int maxBits;
        int code;
        const char* higherText;
        bool higherEnabled;
    } cases[] = {
        {8, 0, "16 bits", false}, {12, 1, "12 bits", true}, {9, 0, "12 bits", true},
        {8, 0, "16 bits", false}, {7, 0, "16 bits", false}, {10, 1, "10 bits", true},
        {14, 1, "14 bits", true}, {16, 0, "16 bits", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxBits);
        panel.setBitdepthMode(c.maxBits, c.code, true);
        EXPECT_EQ(higher->text(), QString::fromLatin1(c.higherText));
        EXPECT_EQ(higher->isEnabled(), c.higherEnabled);
        EXPECT_TRUE(eight->isEnabled());
        EXPECT_EQ(eight->text(), "8 bits");
        // Depth 8 is paired only with code 0, as the higher choice is disabled there.
        EXPECT_EQ(panel.GetBitdepthMode(), c.code);
        EXPECT_TRUE(panel.groupBox()->isEnabled());
    }
}

// A translation file is anyone's to edit: a text whose placeholders do not
// fit one integer is shown as it stands, never used as a format.
TEST(BitdepthPanelTest, ATranslationWithWrongPlaceholdersIsShownAsItStands) {
    // Each row gives the translation and the texts expected for 8 and for 12 bits. Only a single
    // plain %d or %i is filled in, and %% then becomes one percent sign: "%i Bits (%%)" gives "8
    // Bits (%)". Two integers, another type, a position, a star or a huge width leave the text
    // untouched, percent signs included.
    const struct {
        const char* text;
        const char* eight;
        const char* twelve;
    } cases[] = {
        {"%d-bit", "8-bit", "12-bit"},
        {"%i Bits (%%)", "8 Bits (%)", "12 Bits (%)"},
        {"%s bits", "%s bits", "%s bits"},
        {"%d of %d bits", "%d of %d bits", "%d of %d bits"},
        {"%n%d bits", "%n%d bits", "%n%d bits"},
        {"%f bits", "%f bits", "%f bits"},
        {"%1$d bits", "%1$d bits", "%1$d bits"},
        {"%*d bits", "%*d bits", "%*d bits"},
        {"%99999d", "%99999d", "%99999d"},
        {"bits %", "bits %", "bits %"},
        {"bits", "bits", "bits"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Has to come before the panel, whose 8-bit label is checked straight after construction.
        // Being declared first it is also destroyed last, so the old text returns only once the
        // panel is gone.
        TranslationOverride translated("ids_bits", QString::fromUtf8(c.text));
        ZxBitdepthPanel panel;
        EXPECT_EQ(panel.button(ZxBitdepthPanel::EightBits)->text(), QString::fromUtf8(c.eight));
        // The higher label is written for the camera's depth, so this call is what brings the 12
        // into it.
        panel.setBitdepthMode(12, 1, true);
        EXPECT_EQ(panel.button(ZxBitdepthPanel::Higher)->text(), QString::fromUtf8(c.twelve));
    }
}

TEST(MiscPanelTest, EachSliderShowsAndSendsItsValue) {
    // Pointers to the members of each quantity let both sliders go through the same steps. A new
    // quantity needs only a row here.
    const struct {
        ZxMiscPanel::Quantity quantity;
        void (ZxMiscPanel::*set)(int, int, int);
        void (ZxMiscPanel::*changed)(int);
        void (ZxMiscPanel::*enable)(bool);
    } cases[] = {
        {ZxMiscPanel::Sharpness, &ZxMiscPanel::setSharpnessValue,
         &ZxMiscPanel::valueSharpnessChanged, &ZxMiscPanel::enableSharpness},
        {ZxMiscPanel::Denoise, &ZxMiscPanel::setDenoiseValue, &ZxMiscPanel::valueDenoiseChanged,
         &ZxMiscPanel::enableDenoise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        ZxMiscPanel panel;
        QSlider* slider = panel.slider(c.quantity);
        QLabel* label = panel.valueLabel(c.quantity);
        EXPECT_EQ(label->text(), "0");
        // Created after the panel, so it holds nothing from the construction and the first move is
        // counted alone.
        QSignalSpy changed(&panel, c.changed);

        slider->setValue(37);
        EXPECT_EQ(label->text(), "37");
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.takeFirst().at(0).toInt(), 37);

        (panel.*c.set)(150, 0, 200);
        // The arguments are the value, the minimum and the maximum, so the slider now runs from 0
        // to 200 and the 150 fits.
        EXPECT_EQ(slider->maximum(), 200);
        EXPECT_EQ(label->text(), "150");
        (panel.*c.set)(500, 0, 0);
        // Equal ends leave the earlier range in place, as on the frame panel, so the 500 is
        // clamped to 200.
        EXPECT_EQ(slider->maximum(), 200);
        EXPECT_EQ(label->text(), "200");
        // The last entry is read because the spy was not emptied after the call with 150. The
        // value sent is the clamped one, the same as the label shows.
        EXPECT_EQ(changed.last().at(0).toInt(), 200);

        (panel.*c.enable)(false);
        EXPECT_FALSE(slider->isEnabled());
        // Disabling a quantity stops its slider only; its value stays readable and the defaults
        // button can still be used.
        EXPECT_TRUE(label->isEnabled());
        EXPECT_TRUE(panel.defaultsButton()->isEnabled());
    }
    // A new panel, because those in the loop are gone by now; the button belongs to no single
    // quantity and is checked once.
    ZxMiscPanel panel;
    QSignalSpy defaults(&panel, &ZxMiscPanel::clickedMiscDefault);
    panel.defaultsButton()->click();
    EXPECT_EQ(defaults.count(), 1);
}

}  // namespace
