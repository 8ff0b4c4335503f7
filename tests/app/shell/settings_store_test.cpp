// The settings store as the main window reads it at construction and writes
// it at close, checked through the store's file read without QSettings.
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

#include "common/build_constants.h"
#include "common/language_table.h"
#include "measure/measure_bar.h"
#include "measure/shapes/measure_env.h"
#include "measure/shapes/measure_vocabulary.h"
#include "shell/main_window.h"
#include "tests/app/support/app_test_support.h"

namespace {

using Access = MainWindowTestAccess;

// QSettings cannot be copied, and returning it by value works only because the object is built
// directly in the caller's place. Used as a temporary, as in store().setValue(...), it is
// destroyed at the end of the statement, which writes the value out before a window is opened.
QSettings store() {
    return QSettings(QString::fromLatin1(get__APP_ORG_NAME()),
                     QString::fromLatin1(get__CFG_NAME()));
}

// Each test starts from an empty store and leaves one behind. The usual course is to fill the
// store, open a window, which reads it, and close the window, which writes it; the result is then
// read from the file itself, so that a mistake shared by the reading and writing code cannot hide.
class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { apptest::clearStore(); }
    void TearDown() override { apptest::clearStore(); }

    // A window built on what the store holds now.
    std::unique_ptr<MainWindow> openWindow() { return std::make_unique<MainWindow>(nullptr); }
    // Builds a window, lets `change` act on it, and closes it.
    void runAndClose(const std::function<void(MainWindow&)>& change = {}) {
        // The order matters: the window takes in the store when it is built, the change then acts
        // on its values in memory, and close() writes them. A change made after close() would not
        // reach the file through this call.
        auto window = openWindow();
        if (change) change(*window);
        window->close();
    }
};

TEST_F(SettingsStoreTest, AnEmptyStoreGivesTheDefaults) {
    auto window = openWindow();
    EXPECT_EQ(window->workDir(), QDir::homePath());
    EXPECT_EQ(window->imgFmt(), QStringLiteral("*.jpg"));
    EXPECT_EQ(window->triggerShowMode(), TriggerShowLive);
    EXPECT_EQ(window->calibrationIndex(), 1);
    EXPECT_TRUE(window->withLayer());
    EXPECT_EQ(window->panelWidth(), 320);
    const SSParam& save = window->saveParam();
    EXPECT_EQ(save.imagePath, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    EXPECT_EQ(save.videoPath, QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    EXPECT_TRUE(save.imagePrefix.isEmpty());
    EXPECT_EQ(save.imageRules, 4);
    EXPECT_EQ(save.videoRules, 4);
    // One sum checks four fields at once. It is zero when each of them has its default of 0.
    EXPECT_EQ(save.imageSubPath + save.imageType + save.videoSubPath + save.videoType, 0);
    EXPECT_EQ(window->ioParam(), IOParam());
    EXPECT_EQ(window->language(), languageForLocale(QLocale::system()));
    // The expected number of column states comes from the column list itself, so adding a column
    // does not call for a new number here.
    ASSERT_EQ(window->measureStates().size(), getInfoList(false).size());
    EXPECT_FALSE(window->measureStates().contains(false));
    EXPECT_TRUE(window->calibrations().isEmpty());
    // The size is asserted, not just expected, because the loop below indexes all 25 entries.
    ASSERT_EQ(window->shapeProps().size(), 25);
    for (int type = 0; type < 25; ++type) {
        const tagShapeProperty& pen = window->shapeProps()[type];
        // A pen's position in the list is its shape type, and the other tests and shapeProperty()
        // count on that.
        EXPECT_EQ(pen.type, type);
        EXPECT_EQ(pen.color, getDefColor(static_cast<eShapeType>(type)));
        EXPECT_EQ(pen.penWidth, 0);
        EXPECT_EQ(pen.penStyle, 0);
    }
}

TEST_F(SettingsStoreTest, StoredValuesAreReadWithTheirTypeAndClamps) {
    // The panel width is held between 320 and 640: 100 becomes 320, 1000 becomes 640, 500 stays,
    // and the text "wide" ends at 320 too. The text "x" must read as false for the layer switch,
    // although QVariant::toBool would call it true, so a plain toBool is no replacement for the
    // reading code.
    const struct {
        const char* key;
        QVariant stored;
        std::function<QVariant(const MainWindow&)> read;
        QVariant expected;
    } cases[] = {
        {"PanelWidth", 100, [](const MainWindow& w) { return w.panelWidth(); }, 320},
        {"PanelWidth", 1000, [](const MainWindow& w) { return w.panelWidth(); }, 640},
        {"PanelWidth", 500, [](const MainWindow& w) { return w.panelWidth(); }, 500},
        {"PanelWidth", "wide", [](const MainWindow& w) { return w.panelWidth(); }, 320},
        {"Trigger_ShowMode", "x", [](const MainWindow& w) { return int(w.triggerShowMode()); }, 0},
        {"Trigger_ShowMode", 2, [](const MainWindow& w) { return int(w.triggerShowMode()); }, 2},
        {"MeasureWithLayer", "x", [](const MainWindow& w) { return w.withLayer(); }, false},
        {"MeasureWithLayer", false, [](const MainWindow& w) { return w.withLayer(); }, false},
        {"CalibrationIndex", 0, [](const MainWindow& w) { return w.calibrationIndex(); }, 0},
        {"SettingLang", "xx", [](const MainWindow& w) { return w.language(); }, "xx"},
        {"SettingLang", "de", [](const MainWindow& w) { return w.language(); }, "de"},
        {"DefaultWorkDir", "/data/x", [](const MainWindow& w) { return w.workDir(); }, "/data/x"},
        {"TriggerDelay", 1500, [](const MainWindow& w) { return w.ioParam().triggerDelay; }, 1500},
        {"CounterValue", 12, [](const MainWindow& w) { return w.ioParam().counterValue; }, 12},
        {"SaveRules_Video", 7, [](const MainWindow& w) { return w.saveParam().videoRules; }, 7},
    };
    for (const auto& c : cases) {
        // Several rows share a key, so the trace names the stored value too, as in
        // "PanelWidth=100".
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored.toString().toStdString());
        // The fixture clears the store once per test, not once per row. Without this line the keys
        // of earlier rows would still be there when the next window is built.
        apptest::clearStore();
        store().setValue(QLatin1String(c.key), c.stored);
        auto window = openWindow();
        EXPECT_EQ(c.read(*window), c.expected);
    }
}

TEST_F(SettingsStoreTest, TheLocaleGivesTheLanguageCode) {
    // Only Chinese and Portuguese depend on the country: Taiwan, Hong Kong and Macau give "hant"
    // and the other Chinese rows "hans", while Brazil gives "ptbr" and Portugal "pt". Elsewhere
    // the language decides alone, so Austria gives "de". Dutch and the C locale have no code of
    // their own and fall back to "en".
    const struct {
        QLocale::Language language;
        QLocale::Country country;
        const char* code;
    } cases[] = {
        {QLocale::German, QLocale::Germany, "de"},
        {QLocale::German, QLocale::Austria, "de"},
        {QLocale::Chinese, QLocale::Taiwan, "hant"},
        {QLocale::Chinese, QLocale::HongKong, "hant"},
        {QLocale::Chinese, QLocale::Macau, "hant"},
        {QLocale::Chinese, QLocale::China, "hans"},
        {QLocale::Chinese, QLocale::Singapore, "hans"},
        {QLocale::Portuguese, QLocale::Brazil, "ptbr"},
        {QLocale::Portuguese, QLocale::Portugal, "pt"},
        {QLocale::Bulgarian, QLocale::Bulgaria, "bg"},
        {QLocale::Catalan, QLocale::Spain, "ca"},
        {QLocale::French, QLocale::Canada, "fr"},
        {QLocale::Indonesian, QLocale::Indonesia, "id"},
        {QLocale::Italian, QLocale::Italy, "it"},
        {QLocale::Japanese, QLocale::Japan, "ja"},
        {QLocale::Korean, QLocale::SouthKorea, "ko"},
        {QLocale::Polish, QLocale::Poland, "pl"},
        {QLocale::Russian, QLocale::Russia, "ru"},
        {QLocale::Spanish, QLocale::Mexico, "es"},
        {QLocale::Thai, QLocale::Thailand, "th"},
        {QLocale::Turkish, QLocale::Turkey, "tr"},
        {QLocale::Ukrainian, QLocale::Ukraine, "uk"},
        {QLocale::English, QLocale::UnitedKingdom, "en"},
        {QLocale::Dutch, QLocale::Netherlands, "en"},
        {QLocale::C, QLocale::AnyCountry, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = languageForLocale(QLocale(c.language, c.country));
        EXPECT_EQ(code, QLatin1String(c.code));
        // A derived code must also be in the language table, or the settings dialog could not
        // check a button for it.
        EXPECT_TRUE(isLanguageCode(code));
    }
}

TEST_F(SettingsStoreTest, ADerivedLanguageIsStoredAtClose) {
    // Nothing is changed in this run, so the code written at close is the one the window derived
    // from the system locale while it was built. From then on the stored code is used, even if the
    // locale changes.
    runAndClose();
    EXPECT_EQ(apptest::readStoreFile().value(QStringLiteral("SettingLang")),
              languageForLocale(QLocale::system()));
}

// Opening and closing a window hands an unknown code back exactly as it was read. It is neither
// replaced by the locale's code nor emptied, which happens only when the settings dialog is
// accepted without a choice.
TEST_F(SettingsStoreTest, ACodeOutsideTheTableStaysStored) {
    store().setValue(QStringLiteral("SettingLang"), QStringLiteral("../x"));
    runAndClose();
    EXPECT_EQ(apptest::readStoreFile().value(QStringLiteral("SettingLang")),
              QStringLiteral("../x"));
}

TEST_F(SettingsStoreTest, AShortPenArrayStillGivesEveryDrawableTypeItsPen) {
    {
        QSettings s = store();
        // No size is given, so QSettings works it out from the highest index used and stores 3 at
        // endArray().
        s.beginWriteArray(QStringLiteral("Default_Property"));
        for (int i = 0; i < 3; ++i) {
            s.setArrayIndex(i);
            s.setValue(QStringLiteral("DefaultColor"), QColor(Qt::cyan));
            // The widths differ, 1, 2 and 3, so that the check of entry 2 for width 3 also shows
            // that the entries are not shifted by one when they are read.
            s.setValue(QStringLiteral("DefaultWidth"), i + 1);
            s.setValue(QStringLiteral("DefaultStyle"), 2);
        }
        s.endArray();
    }
    auto window = openWindow();
    ASSERT_EQ(window->shapeProps().size(), 25);
    EXPECT_EQ(window->shapeProps()[2].color, QColor(Qt::cyan));
    EXPECT_EQ(window->shapeProps()[2].penWidth, 3);
    EXPECT_EQ(window->shapeProps()[2].penStyle, 2);
    // Types 3 to 24 have no stored entry and must fall back to their default colour and width 0,
    // while the three stored pens keep their values.
    for (int type = 3; type < 25; ++type) {
        EXPECT_EQ(window->shapeProps()[type].color, getDefColor(static_cast<eShapeType>(type)));
        EXPECT_EQ(window->shapeProps()[type].penWidth, 0);
    }
}

// The cross-hair types have no stored pen; they, and anything past them, get
// their default pen from the same accessor instead of a read past the list.
// The cross-hairs draw in a colour of their own.
TEST_F(SettingsStoreTest, EveryShapeTypeHasAPen) {
    auto window = openWindow();
    // These are the first, a middle and the last index of the stored list, where the accessor must
    // agree with the list itself.
    for (int type : {0, 5, 24}) EXPECT_EQ(window->shapeProperty(type), window->shapeProps()[type]);
    for (int type : {25, 26, 27, 1000, -1}) {
        SCOPED_TRACE(type);
        const tagShapeProperty pen = window->shapeProperty(type);
        const bool crossHair = type == CrossHLine || type == CrossVLine;
        // The returned pen carries the type that was asked for, even for -1 or 1000, so the caller
        // gets a complete pen and not a blank one.
        EXPECT_EQ(pen.type, type);
        // Only the two cross-hair types have a usable colour here; for the other numbers the
        // default colour is an invalid QColor.
        EXPECT_EQ(pen.color.isValid(), crossHair);
        EXPECT_EQ(pen.color,
                  crossHair ? crossHairColor() : getDefColor(static_cast<eShapeType>(type)));
        EXPECT_EQ(pen.penWidth, 0);
        EXPECT_EQ(pen.penStyle, PenSolid);
    }
}

TEST_F(SettingsStoreTest, TheWindowsValuesAreWrittenAtClose) {
    runAndClose([](MainWindow& w) {
        Access::panelWidth(w) = 700;  // kept for this run, clamped at the next
        Access::calibrations(w) = {{QStringLiteral("10X"), 2.5e6, UnitUm},
                                   {QStringLiteral("40X"), 1e7, UnitMm}};
        // Position 4 is the column stored under MeasureState_Label, so the order of the states in
        // memory and the names of the keys have to stay in step.
        Access::measureStates(w)[4] = false;
        Access::shapeProps(w)[1].penWidth = 3;
        Access::language(w) = QStringLiteral("ptbr");
    });
    // The file is read as text, so numbers and switches are compared as strings, "700" and
    // "false", and the resolution is converted before it is compared.
    const auto file = apptest::readStoreFile();
    EXPECT_EQ(file.value("PanelWidth"), "700");
    EXPECT_EQ(file.value("SettingLang"), "ptbr");
    EXPECT_EQ(file.value("DefaultImgFmt"), "*.jpg");
    EXPECT_EQ(file.value("SaveRules_Image"), "4");
    EXPECT_EQ(file.value("MeasureWithLayer"), "true");
    EXPECT_EQ(file.value("MeasureState_Label"), "false");
    EXPECT_EQ(file.value("MeasureState_Visible"), "true");
    EXPECT_EQ(file.value("Calibration/size"), "2");
    EXPECT_EQ(file.value("Calibration/1/Magnification"), "10X");
    EXPECT_EQ(file.value("Calibration/2/Resolution").toDouble(), 1e7);
    EXPECT_EQ(file.value("Calibration/2/Unit"), "3");
    EXPECT_EQ(file.value("Default_Property/size"), "25");
    // QSettings numbers array entries from 1 in the file, so the pen at index 1 in memory is found
    // under 2. For the same reason the 25 pens end at key 25, and key 26 must not exist.
    EXPECT_EQ(file.value("Default_Property/2/DefaultWidth"), "3");
    EXPECT_TRUE(file.contains("Default_Property/25/DefaultColor"));
    EXPECT_FALSE(file.contains("Default_Property/26/DefaultColor"));

    auto window = openWindow();
    // The file holds 700, but the limit of 640 is applied when the value is read, so the narrower
    // width appears only in the new window.
    EXPECT_EQ(window->panelWidth(), 640);
    EXPECT_EQ(window->calibrations().size(), 2);
    EXPECT_EQ(window->calibrations()[0].resolution, 2.5e6);
    EXPECT_FALSE(window->measureStates()[4]);
    EXPECT_EQ(window->shapeProps()[1].penWidth, 3);
}

// The stored index is what the magnification box shows at close.
TEST_F(SettingsStoreTest, TheCalibrationIndexComesFromTheMagnificationBox) {
    const struct {
        int stored;
        // With two magnifications stored, the box goes up to index 2, so a stored 5 shows as 2.
        // Since close() saves what the box shows, the 5 in the file is then replaced by 2.
        int shown;
    } cases[] = {{2, 2}, {1, 1}, {0, 0}, {5, 2}};  // beyond the list: its last entry
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        apptest::clearStore();
        {
            QSettings s = store();
            s.beginWriteArray(QStringLiteral("Calibration"));
            for (int i = 0; i < 2; ++i) {
                s.setArrayIndex(i);
                // The names "0" and "1" are the only field written, which is enough here because
                // the test looks at the number of entries and not at their values.
                s.setValue(QStringLiteral("Magnification"), QString::number(i));
            }
            s.endArray();
            s.setValue(QStringLiteral("CalibrationIndex"), c.stored);
        }
        // The window is built after the block above has ended, when the destructor of the settings
        // object has written the array and the index.
        auto window = openWindow();
        EXPECT_EQ(Access::measureBar(*window)->magnifyIndex(), c.shown);
        window->close();
        EXPECT_EQ(apptest::readStoreFile().value("CalibrationIndex").toInt(), c.shown);
    }
}

TEST_F(SettingsStoreTest, ArraysAreRewrittenWithoutStaleEntries) {
    runAndClose([](MainWindow& w) {
        Access::calibrations(w) = {
            {QStringLiteral("a"), 1, 1}, {QStringLiteral("b"), 2, 2}, {QStringLiteral("c"), 3, 3}};
    });
    // The first run left three entries in the file and this one saves an empty list over them.
    // Writing only a size of 0 would leave keys such as Calibration/3/Unit behind.
    runAndClose([](MainWindow& w) { Access::calibrations(w).clear(); });
    const auto file = apptest::readStoreFile();
    EXPECT_EQ(file.value("Calibration/size"), "0");
    // Old entries do not show in the size, so each key is examined, and under "Calibration/" only
    // the size itself may remain.
    for (auto it = file.begin(); it != file.end(); ++it)
        EXPECT_FALSE(it.key().startsWith("Calibration/") && it.key() != "Calibration/size")
            << it.key().toStdString();
    EXPECT_TRUE(openWindow()->calibrations().isEmpty());
}

TEST_F(SettingsStoreTest, ColumnStatesOfAnotherLengthLeaveTheStoredOnes) {
    store().setValue(QStringLiteral("MeasureState_Area"), false);
    // Two states do not match the number of columns, so close() writes none of them. The stored
    // false for the area column survives, and no key for the visible column appears although its
    // state in the short list was true.
    runAndClose([](MainWindow& w) { Access::measureStates(w) = {true, true}; });
    const auto file = apptest::readStoreFile();
    EXPECT_EQ(file.value("MeasureState_Area"), "false");
    EXPECT_FALSE(file.contains("MeasureState_Visible"));
}

}  // namespace
