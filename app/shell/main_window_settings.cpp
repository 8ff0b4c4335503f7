// The application settings store: read once while the window is built,
// written once when it closes.
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

#include "common/build_constants.h"
#include "common/language_table.h"
#include "measure/measure_bar.h"
#include "measure/shapes/measure_vocabulary.h"
#include "shell/main_window.h"

namespace {

// Moves the window's settings between its members and one QSettings store. loadSettings reads the
// single keys, then a flag per measurement column, then the pen and calibration arrays, through
// small typed readers that choose between stored value and default. saveSettings writes the same
// keys back, so a key renamed on one side alone loses its setting. shapeProperty serves the loaded
// pens by shape type, which is also their position in the list.
const QString kMeasureStatePrefix = QStringLiteral("MeasureState_");
const QString kPenArray = QStringLiteral("Default_Property");
const QString kCalibrationArray = QStringLiteral("Calibration");

// Loading and saving both build their store from this name and storeApplication, so the two always
// open the same one.
QString storeOrganisation() {
    return QString::fromLatin1(get__APP_ORG_NAME());
}
QString storeApplication() {
    return QString::fromLatin1(get__CFG_NAME());
}

// Typed reads: a missing key gives its default, a stored value that does
// not convert gives 0, false or the empty text.
int readInt(const QSettings& store, const QString& key, int fallback) {
    if (!store.contains(key)) return fallback;
    bool converted = false;
    const int value = store.value(key).toInt(&converted);
    // The fallback is for a missing key only: a stored "abc" gives 0 even where the fallback is
    // 320, so callers that need a range clamp the result.
    return converted ? value : 0;
}

double readReal(const QSettings& store, const QString& key, double fallback) {
    if (!store.contains(key)) return fallback;
    bool converted = false;
    const double value = store.value(key).toDouble(&converted);
    return converted ? value : 0;
}

bool readBool(const QSettings& store, const QString& key, bool fallback) {
    if (!store.contains(key)) return fallback;
    const QVariant value = store.value(key);
    // Some stores keep the type and return a real bool; INI files return text, which the lines
    // below interpret.
    if (value.type() == QVariant::Bool) return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true")) return true;
    bool converted = false;
    const int number = text.toInt(&converted);
    // "1" and "2" count as true, "0" as false, and a word such as "yes" does not convert and is
    // false too.
    return converted && number != 0;
}

QString readText(const QSettings& store, const QString& key, const QString& fallback) {
    return store.contains(key) ? store.value(key).toString() : fallback;
}

QColor readColour(const QSettings& store, const QString& key, const QColor& fallback) {
    if (!store.contains(key)) return fallback;
    const QVariant value = store.value(key);
    if (value.canConvert<QColor>()) return value.value<QColor>();
    // A stored value that cannot become a colour gives an invalid QColor, not the fallback, in
    // line with the other readers.
    return QColor();
}

}  // namespace

void MainWindow::loadSettings() {
    QSettings store(storeOrganisation(), storeApplication());
    // The readers take a const store. This is the same object under a const name, so the array
    // position set through store below also applies to reads through s.
    const QSettings& s = store;
    m_workDir = readText(s, QStringLiteral("DefaultWorkDir"), QDir::homePath());
    m_imgFmt = readText(s, QStringLiteral("DefaultImgFmt"), QStringLiteral("*.jpg"));
    m_triggerShowMode =
        static_cast<eTriggerShowMode>(readInt(s, QStringLiteral("Trigger_ShowMode"), 0));
    // At least one trigger tab is allowed: a stored 0, a negative number or unreadable text, which
    // readInt turns into 0, becomes 1.
    m_triggerTabLimit =
        qMax(1, readInt(s, QStringLiteral("Trigger_TabLimit"), kDefaultTriggerTabLimit));
    m_calibrationIndex = readInt(s, QStringLiteral("CalibrationIndex"), 1);
    m_withLayer = readBool(s, QStringLiteral("MeasureWithLayer"), true);
    m_panelWidth = readInt(s, QStringLiteral("PanelWidth"), DpiScale(320));

    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    m_saveParam.imagePath = readText(s, QStringLiteral("SavePath_Image"), pictures);
    m_saveParam.imageSubPath = readInt(s, QStringLiteral("SaveSubPath_Image"), 0);
    m_saveParam.imagePrefix = readText(s, QStringLiteral("SavePrefix_Image"), QString());
    m_saveParam.imageRules = readInt(s, QStringLiteral("SaveRules_Image"), 4);
    m_saveParam.imageType = readInt(s, QStringLiteral("SaveType_Image"), 0);
    m_saveParam.videoPath = readText(s, QStringLiteral("SavePath_Video"), movies);
    m_saveParam.videoSubPath = readInt(s, QStringLiteral("SaveSubPath_Video"), 0);
    m_saveParam.videoPrefix = readText(s, QStringLiteral("SavePrefix_Video"), QString());
    m_saveParam.videoRules = readInt(s, QStringLiteral("SaveRules_Video"), 4);
    m_saveParam.videoType = readInt(s, QStringLiteral("SaveType_Video"), 0);

    m_ioParam.debouncerTimeIso = readInt(s, QStringLiteral("DebouncerTime_ISO"), 0);
    m_ioParam.debouncerTimeG0 = readInt(s, QStringLiteral("DebouncerTime_G0"), 0);
    m_ioParam.triggerDelay = readInt(s, QStringLiteral("TriggerDelay"), 0);
    m_ioParam.strobeDelayTime = readInt(s, QStringLiteral("StrobeDelayTime"), 0);
    m_ioParam.strobeDuration = readInt(s, QStringLiteral("StrobeDuration"), 0);
    // The default comes from a fresh IOParam, so the structure's own initial value is not repeated
    // here.
    m_ioParam.counterValue = readInt(s, QStringLiteral("CounterValue"), IOParam().counterValue);
    m_ioParam.userValue = readInt(s, QStringLiteral("UserValue"), 0);
    m_lang = readText(s, QStringLiteral("SettingLang"), QString());

    // The width is clamped after reading, so unreadable text, read as 0, ends at DpiScale(320) and
    // an oversized value at DpiScale(640).
    m_panelWidth = qBound(DpiScale(320), m_panelWidth, DpiScale(640));
    // The system locale decides only while no language is stored. saveSettings stores the result,
    // so a language found here is kept for later starts even if the locale changes.
    if (m_lang.isEmpty()) m_lang = languageForLocale(QLocale::system());

    // The states follow the order of getInfoList(false), one per column, and saveSettings pairs
    // them up by position again. A column without a stored key starts as true.
    m_measureStates.clear();
    for (const QString& key : getInfoList(false))
        m_measureStates.append(readBool(s, kMeasureStatePrefix + key, true));

    // Every drawable type gets its pen, however few entries the store holds.
    m_shapeProps.clear();
    // The stored size is ignored on purpose, as the loop runs over the pen types. QSettings
    // numbers array entries from 1, so type 0 is read from Default_Property/1/DefaultColor, and an
    // absent entry falls back key by key.
    store.beginReadArray(kPenArray);
    for (int type = 0; type < kDefaultPenCount; ++type) {
        store.setArrayIndex(type);
        tagShapeProperty prop;
        // The type is not stored: the position in the array stands for it. Reordering the shape
        // types would hand stored pens to other shapes.
        prop.type = type;
        prop.color = readColour(s, QStringLiteral("DefaultColor"),
                                getDefColor(static_cast<eShapeType>(type)));
        prop.penWidth = readInt(s, QStringLiteral("DefaultWidth"), 0);
        prop.penStyle = readInt(s, QStringLiteral("DefaultStyle"), PenSolid);
        m_shapeProps.append(prop);
    }
    // The array has to be closed before the next one is opened, or the calibration keys would be
    // looked up inside the pen array.
    store.endArray();

    m_calibrations.clear();
    // Here the stored size does count: without a stored array it is 0 and the list stays empty.
    const int count = store.beginReadArray(kCalibrationArray);
    for (int i = 0; i < count; ++i) {
        store.setArrayIndex(i);
        Calibration calibration;
        calibration.magnification = readText(s, QStringLiteral("Magnification"), QString());
        calibration.resolution = readReal(s, QStringLiteral("Resolution"), 0);
        calibration.unit = readInt(s, QStringLiteral("Unit"), UnitPx);
        m_calibrations.append(calibration);
    }
    store.endArray();
}

// Writes what loadSettings reads, under the same keys. The store is local, and QSettings writes
// pending changes out when it is destroyed at the end.
void MainWindow::saveSettings() {
    QSettings store(storeOrganisation(), storeApplication());
    store.setValue(QStringLiteral("DefaultWorkDir"), m_workDir);
    store.setValue(QStringLiteral("DefaultImgFmt"), m_imgFmt);
    store.setValue(QStringLiteral("Trigger_ShowMode"), static_cast<int>(m_triggerShowMode));
    store.setValue(QStringLiteral("Trigger_TabLimit"), m_triggerTabLimit);
    // The index is taken from the measure bar, not from m_calibrationIndex, which loadSettings
    // filled, so the bar must still exist when this runs.
    store.setValue(QStringLiteral("CalibrationIndex"), m_measureBar->magnifyIndex());
    store.setValue(QStringLiteral("MeasureWithLayer"), m_withLayer);
    store.setValue(QStringLiteral("PanelWidth"), m_panelWidth);
    store.setValue(QStringLiteral("SavePath_Image"), m_saveParam.imagePath);
    store.setValue(QStringLiteral("SaveSubPath_Image"), m_saveParam.imageSubPath);
    store.setValue(QStringLiteral("SavePrefix_Image"), m_saveParam.imagePrefix);
    store.setValue(QStringLiteral("SaveRules_Image"), m_saveParam.imageRules);
    store.setValue(QStringLiteral("SaveType_Image"), m_saveParam.imageType);
    store.setValue(QStringLiteral("SavePath_Video"), m_saveParam.videoPath);
    store.setValue(QStringLiteral("SaveSubPath_Video"), m_saveParam.videoSubPath);
    store.setValue(QStringLiteral("SavePrefix_Video"), m_saveParam.videoPrefix);
    store.setValue(QStringLiteral("SaveRules_Video"), m_saveParam.videoRules);
    store.setValue(QStringLiteral("SaveType_Video"), m_saveParam.videoType);
    store.setValue(QStringLiteral("DebouncerTime_ISO"), m_ioParam.debouncerTimeIso);
    store.setValue(QStringLiteral("DebouncerTime_G0"), m_ioParam.debouncerTimeG0);
    store.setValue(QStringLiteral("TriggerDelay"), m_ioParam.triggerDelay);
    store.setValue(QStringLiteral("StrobeDelayTime"), m_ioParam.strobeDelayTime);
    store.setValue(QStringLiteral("StrobeDuration"), m_ioParam.strobeDuration);
    store.setValue(QStringLiteral("CounterValue"), m_ioParam.counterValue);
    store.setValue(QStringLiteral("UserValue"), m_ioParam.userValue);
    store.setValue(QStringLiteral("SettingLang"), m_lang);

    // Column states of another length than the column list leave the stored
    // ones alone.
    const QStringList columns = getInfoList(false);
    if (!columns.isEmpty() && m_measureStates.size() == columns.size())
        for (int i = 0; i < columns.size(); ++i)
            store.setValue(kMeasureStatePrefix + columns[i], m_measureStates[i]);

    // Arrays are rewritten whole, so no entry of a longer old list stays.
    store.remove(kPenArray);
    // Giving the size up front records it even for an empty list, where no entry would be written
    // to derive it from.
    store.beginWriteArray(kPenArray, m_shapeProps.size());
    for (int i = 0; i < m_shapeProps.size(); ++i) {
        store.setArrayIndex(i);
        // Only colour, width and style are written; the type is implied by the index, as
        // loadSettings expects.
        store.setValue(QStringLiteral("DefaultColor"), m_shapeProps[i].color);
        store.setValue(QStringLiteral("DefaultWidth"), m_shapeProps[i].penWidth);
        store.setValue(QStringLiteral("DefaultStyle"), m_shapeProps[i].penStyle);
    }
    store.endArray();

    store.remove(kCalibrationArray);
    // The list may have shrunk: after going from five entries to three, the removal above keeps
    // the fourth and fifth from lingering in the store.
    store.beginWriteArray(kCalibrationArray, m_calibrations.size());
    for (int i = 0; i < m_calibrations.size(); ++i) {
        store.setArrayIndex(i);
        store.setValue(QStringLiteral("Magnification"), m_calibrations[i].magnification);
        store.setValue(QStringLiteral("Resolution"), m_calibrations[i].resolution);
        store.setValue(QStringLiteral("Unit"), m_calibrations[i].unit);
    }
    store.endArray();
}

tagShapeProperty MainWindow::shapeProperty(int type) const {
    // loadSettings adds the pens in type order from 0, which is what lets the type serve as the
    // index. Negative types and those past the end go to unstoredShapeProperty.
    if (type >= 0 && type < m_shapeProps.size()) return m_shapeProps[type];
    return unstoredShapeProperty(type);
}
