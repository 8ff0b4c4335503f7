// The program as a whole: it starts and keeps running on the simulated bus,
// and refuses to start, with one line on standard error and no window, when
// a library is missing from its folder or lacks its prefix entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "common/build_constants.h"

namespace {

const QString kProgram = QStringLiteral(OSTRIVO_PATH);
const QString kProgramDir = QFileInfo(kProgram).absolutePath();

QProcessEnvironment programEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(VANDREL_USBSIM_DIR));
    environment.insert(QStringLiteral("VANDREL_USBSIM_CAMERAS"), QStringLiteral("Model09"));
    return environment;
}

// A program folder holding a copy of the program and the given libraries.
QString makeFolder(const QTemporaryDir& dir, bool camera, const QString& network) {
    const QString folder = dir.path();
    EXPECT_TRUE(QFile::copy(kProgram, folder + QStringLiteral("/ostrivo")));
    if (camera) {
        EXPECT_TRUE(QFile::copy(kProgramDir + QStringLiteral("/libvandrelcam.so"),
                                folder + QStringLiteral("/libvandrelcam.so")));
    }
    if (!network.isEmpty()) {
        EXPECT_TRUE(QFile::copy(network, folder + QStringLiteral("/libvandrelnam.so")));
    }
    return folder;
}

TEST(StartupTest, AMissingOrIncompleteLibraryEndsTheProgramWithMinusOne) {
    const QString namLibrary = kProgramDir + QStringLiteral("/libvandrelnam.so");
    const struct {
        const char* name;
        bool camera;
        QString network;
        const char* named;  // the library the line names
        const char* reason;
    } cases[] = {
        {"no camera library", false, namLibrary, "libvandrelcam", "cannot load"},
        {"no network library", true, QString(), "libvandrelnam", "cannot load"},
        {"a network library without its prefix", true, QStringLiteral(NOPREFIX_NAM_PATH),
         "libvandrelnam", "has no entry DllPrefix"},
        {"a network library without a called entry", true, QStringLiteral(PARTIAL_NAM_PATH),
         "libvandrelnam", "has no entry Vandrelnam_Enum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = makeFolder(dir, c.camera, c.network);
        QProcess program;
        program.setProcessEnvironment(programEnvironment());
        program.start(folder + QStringLiteral("/ostrivo"), QStringList());
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 255);
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
        const QString error = QString::fromLocal8Bit(program.readAllStandardError());
        const QStringList lines = error.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << error.toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.named))) << error.toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_TRUE(lines[0].contains(QDir(folder).absolutePath())) << error.toStdString();
    }
}

// The check scripts/run makes without a display: started on the simulated
// bus, the program is still running a few seconds later.
TEST(StartupTest, TheProgramKeepsRunningOnTheSimulatedBus) {
    QProcess program;
    program.setProcessEnvironment(programEnvironment());
    program.start(kProgram, QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(3000))
        << "ended early: " << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(10000);
}

TEST(StartupTest, FixedSizesPassThroughTheScaleUnchanged) {
    EXPECT_EQ(DpiScale(320), 320);
}

}  // namespace
