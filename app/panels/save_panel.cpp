/*
 * Edits the save settings in two groups of boxes and composes file names from them. The widgets
 * themselves hold the values: setParams fills them, getParams reads them back, and getFileName
 * starts from getParams, so a name follows what the page shows at that moment. The one other state
 * is m_counter, which images and videos share.
 */
#include "panels/save_panel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shell/build_constants.h"
#include "shell/map_loader.h"

// The layout must exist before makeHalf, which adds its group to it. The video half is built even
// when hidden, so its values still pass from setParams to getParams.
ZxSavePanel::ZxSavePanel(bool showChoice, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    m_image = makeHalf("ids_quicksave", true);
    m_video = makeHalf("ids_record", showChoice);
    layout->addStretch();
}

ZxSavePanel::Half ZxSavePanel::makeHalf(const char* titleId, bool visible) {
    auto* group = new QGroupBox(g_ml->value(titleId), this);
    auto* form = new QFormLayout(group);
    Half half{new QLineEdit, new QSpinBox, new QLineEdit, new QSpinBox, new QSpinBox};
    // These ranges match the rules below: sub-folder 0 to 2 in subFolder, naming 0 to 4 in
    // getFileName, type 0 to 3 in extension.
    half.subPath->setRange(0, 2);
    half.rules->setRange(0, 4);
    half.type->setRange(0, 3);
    form->addRow(g_ml->value("IDD_AUTO.base"), half.path);
    form->addRow(g_ml->value("IDD_AUTO.sub"), half.subPath);
    form->addRow(g_ml->value("IDD_AUTO.pre"), half.prefix);
    form->addRow(g_ml->value("IDD_AUTO.for"), half.rules);
    form->addRow(g_ml->value("ids_ftype"), half.type);
    static_cast<QVBoxLayout*>(layout())->addWidget(group);
    group->setVisible(visible);
    return half;
}

void ZxSavePanel::setParams(SSParam params) {
    // The boxes widen to any stored value: nothing checks the range on read.
    const auto show = [](QSpinBox* box, int value) {
        // QSpinBox clamps setValue to its range, so the range grows first: 7 in a 0 to 2 box
        // raises the maximum to 7, and getParams returns 7 unchanged.
        box->setMaximum(qMax(box->maximum(), value));
        box->setMinimum(qMin(box->minimum(), value));
        box->setValue(value);
    };
    m_image.path->setText(params.imagePath);
    show(m_image.subPath, params.imageSubPath);
    m_image.prefix->setText(params.imagePrefix);
    show(m_image.rules, params.imageRules);
    show(m_image.type, params.imageType);
    m_video.path->setText(params.videoPath);
    show(m_video.subPath, params.videoSubPath);
    m_video.prefix->setText(params.videoPrefix);
    show(m_video.rules, params.videoRules);
    show(m_video.type, params.videoType);
}

SSParam ZxSavePanel::getParams() const {
    SSParam params;
    params.imagePath = m_image.path->text();
    params.imageSubPath = m_image.subPath->value();
    params.imagePrefix = m_image.prefix->text();
    params.imageRules = m_image.rules->value();
    params.imageType = m_image.type->value();
    params.videoPath = m_video.path->text();
    params.videoSubPath = m_video.subPath->value();
    params.videoPrefix = m_video.prefix->text();
    params.videoRules = m_video.rules->value();
    params.videoType = m_video.type->value();
    return params;
}

namespace {

// For 5 March 2024, rule 1 gives /240305 and rule 2 gives /24/03/05; any other rule adds nothing,
// so files go straight into the base folder.
QString subFolder(int rule, const QDate& today) {
    if (rule == 1) return QLatin1Char('/') + today.toString(QStringLiteral("yyMMdd"));
    if (rule == 2)
        return QLatin1Char('/') + today.toString(QStringLiteral("yy")) + QLatin1Char('/') +
               today.toString(QStringLiteral("MM")) + QLatin1Char('/') +
               today.toString(QStringLiteral("dd"));
    return QString();
}

// For videos any type but 0 means .ser; an image type outside 0 to 3 falls back to .jpg.
QString extension(int type, bool video) {
    if (video) return type == 0 ? QStringLiteral(".mp4") : QStringLiteral(".ser");
    static const char* const kImage[] = {".jpg", ".png", ".tif", ".fits"};
    return QLatin1String(type >= 0 && type < 4 ? kImage[type] : ".jpg");
}

}  // namespace

QString ZxSavePanel::getFileName(bool video) {
    const SSParam params = getParams();
    const QString base = video ? params.videoPath : params.imagePath;
    const int subRule = video ? params.videoSubPath : params.imageSubPath;
    const int nameRule = video ? params.videoRules : params.imageRules;
    const QString folder = base + subFolder(subRule, QDate::currentDate());
    // The empty check comes first, so no folder is made for an empty base; with a sub-folder rule
    // the path would otherwise start at the root.
    if (base.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return QString();
    // Indexed by naming rule 0 to 3.
    static const char* const kTimeRules[] = {"yyMMddHHmmss", "yyyyMMddHHmmss", "yy-MM-dd-HH-mm-ss",
                                             "yyyy-MM-dd-HH-mm-ss"};
    QString namePart;
    if (nameRule >= 0 && nameRule < 4)
        namePart = QDateTime::currentDateTime().toString(QLatin1String(kTimeRules[nameRule]));
    else if (nameRule == 4)
        namePart = QStringLiteral("%1").arg(++m_counter, 4, 10, QLatin1Char('0'));
    const QString stem =
        folder + QLatin1Char('/') + (video ? params.videoPrefix : params.imagePrefix) + namePart;
    const QString suffix = extension(video ? params.videoType : params.imageType, video);
    QString candidate = stem + suffix;
    // If shot0001.jpg exists, shot0001(1).jpg is tried, then shot0001(2).jpg, until a name is
    // free.
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = stem + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + suffix;
    return candidate;
}
