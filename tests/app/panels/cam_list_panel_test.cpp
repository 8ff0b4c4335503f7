// The camera list: lines between separators in the order added, a repeated
// kind and name listed once, a left click handing over the entry at the
// line's position (the device index travelling inside it), the no-device
// line inert, hover styling, and a cleared list leaving one separator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "panels/cam_list_label.h"
#include "panels/cam_list_panel.h"
#include "tests/app/support/screenshot_support.h"

namespace {

// The box's items as text: "-" a separator, else the line's text.
QStringList boxItems(const ZxCamListPanel& panel) {
    // Walks the layout, not the child list, so the result shows the order on screen. Labels are
    // tested before frames because QLabel derives from QFrame, and the other way round a line
    // could be taken for a separator.
    QStringList items;
    QLayout* layout = panel.groupBox()->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* widget = layout->itemAt(i)->widget();
        if (auto* label = qobject_cast<ZxLabel*>(widget)) {
            items << label->text();
        } else if (auto* frame = qobject_cast<QFrame*>(widget)) {
            EXPECT_EQ(frame->frameStyle(), 52);
            items << "-";
        } else {
            // Reached by an item that is neither, and also by a spacer or nested layout, whose
            // widget() is null and fails both casts.
            items << "?";
        }
    }
    return items;
}

QList<ZxLabel*> lines(const ZxCamListPanel& panel) {
    // Children are found in the order they were created, which the tests use as the line's
    // position. Look lines up again after a clear, since the labels are deleted.
    return panel.groupBox()->findChildren<ZxLabel*>();
}

// The expected outcome is held twice: listed is what getCamList() returns, box what boxItems()
// reads. The braces of ZXCamList take kind, name, index, whereas addCam() takes name, kind, index.
struct AddCase {
    const char* what;
    std::vector<ZXCamList> added;
    std::vector<ZXCamList> listed;
    QStringList box;
};

TEST(CamListPanelTest, LinesFollowTheOrderAddedAndARepeatedKindAndNameIsListedOnce) {
    // With n lines the box holds n + 1 separators, so an empty list shows one. An entry repeats
    // another when kind and name are both equal, case included; the device index does not count.
    // Of {1, "Cam", 0} and {1, "Cam", 1} only the first stays, with index 0.
    const AddCase cases[] = {
        {"nothing", {}, {}, {"-"}},
        {"three kinds",
         {{1, "USB A", 0}, {3, "UVC B", 0}, {2, "Net C", 0}},
         {{1, "USB A", 0}, {3, "UVC B", 0}, {2, "Net C", 0}},
         {"-", "USB A", "-", "UVC B", "-", "Net C", "-"}},
        {"same kind and name twice",
         {{1, "Cam", 0}, {1, "Cam", 1}},
         {{1, "Cam", 0}},
         {"-", "Cam", "-"}},
        {"same name, other kinds",
         {{1, "Cam", 0}, {3, "Cam", 0}, {2, "Cam", 0}},
         {{1, "Cam", 0}, {3, "Cam", 0}, {2, "Cam", 0}},
         {"-", "Cam", "-", "Cam", "-", "Cam", "-"}},
        {"names differing in case",
         {{1, "cam", 0}, {1, "Cam", 1}},
         {{1, "cam", 0}, {1, "Cam", 1}},
         {"-", "cam", "-", "Cam", "-"}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.what);
        ZxCamListPanel panel;
        for (const ZXCamList& e : c.added) panel.addCam(e.name, e.type, e.index);
        const QList<ZXCamList> listed = panel.getCamList();
        // Fatal because the loop below reads c.listed at every position of listed.
        ASSERT_EQ(listed.size(), static_cast<int>(c.listed.size()));
        for (int i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].type, c.listed[i].type);
            EXPECT_EQ(listed[i].name, c.listed[i].name);
            EXPECT_EQ(listed[i].index, c.listed[i].index);
        }
        EXPECT_EQ(boxItems(panel), c.box);
    }
}

// Starts each test with three cameras on a shown panel. The last has device index 4 at position 2,
// so a mix-up of position and index would be noticed.
class CamListClickTest : public ::testing::Test {
  protected:
    CamListClickTest() {
        panel.addCam("First USB", 1, 0);
        panel.addCam("Second USB", 1, 1);
        panel.addCam("A UVC camera", 3, 4);
        panel.show();
        QApplication::processEvents();
    }
    ZxLabel* line(int position) { return lines(panel).at(position); }
    ZxCamListPanel panel;
};

TEST_F(CamListClickTest, ALeftPressHandsOverTheEntryAtItsPositionWithTheDeviceIndexInside) {
    QSignalSpy clicked(&panel, &ZxCamListPanel::camClicked);
    // The press alone triggers the signal, with no release needed. Of the four presses only the
    // two left ones count, so the signals carry position 2 first and then position 0.
    QTest::mousePress(line(2), Qt::LeftButton);
    QTest::mousePress(line(1), Qt::RightButton);
    QTest::mousePress(line(1), Qt::MiddleButton);
    QTest::mousePress(line(0), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 2);
    const auto first = clicked.at(0).at(0).value<ZXCamList>();
    EXPECT_EQ(first.type, 3);
    EXPECT_EQ(first.name, "A UVC camera");
    EXPECT_EQ(first.index, 4);
    const auto second = clicked.at(1).at(0).value<ZXCamList>();
    EXPECT_EQ(second.type, 1);
    EXPECT_EQ(second.name, "First USB");
    EXPECT_EQ(second.index, 0);
    // A position outside the list hands over nothing.
    panel.onCamClicked(3);
    // With three entries the valid positions are 0 to 2, so 3 lies just past the end and -1 before
    // the start.
    panel.onCamClicked(-1);
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(CamListClickTest, TheNoDeviceLineIgnoresPressesAndHover) {
    panel.clearCamList();
    // The line is added with kind 0, where the cameras in these tests have 1, 2 or 3.
    panel.addCam("No camera found", 0, 0);
    ZxLabel* none = line(0);
    QSignalSpy clicked(&panel, &ZxCamListPanel::camClicked);
    QTest::mousePress(none, Qt::LeftButton);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(none, &enter);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(none->styleSheet().isEmpty());
    // Qt sets this attribute when a widget gets a cursor of its own, so false shows that none was
    // set, which the cursor's shape alone could not prove.
    EXPECT_FALSE(none->testAttribute(Qt::WA_SetCursor));
}

TEST_F(CamListClickTest, HoverUnderlinesACameraLineAndLeavingRestoresIt) {
    ZxLabel* camera = line(1);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(camera, &enter);
    EXPECT_EQ(camera->styleSheet(), "QLabel{color:rgb(0, 100, 255); text-decoration: underline}");
    EXPECT_EQ(camera->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(camera, &leave);
    // Leaving does not clear the style sheet but sets the normal text colour, so a line once
    // hovered never returns to an empty sheet.
    EXPECT_EQ(camera->styleSheet(), "color:rgb(38, 38, 38);");
    EXPECT_EQ(camera->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CamListClickTest, ClearingDeletesTheLinesAndLeavesOneSeparatorForAFreshList) {
    // A QPointer turns null when its object is destroyed. It is checked right after the clear with
    // no event loop in between, so the deletion must be immediate; deleteLater() would fail here.
    QPointer<ZxLabel> gone = line(0);
    QLayout* layout = panel.groupBox()->layout();
    // A nested layout is emptied too.
    auto* nested = new QVBoxLayout;
    QPointer<QFrame> nestedWidget = new QFrame;
    nested->addWidget(nestedWidget);
    // addLayout() belongs to QBoxLayout, not to QLayout, hence the cast. It also gives the nested
    // widget the box as its parent.
    static_cast<QVBoxLayout*>(layout)->addLayout(nested);

    panel.clearCamList();
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(nestedWidget.isNull());
    EXPECT_TRUE(panel.getCamList().isEmpty());
    EXPECT_EQ(boxItems(panel), QStringList{"-"});

    // Positions start again at 0, and a name listed before is taken again.
    QSignalSpy clicked(&panel, &ZxCamListPanel::camClicked);
    // The same kind and name were listed before the clear, so an entry left behind would make this
    // one a repeat and no line would appear.
    panel.addCam("Second USB", 1, 0);
    QTest::mousePress(line(0), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<ZXCamList>().name, "Second USB");
}

TEST(CamListPanelPictureTest, AListOfCamerasAndTheNoDeviceLine) {
    QWidget column;
    column.resize(300, 260);
    auto* layout = new QVBoxLayout(&column);
    auto* cameras = new ZxCamListPanel(&column);
    cameras->addCam("Camera USB A0001", 1, 0);
    cameras->addCam("UVC Camera", 3, 0);
    cameras->addCam("Video[Net camera 1]", 2, 0);
    auto* none = new ZxCamListPanel(&column);
    none->addCam("No camera found", 0, 0);
    layout->addWidget(cameras);
    layout->addWidget(none);
    layout->addStretch();
    // The second line hovered, as under the pointer.
    QEvent enter(QEvent::Enter);
    // The event is sent straight to the label, so the picture does not depend on where the real
    // pointer is.
    QApplication::sendEvent(lines(*cameras).at(1), &enter);
    const QSize size = APPTEST_SHOOT(column, "cam_list_panel.png");
    EXPECT_FALSE(size.isEmpty());
}

}  // namespace
