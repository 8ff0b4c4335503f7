// The save panel: the next file name by sub-folder, naming rule, prefix and
// type under a fixed clock, duplicates, names that must stay inside the
// base folder, stored values out of range, and the example line.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "panels/capture/save_panel.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// Single-digit month, day, minute and second show the padding with zeros in each time format, as
// in 240305140709.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));

// A new fixture, and with it a new empty folder and a new panel, is made for each test. Files
// created in one test therefore cannot become duplicates in another, and the counter starts at 0.
class SavePanelTest : public ::testing::Test {
  protected:
    // If the folder could not be made, the assertion ends the set-up and the test body is not run.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_panel.setClock([] { return kNow; });
    }
    // Images and videos into the temporary folder, with the given rules.
    SSParam params(int subPath, int rules, int type, const QString& prefix = QString()) const {
        SSParam p;
        p.imagePath = p.videoPath = m_dir.path();
        p.imageSubPath = p.videoSubPath = subPath;
        p.imageRules = p.videoRules = rules;
        p.imageType = type;
        p.imagePrefix = p.videoPrefix = prefix;
        return p;
    }
    QString in(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    // Makes an empty file, enough to count as a duplicate. The assertion returns from this helper
    // alone, which is why it has to be a void function.
    static void touch(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    }

    QTemporaryDir m_dir;
    // Built with the choice between images and videos. It is declared after the folder, so it is
    // destroyed before the folder is removed.
    ZxSavePanel m_panel{true};
};

// Sub-folder 0 is none, 1 is one dated folder (240305) and 2 is nested ones (24/03/05). Rules 0 to
// 3 are time formats and rule 4 is the counter with four digits. Image types 0 to 3 give jpg, png,
// tif and fits.
TEST_F(SavePanelTest, NamesFollowTheRulesUnderTheClock) {
    struct Case {
        int subPath, rules, type;
        const char* prefix;
        bool video;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, 0, "", false, "240305140709.jpg"},
        {0, 1, 1, "", false, "20240305140709.png"},
        {0, 2, 1, "scan_", false, "scan_24-03-05-14-07-09.png"},
        {0, 3, 2, "", false, "2024-03-05-14-07-09.tif"},
        {1, 4, 3, "", false, "240305/0001.fits"},
        {2, 4, 0, "", false, "24/03/05/0001.jpg"},
        {0, 4, 0, "v", true, "v0001.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The counter rises with each counted name, so a panel shared by the rows would give 0002
        // in the second counted row. A new one starts each at 0001.
        ZxSavePanel panel(true);
        panel.setClock([] { return kNow; });
        panel.setParams(params(c.subPath, c.rules, c.type, QLatin1String(c.prefix)));
        EXPECT_EQ(panel.getFileName(c.video), in(QLatin1String(c.expected)));
    }
}

// Images and videos draw from one counter, so a video after 0001.jpg becomes 0002.mp4 although no
// 0001.mp4 exists.
TEST_F(SavePanelTest, TheCounterIsSharedAndDuplicatesGetANumber) {
    m_panel.setParams(params(0, 4, 0));
    EXPECT_EQ(m_panel.getFileName(false), in("0001.jpg"));
    EXPECT_EQ(m_panel.getFileName(true), in("0002.mp4"));

    touch(in("0003.jpg"));
    // With 0003.jpg and 0003(1).jpg both present, the next free name is 0003(2).jpg. The number in
    // brackets does not use up the counter, so the name after it is 0004.
    touch(in("0003(1).jpg"));
    EXPECT_EQ(m_panel.getFileName(false), in("0003(2).jpg"));
    EXPECT_EQ(m_panel.getFileName(false), in("0004.jpg"));
    EXPECT_EQ(m_panel.counter(), 4);
    m_panel.resetCounter();
    // The name was handed out before but no such file was written, so it is not a duplicate: what
    // counts is the files on disk.
    EXPECT_EQ(m_panel.getFileName(false), in("0001.jpg"));

    // Time names repeat within a second: the second one is told apart.
    m_panel.setParams(params(0, 0, 1));
    touch(in("240305140709.png"));
    EXPECT_EQ(m_panel.getFileName(false), in("240305140709(1).png"));
}

// If the folder cannot be made, the name is empty and the counter stays at 0, so a failed attempt
// leaves no gap in the numbering. An empty or blank base is refused in the same way.
TEST_F(SavePanelTest, AFolderThatCannotBeMadeGivesNoNameAndKeepsTheCounter) {
    // A plain file stands where the first two rows want a folder, so no folder can be made there.
    touch(in("file"));
    struct Case {
        const char* name;
        QString base;
        int subPath;
    };
    const Case cases[] = {
        {"under a file", in("file/sub"), 0},     {"a file itself", in("file"), 0},
        {"empty base, dated", QString(), 1},     {"empty base, nested", QString(), 2},
        {"blank base", QStringLiteral("  "), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SSParam p = params(c.subPath, 4, 0);
        p.imagePath = c.base;
        m_panel.setParams(p);
        EXPECT_EQ(m_panel.getFileName(false), QString());
        EXPECT_EQ(m_panel.counter(), 0);
    }
    // An empty base joined with the dated sub-folder would read /240305, a folder at the root of
    // the disk.
    EXPECT_FALSE(QDir(QStringLiteral("/240305")).exists());
}

// Separators, characters that are reserved in file names and control characters each become one
// underscore, and so does a pair of dots. Thus ../x turns into __x: one underscore for the dots
// and one for the slash. A single dot, as in a.b_c, is kept.
TEST_F(SavePanelTest, APrefixCannotLeaveTheBaseFolder) {
    struct Case {
        QString prefix;
        const char* expected;
    };
    const Case cases[] = {
        {QStringLiteral("../x"), "__x0001.jpg"},
        {QStringLiteral("a/b"), "a_b0001.jpg"},
        {QStringLiteral("/abs"), "_abs0001.jpg"},
        {QStringLiteral("..\\..\\y"), "____y0001.jpg"},
        {QStringLiteral("t<a>b:c\"d|e?f*g"), "t_a_b_c_d_e_f_g0001.jpg"},
        {QStringLiteral("tab\there\nnl"), "tab_here_nl0001.jpg"},
        {QStringLiteral(".."), "_0001.jpg"},
        {QStringLiteral("a.b_c"), "a.b_c0001.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.prefix));
        ZxSavePanel panel(false);
        panel.setParams(params(0, 4, 0, c.prefix));
        const QString name = panel.getFileName(false);
        EXPECT_EQ(name, in(QLatin1String(c.expected)));
        // Checked apart from the name itself: whatever the prefix was, the file lies directly in
        // the base folder.
        EXPECT_EQ(QFileInfo(name).absolutePath(), QDir(m_dir.path()).absolutePath());
    }
    const QString longPrefix(500, QLatin1Char('p'));
    // A prefix of 500 characters is cut to the limit.
    EXPECT_EQ(ZxSavePanel::cleanPrefix(longPrefix).size(), ZxSavePanel::kMaxPrefix);
    // What the user typed is kept as typed; only the name is cleaned.
    m_panel.setParams(params(0, 4, 0, QStringLiteral("../x")));
    EXPECT_EQ(m_panel.getParams().imagePrefix, QStringLiteral("../x"));
}

// Each value goes to the nearest end of its own range: sub-folder 7 to 2, rule -3 to 0, image type
// 9 to 3. Videos have fewer types, so 5 comes down to 1.
TEST_F(SavePanelTest, StoredValuesOutOfRangeAreBroughtIntoRange) {
    SSParam p = params(7, -3, 9);
    // These replace the values that params() gave to both halves, so that the two are seen to be
    // limited separately.
    p.videoSubPath = -1;
    p.videoRules = 99;
    p.videoType = 5;
    m_panel.setParams(p);
    const SSParam got = m_panel.getParams();
    EXPECT_EQ(got.imageSubPath, 2);
    EXPECT_EQ(got.imageRules, 0);
    EXPECT_EQ(got.imageType, 3);
    EXPECT_EQ(got.videoSubPath, 0);
    EXPECT_EQ(got.videoRules, 4);
    EXPECT_EQ(got.videoType, 1);  // the other video writer, ".ser"
    EXPECT_EQ(m_panel.getFileName(true), in("0001.ser"));
    // The image uses a time format and takes nothing from the counter, which the video name before
    // it had raised to 1.
    EXPECT_EQ(m_panel.getFileName(false), in("24/03/05/240305140709.fits"));
}

// The example is rebuilt after each edit, from the same rules as a real name. For the counter rule
// it shows 0001 at all times, so it does not move as names are handed out.
TEST_F(SavePanelTest, TheExampleFollowsTheEdits) {
    m_panel.setParams(params(0, 4, 1));
    EXPECT_EQ(m_panel.exampleLabel()->text(), in("0001.png"));
    m_panel.getFileName(false);
    m_panel.getFileName(false);
    EXPECT_EQ(m_panel.exampleLabel()->text(), in("0001.png"));  // whatever the counter holds

    // Typed key by key into the edit, as a user would, on top of the empty prefix that was set.
    QTest::keyClicks(m_panel.prefixEdit(), QStringLiteral("s_"));
    EXPECT_EQ(m_panel.exampleLabel()->text(), in("s_0001.png"));
    m_panel.rulesList()->setCurrentIndex(2);
    EXPECT_EQ(m_panel.exampleLabel()->text(), in("s_24-03-05-14-07-09.png"));
    m_panel.subPathList()->setCurrentIndex(1);
    m_panel.typeList()->setCurrentIndex(3);
    EXPECT_EQ(m_panel.exampleLabel()->text(), in("240305/s_24-03-05-14-07-09.fits"));
    EXPECT_EQ(m_panel.getParams().imagePrefix, QStringLiteral("s_"));
    EXPECT_EQ(m_panel.getParams().imageType, 3);

    // The video half has its own values and a single type.
    m_panel.videoChoice()->click();
    // One set of controls serves both halves, so switching loads the other half's values. The
    // prefix s_ must not be carried over to the videos.
    EXPECT_FALSE(m_panel.imageChoice()->isChecked());
    EXPECT_EQ(m_panel.prefixEdit()->text(), QString());
    EXPECT_EQ(m_panel.typeList()->count(), 1);
    EXPECT_FALSE(m_panel.typeList()->isEnabled());
    EXPECT_EQ(m_panel.exampleLabel()->text(), in("0001.mp4"));
    m_panel.imageChoice()->click();
    // Coming back shows the image values as they were left, so switching away had stored them.
    EXPECT_EQ(m_panel.prefixEdit()->text(), QStringLiteral("s_"));
    EXPECT_EQ(m_panel.typeList()->currentIndex(), 3);
    EXPECT_EQ(m_panel.getParams().videoPrefix, QString());
}

// Without the choice the controls edit images, but a video can still be named, from the video
// values given with setParams(). The counter is shared here too: i0001.mp4 is followed by
// i0002.tif.
TEST_F(SavePanelTest, APanelWithoutTheChoiceEditsImagesButStillNamesVideos) {
    ZxSavePanel panel(false);
    panel.setClock([] { return kNow; });
    panel.setParams(params(0, 4, 2, QStringLiteral("i")));
    // The panel itself is not shown, so isVisible() would be false for any child. isVisibleTo()
    // asks whether the button would appear along with the panel.
    EXPECT_FALSE(panel.videoChoice()->isVisibleTo(&panel));
    EXPECT_EQ(panel.typeList()->count(), 4);
    EXPECT_EQ(panel.getFileName(true), in("i0001.mp4"));
    EXPECT_EQ(panel.getFileName(false), in("i0002.tif"));
}

TEST_F(SavePanelTest, Screenshot) {
    // A dated sub-folder, a time format and a prefix together give a long example line in the
    // picture.
    m_panel.setParams(params(1, 2, 1, QStringLiteral("scan_")));
    APPTEST_SHOOT(m_panel, "save_panel.png");
}

}  // namespace
