// Saving a snapshot as a user does: Snap, the new tab, Save, a name typed
// without extension under each filter of the dialog; the file has the
// filter's extension and opens again through the Open dialog. The warning
// that a format keeps no measurement layer comes only with measurements.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include "files/fits.h"
#include "panels/capture/capture_panel.h"
#include "tests/app/support/placed_shapes.h"
#include "tests/app/user/user_window_fixture.h"
#include "views/image_view.h"

namespace usertest {
namespace {

// Answers the toolkit's file dialog as a user: the filter chosen in its
// list, the name typed, Return.
std::function<void(QWidget*)> typeInFileDialog(const QString& filter, const QString& name) {
    return [filter, name](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) return apptest::pressButton(MsgContinue)(dialog);
        if (!filter.isEmpty()) {
            auto* types = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            const int index = types->findText(filter, Qt::MatchStartsWith);
            ASSERT_GE(index, 0) << filter.toStdString();
            types->setCurrentIndex(index);
        }
        auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

class SaveAsTest : public UserWindowTest {
  protected:
    // The live tab, Snap, then a click on the new tab.
    ZxImageView* snapshot() {
        clickTab(0);  // the capture panel works on the live view
        const int tabs = Access::tabs(*window)->count();
        click(ctrlPanel().curCapturePanel()->captureButton());
        EXPECT_TRUE(waitFor([&] { return Access::tabs(*window)->count() == tabs + 1; }, 10000));
        clickTab(tabs);
        return qobject_cast<ZxImageView*>(window->curView());
    }
    QAction* saveAction() { return Access::mainActions(*window)[1]; }
    QAction* openAction() { return Access::mainActions(*window)[0]; }
};

TEST_F(SaveAsTest, ANameWithoutExtensionTakesTheFiltersAndOpensAgain) {
    plugCamera("Model09", 1);
    startWindow();
    ASSERT_NE(openCamera(), nullptr);
    const struct {
        const char* filter;  // the start of the dialog's entry
        const char* name;
        const char* file;
    } cases[] = {
        {"*.png", "plain_png", "plain_png.png"},
        {"*.jpg", "plain_jpg", "plain_jpg.jpg"},
        {"*.tif", "plain_tif", "plain_tif.tif"},
        {"*.tiff", "plain_tiff", "plain_tiff.tiff"},
        {"All supported", "plain_all", "plain_all.png"},  // its first pattern
        {"*.fits", "plain_fits", "plain_fits.fits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ZxImageView* image = snapshot();
        ASSERT_NE(image, nullptr);
        const QImage snapped = image->getCurImage();
        const int boxes = responder.texts().size();
        answer = typeInFileDialog(QString::fromLatin1(c.filter), QString::fromLatin1(c.name));
        clickAction(*window, saveAction());
        answer = nullptr;
        EXPECT_EQ(responder.texts().size(), boxes) << "no box without measurements";
        const QString saved = QDir(imageDir()).filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();
        EXPECT_EQ(Access::tabs(*window)->tabText(Access::tabs(*window)->currentIndex()),
                  QString::fromLatin1(c.file));

        if (QString::fromLatin1(c.file).endsWith(QStringLiteral(".fits"))) {
            // The window opens no FITS file; the FITS reader reads it back.
            int w = 0, h = 0, planes = 0, bitpix = 0;
            void* data = CFits::io().read(saved.toUtf8().constData(), &w, &h, &planes, &bitpix);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(QSize(w, h), snapped.size());
            std::free(data);
            continue;
        }
        // The tab closed by its button, then Open with the file's name.
        QTabBar* bar = Access::tabs(*window)->tabBar();
        click(bar->tabButton(bar->currentIndex(), QTabBar::RightSide));
        ASSERT_EQ(window->findChildren<ZxImageView*>().contains(image), false);
        answer = typeInFileDialog(QString(), saved);
        clickAction(*window, openAction());
        answer = nullptr;
        auto* reopened = qobject_cast<ZxImageView*>(window->curView());
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(Access::tabs(*window)->tabText(Access::tabs(*window)->currentIndex()),
                  QString::fromLatin1(c.file));
        EXPECT_EQ(reopened->getCurImage().size(), snapped.size());
        click(bar->tabButton(bar->currentIndex(), QTabBar::RightSide));
    }
}

TEST_F(SaveAsTest, AFormatWithoutLayerIsWarnedAboutOnlyWithMeasurements) {
    plugCamera("Model09", 1);
    startWindow();
    ASSERT_NE(openCamera(), nullptr);
    ZxImageView* image = snapshot();
    ASSERT_NE(image, nullptr);
    apptest::addPlacedShape(*image->getMManager(), {Rect, QPointF(100, 100)});
    const int boxes = responder.texts().size();
    answer = typeInFileDialog(QStringLiteral("*.fits"), QStringLiteral("measured"));
    clickAction(*window, saveAction());
    answer = nullptr;
    ASSERT_EQ(responder.texts().size(), boxes + 1);
    EXPECT_TRUE(responder.texts().last().startsWith(g_ml->value("IDD_SFT.com")));
    EXPECT_TRUE(QFileInfo::exists(QDir(imageDir()).filePath(QStringLiteral("measured.fits"))));
}

}  // namespace
}  // namespace usertest
