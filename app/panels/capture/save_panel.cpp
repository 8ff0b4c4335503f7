/*
 * Lets the user choose folder, sub-folder, naming rule, prefix and file type, once for images and
 * once for videos, and builds file names from them. Both sets live in m_params; half() picks one,
 * and the radio buttons decide which of them the widgets show and their slots change. setParams
 * stores the limited values and fills the widgets through setImageMode. getFileName creates the
 * folder, cleans the prefix, adds the time or counter text and picks a name not yet taken, or
 * returns an empty string on failure.
 */
#include "panels/capture/save_panel.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <iterator>

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

// The index is the stored image type and the position in the type list, so a new type belongs at
// the end.
const char* const kImageTypes[] = {"jpg", "png", "tif", "fits"};
// Entry for entry the same order as kTimeLabels, as the combo index picks the pattern. In these Qt
// patterns MM is the month and mm the minute, the other way round in the labels.
const char* const kTimeRules[] = {"yyMMddHHmmss", "yyyyMMddHHmmss", "yy-MM-dd-HH-mm-ss",
                                  "yyyy-MM-dd-HH-mm-ss"};
const char* const kTimeLabels[] = {"yymmddHHMMSS", "yyyymmddHHMMSS", "yy-mm-dd-HH-MM-SS",
                                   "yyyy-mm-dd-HH-MM-SS"};
// The index that follows the four time rules; it moves if a time rule is added.
constexpr int kCounterRule = 4;
constexpr int kMaxSubPath = 2;
constexpr int kMaxImageType = static_cast<int>(std::size(kImageTypes)) - 1;
constexpr int kMaxVideoType = 1;  // 0 mp4, 1 the other video writer

int clamped(int value, int high) {
    return qBound(0, value, high);
}

// Pads to four digits and cuts nothing: 7 gives 0007, 12345 stays 12345.
QString counterText(int value) {
    return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
}

bool isReserved(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\<>:\"|?*").contains(c);
}

QGroupBox* makeGroup(const char* titleId, QGridLayout*& grid) {
    auto* group = new QGroupBox(g_ml->value(titleId));
    grid = new QGridLayout(group);
    grid->setContentsMargins(10, 10, 10, 10);
    return group;
}

}  // namespace

ZxSavePanel::ZxSavePanel(bool showChoice, QWidget* parent)
    : QWidget(parent), m_clock([] { return QDateTime::currentDateTime(); }) {
    initPanel(showChoice);
}

void ZxSavePanel::initPanel(bool showChoice) {
    m_imageChoice = new QRadioButton(g_ml->value("ids_quicksave"));
    m_videoChoice = new QRadioButton(g_ml->value("ids_record"));
    m_imageChoice->setChecked(true);

    QGridLayout* folderGrid = nullptr;
    QGroupBox* folderGroup = makeGroup("IDD_AUTO.dir", folderGrid);
    m_path = new QLineEdit(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    m_path->setEnabled(false);  // changed only through the browse button
    m_browse = new QPushButton(QStringLiteral("..."));
    m_browse->setFocusPolicy(Qt::NoFocus);
    m_subPath = new QComboBox;
    m_subPath->addItem(g_ml->value("ids_none"));
    m_subPath->addItem(g_ml->value("ids_date") + QStringLiteral("(YYMMDD)"));
    m_subPath->addItem(g_ml->value("ids_year") + QStringLiteral("(YYYY)\\") +
                       g_ml->value("ids_month") + QStringLiteral("(MM)\\") +
                       g_ml->value("ids_day") + QStringLiteral("(DD)"));
    folderGrid->addWidget(new QLabel(g_ml->value("IDD_AUTO.base")), 1, 0);
    folderGrid->addWidget(m_path, 1, 1, 1, 6);
    folderGrid->addWidget(m_browse, 1, 7);
    folderGrid->addWidget(new QLabel(g_ml->value("IDD_AUTO.sub")), 2, 0);
    folderGrid->addWidget(m_subPath, 2, 1, 1, 7);

    QGridLayout* fileGrid = nullptr;
    QGroupBox* fileGroup = makeGroup("ids_file", fileGrid);
    m_rules = new QComboBox;
    for (const char* label : kTimeLabels) m_rules->addItem(QLatin1String(label));
    m_rules->addItem(g_ml->value("ids_nameformatnnnn"));
    // Set before the signals are connected further down, so the slots do not write this default
    // into m_params.
    m_rules->setCurrentIndex(kCounterRule);
    m_prefix = new QLineEdit;
    m_type = new QComboBox;
    fileGrid->addWidget(new QLabel(g_ml->value("IDD_AUTO.for")), 1, 0);
    fileGrid->addWidget(m_rules, 1, 1, 1, 7);
    fileGrid->addWidget(new QLabel(g_ml->value("IDD_AUTO.pre")), 2, 0);
    fileGrid->addWidget(m_prefix, 2, 1, 1, 7);
    fileGrid->addWidget(new QLabel(g_ml->value("ids_ftype")), 3, 0);
    fileGrid->addWidget(m_type, 3, 1, 1, 7);

    m_example = new QLabel(QStringLiteral("0001.png"));
    m_example->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    if (showChoice) {
        layout->addSpacing(1);
        layout->addWidget(m_imageChoice);
        layout->addWidget(m_videoChoice);
    } else {
        // The hidden buttons still hold the image or video choice that videoShown and setParams
        // read; as they are in no layout, the parent set here is what deletes them.
        m_imageChoice->setParent(this);
        m_videoChoice->setParent(this);
        m_imageChoice->hide();
        m_videoChoice->hide();
    }
    layout->addSpacing(1);
    layout->addWidget(folderGroup);
    layout->addSpacing(2);
    layout->addWidget(fileGroup);
    layout->addSpacing(2);
    layout->addWidget(m_example);
    layout->addStretch();

    connect(m_prefix, &QLineEdit::textChanged, this, &ZxSavePanel::onCurPrefixChanged);
    connect(m_browse, &QPushButton::clicked, this, &ZxSavePanel::onBrowsePath);
    connect(m_subPath, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZxSavePanel::onCurSubPathChanged);
    connect(m_rules, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZxSavePanel::onCurRulesChanged);
    connect(m_imageChoice, &QRadioButton::clicked, this, &ZxSavePanel::onImageClicked);
    connect(m_videoChoice, &QRadioButton::clicked, this, &ZxSavePanel::onVideoClicked);
}

// The members of the result refer into m_params, so an assignment through them, even through a
// const Half, changes the stored set. The order in the braces must match Half's own.
ZxSavePanel::Half ZxSavePanel::half(bool video) {
    SSParam& p = m_params;
    if (video) return {p.videoPath, p.videoSubPath, p.videoPrefix, p.videoRules, p.videoType};
    return {p.imagePath, p.imageSubPath, p.imagePrefix, p.imageRules, p.imageType};
}

bool ZxSavePanel::videoShown() const {
    return m_videoChoice->isChecked();
}

// Limits the indexes before the widgets use them: an image type of 9 becomes 3, a negative rule 0.
// The widgets are refilled last, from the values just stored.
void ZxSavePanel::setParams(SSParam params) {
    params.imageSubPath = clamped(params.imageSubPath, kMaxSubPath);
    params.videoSubPath = clamped(params.videoSubPath, kMaxSubPath);
    params.imageRules = clamped(params.imageRules, kCounterRule);
    params.videoRules = clamped(params.videoRules, kCounterRule);
    params.imageType = clamped(params.imageType, kMaxImageType);
    params.videoType = clamped(params.videoType, kMaxVideoType);
    m_params = params;
    setImageMode(m_imageChoice->isChecked());
}

// Pairs of dots are replaced first and the cut to kMaxPrefix comes last: "../a:b" becomes "_/a:b",
// then "__a_b". Single dots stay.
QString ZxSavePanel::cleanPrefix(const QString& prefix) {
    QString clean = prefix;
    clean.replace(QStringLiteral(".."), QStringLiteral("_"));
    for (QChar& c : clean)
        if (isReserved(c)) c = QLatin1Char('_');
    return clean.left(kMaxPrefix);
}

// The result starts with a slash, ready to follow the base folder: rule 1 gives one folder for the
// day, rule 2 nested year, month and day folders, and other rules nothing.
QString ZxSavePanel::getSubPathString(const int& rule) const {
    const QDate today = m_clock().date();
    if (rule == 1) return QLatin1Char('/') + today.toString(QStringLiteral("yyMMdd"));
    if (rule == 2) return QLatin1Char('/') + today.toString(QStringLiteral("yy/MM/dd"));
    return QString();
}

QString ZxSavePanel::getPath(bool video) {
    const Half h = half(video);
    return h.path + getSubPathString(h.subPath);
}

// With the counter rule each call uses up a number: a counter at 6 becomes 7 and gives 0007. Call
// it once per file name.
QString ZxSavePanel::getRuleString(const int& rule) {
    if (rule >= 0 && rule < kCounterRule)
        return m_clock().toString(QLatin1String(kTimeRules[rule]));
    if (rule == kCounterRule) return counterText(++m_counter);
    return QString();
}

QString ZxSavePanel::getTypeString(const int& type, bool video) {
    if (video) return type == 0 ? QStringLiteral(".mp4") : QStringLiteral(".ser");
    return QLatin1Char('.') +
           QLatin1String(type >= 0 && type <= kMaxImageType ? kImageTypes[type] : kImageTypes[0]);
}

QString ZxSavePanel::appendSuffix(bool video, const QString& base) {
    return base + getTypeString(half(video).type, video);
}

// With shot.png and shot(1).png on disk, base "shot" gives shot(2).png. It only looks for a free
// name and creates no file.
QString ZxSavePanel::fixDuplicate(bool video, const QString& base) {
    const QString suffix = getTypeString(half(video).type, video);
    QString candidate = base + suffix;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + suffix;
    return candidate;
}

QString ZxSavePanel::getFileName(bool video) {
    const Half h = half(video);
    // An empty base folder would put the sub-folders at the root.
    if (h.path.trimmed().isEmpty()) return QString();
    const QString folder = getPath(video);
    // mkpath also succeeds when the folder is there already; a failure gives the empty name that
    // callers must check for.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return QString();
    const QString base = folder + QLatin1Char('/') + cleanPrefix(h.prefix) + getRuleString(h.rules);
    const QString name = fixDuplicate(video, base);
    updateExampleLabel();
    // The closing slash keeps a sibling such as /pics2 from passing as inside /pics.
    const QString root = QDir::cleanPath(QDir(h.path).absolutePath()) + QLatin1Char('/');
    if (!QDir::cleanPath(QDir(name).absolutePath()).startsWith(root)) return QString();
    return name;
}

// Spells the name out itself instead of calling getRuleString, so refreshing the label uses up no
// counter number; the counter rule shows 0001 whatever the counter holds.
void ZxSavePanel::updateExampleLabel() {
    const bool video = videoShown();
    const Half h = half(video);
    const QString rule = h.rules >= 0 && h.rules < kCounterRule
                             ? m_clock().toString(QLatin1String(kTimeRules[h.rules]))
                             : counterText(1);
    m_example->setText(getPath(video) + QLatin1Char('/') + cleanPrefix(h.prefix) + rule +
                       getTypeString(h.type, video));
}

// The slots store into the half that videoShown names, so callers set the radio buttons to match
// image before calling this.
void ZxSavePanel::setImageMode(bool image) {
    const Half h = half(!image);
    // Copies first: the slots fired below store into the same half.
    const QString path = h.path, prefix = h.prefix;
    const int subPath = h.subPath, rules = h.rules, type = h.type;
    m_path->setText(path);
    m_prefix->setText(prefix);
    m_subPath->setCurrentIndex(subPath);
    m_rules->setCurrentIndex(rules);
    h.path = path;
    h.prefix = prefix;
    h.subPath = subPath;
    h.rules = rules;

    // clear() and the first addItem change the current index; with the slot connected, index 0
    // would be stored as the type. On the first call there is no connection yet and nothing
    // happens.
    disconnect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &ZxSavePanel::onCurTypeChanged);
    m_type->clear();
    if (image)
        for (const char* name : kImageTypes) m_type->addItem(QLatin1String(name));
    else
        m_type->addItem(QStringLiteral("mp4"));
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZxSavePanel::onCurTypeChanged);
    // A video type beyond the list (the other writer) is kept, not shown.
    m_type->setCurrentIndex(type < m_type->count() ? type : -1);
    h.type = type;
    m_type->setEnabled(m_type->count() > 1);
    updateExampleLabel();
}

// Keeps the prefix as typed; cleanPrefix is applied only when a name is built.
void ZxSavePanel::onCurPrefixChanged(const QString& prefix) {
    half(videoShown()).prefix = prefix;
    updateExampleLabel();
}

void ZxSavePanel::onCurSubPathChanged(int rule) {
    if (rule >= 0) half(videoShown()).subPath = rule;
    updateExampleLabel();
}

void ZxSavePanel::onCurRulesChanged(int rule) {
    if (rule >= 0) half(videoShown()).rules = rule;
    updateExampleLabel();
}

void ZxSavePanel::onCurTypeChanged(int type) {
    // -1 arrives when setImageMode shows no entry for the other video type; it must not replace
    // the stored one.
    if (type >= 0) half(videoShown()).type = type;
    updateExampleLabel();
}

void ZxSavePanel::onImageClicked(bool on) {
    // The other button goes first, so that videoShown is right when setImageMode fires the slots.
    m_videoChoice->setChecked(!on);
    setImageMode(on);
}

void ZxSavePanel::onVideoClicked(bool on) {
    m_imageChoice->setChecked(!on);
    setImageMode(!on);
}

void ZxSavePanel::onBrowsePath() {
    const bool video = videoShown();
    QString start = m_path->text();
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(video ? QStandardPaths::MoviesLocation
                                                       : QStandardPaths::PicturesLocation);
    const QString chosen = QFileDialog::getExistingDirectory(this, QString(), start);
    if (!chosen.isEmpty()) {
        m_path->setText(chosen);
        // No signal of m_path is connected, so the choice has to be stored by hand.
        half(video).path = chosen;
    }
    updateExampleLabel();
}
