/*
 * Drives the program's windows without a user, by running the Qt event loop for a bounded time and
 * by closing modal dialogs from a timer while the code that opened them still waits. The answers
 * built here are closures that a ModalResponder calls with the dialog it found. The rest looks at
 * effects from outside: the settings file is parsed as plain text, and the network library's
 * journal is reached by symbol name. TestView notes how it was closed.
 */
#include "tests/app/support/app_test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QSettings>
#include <QTest>
#include <QTextStream>

#include "common/build_constants.h"
#include "common/message_box.h"

namespace apptest {

namespace {

// Under ThreadSanitizer the program's own code runs several times slower
// while the libraries it waits on do not: conditions get longer to come true.
#if defined(__SANITIZE_THREAD__)
constexpr int kWaitScale = 4;
#else
constexpr int kWaitScale = 1;
#endif

bool runEventsUntil(const std::function<bool()>& done, qint64 ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the time is up, so a condition that came true in the last round of
    // events still counts.
    return done();
}

}  // namespace

bool waitFor(const std::function<bool()>& done, int ms) {
    // The default 10000 ms becomes 40000 ms when the scale is 4; widening to qint64 first keeps
    // the product from overflowing int.
    return runEventsUntil(done, qint64{ms} * kWaitScale);
}

void spin(int ms) {
    runEventsUntil([] { return false; }, ms);
}

ModalResponder::ModalResponder(Answer answer) : m_answer(std::move(answer)) {
    connect(&m_timer, &QTimer::timeout, this, &ModalResponder::poll);
    m_timer.start(5);
}

void ModalResponder::poll() {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible()) return;
    if (auto* box = qobject_cast<ZxMessageBox*>(dialog)) {
        m_texts << messageText(box);
        m_buttons << messageButtons(box);
    }
    ++m_answered;
    // Runs inside the timer's own slot, and Qt does not fire a timer again until its slot returns:
    // a dialog that the answer itself opens and waits on would get no answer.
    m_answer(dialog);
}

ModalResponder::Answer pressButton(unsigned flag) {
    return [flag](QWidget* dialog) {
        for (auto* button : dialog->findChildren<ZxMessageButton*>()) {
            if (button->flag() != flag) continue;
            button->click();
            return;
        }
        // No such button: close the box so that the test does not hang.
        static_cast<QDialog*>(dialog)->reject();
    };
}

ModalResponder::Answer pressEscape() {
    return [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); };
}

ModalResponder::Answer acceptDialog() {
    return [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); };
}

ModalResponder::Answer rejectDialog() {
    return [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); };
}

QString messageText(ZxMessageBox* box) {
    const auto labels = box->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

QList<unsigned> messageButtons(ZxMessageBox* box) {
    QList<unsigned> flags;
    for (auto* button : box->findChildren<ZxMessageButton*>()) flags << button->flag();
    return flags;
}

void clearStore() {
    QSettings store(QString::fromLatin1(get__APP_ORG_NAME()), QString::fromLatin1(get__CFG_NAME()));
    store.clear();
    // Writes the emptied store out now, so that readStoreFile() finds no old entries on disk.
    store.sync();
}

QString storePath() {
    QSettings store(QString::fromLatin1(get__APP_ORG_NAME()), QString::fromLatin1(get__CFG_NAME()));
    return store.fileName();
}

QMap<QString, QString> readStoreFile() {
    QMap<QString, QString> entries;
    QFile file(storePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return entries;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) continue;
        // Sub-keys are written with a backslash in the file.
        QString key = line.left(equals).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
        // QSettings puts keys without a group under [General], so those stay bare; under [View],
        // the line Dock\Width=240 becomes View/Dock/Width with the value 240.
        if (section != QLatin1String("General")) key = section + QLatin1Char('/') + key;
        entries.insert(key, line.mid(equals + 1).trimmed());
    }
    return entries;
}

namespace {

QLibrary& namLibrary() {
    // The same file the program bound: the loader hands back the same image.
    static QLibrary library(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/libvandrelnam"));
    return library;
}

}  // namespace

QStringList namJournal() {
    using Journal = uint32_t (*)(char*, uint32_t);
    auto journal = reinterpret_cast<Journal>(namLibrary().resolve("DllJournal"));
    // A marker line, so that a failed lookup cannot pass for a journal with no calls, which gives
    // an empty list.
    if (!journal) return {QStringLiteral("<no journal>")};
    // The first call only asks for the length; for 11 characters the buffer gets 12 bytes, the
    // last for the closing zero.
    QByteArray text(static_cast<int>(journal(nullptr, 0)) + 1, '\0');
    journal(text.data(), static_cast<uint32_t>(text.size()));
    return QString::fromLatin1(text.constData()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void clearNamJournal() {
    using Clear = void (*)();
    if (auto clear = reinterpret_cast<Clear>(namLibrary().resolve("DllClearJournal"))) clear();
}

bool postNamEvent(unsigned event, unsigned param) {
    using Post = int32_t (*)(uint32_t, uint32_t);
    auto post = reinterpret_cast<Post>(namLibrary().resolve("DllPostEvent"));
    // False both when the library has no such entry point and when the call returns anything but
    // 1.
    return post && post(event, param) == 1;
}

QList<int>* TestView::s_closeLog = nullptr;

TestView::TestView(eViewType type, bool unsaved)
    : m_manager(new ZxMeasureManager(this)), m_type(type), m_unsaved(unsaved) {}

void TestView::closeView(bool save) {
    m_closedSaving = save ? 1 : 0;
    // The list belongs to whoever set the pointer, which must go back to null before that list is
    // destroyed.
    if (s_closeLog) s_closeLog->append(m_closedSaving);
    ZxView::closeView(save);
}

}  // namespace apptest
