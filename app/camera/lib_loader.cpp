/*
 * Loads the camera and network libraries from one folder and fills the table of entry points that
 * callers reach through g_lib. For each library, bind must come first, because it reads the prefix
 * from which most export names are built. The entries are resolved once both libraries are bound.
 */
#include "camera/lib_loader.h"

#include <QCoreApplication>
#include <QDir>

#include "shell/build_constants.h"

ZXLibLoader* g_lib = nullptr;

namespace {

template <typename Fn>
void resolve(QLibrary& library, ZxEntry<Fn>& entry, const QByteArray& name) {
    // The name is kept even when the lookup fails, so an empty entry still tells which export was
    // sought.
    entry.name = name;
    entry.fn = reinterpret_cast<Fn>(library.resolve(name.constData()));
}

using PfnPrefix = const char* (*)();

}  // namespace

ZXLibLoader::ZXLibLoader() = default;

// The libraries stay loaded until the process ends: their threads may still
// be winding down, and QLibrary unloads nothing on destruction.
ZXLibLoader::~ZXLibLoader() {
    // Another loader may have taken over g_lib since, and its pointer must stay.
    if (g_lib == this) g_lib = nullptr;
}

bool ZXLibLoader::initLoader() {
    return initLoader(QCoreApplication::applicationDirPath());
}

bool ZXLibLoader::initLoader(const QString& folder) {
    // Set before binding, so a non-null g_lib does not mean that initLoader succeeded; test its
    // result or the single entry.
    g_lib = this;
    if (!bind(m_camLib, folder, get__LIB_ORVIXCAM(), m_camPrefix)) return false;
    if (!bind(m_namLib, folder, get__LIB_ORVIXNAM(), m_namPrefix)) return false;
    resolveCameraEntries();
    resolveNetworkEntries();
    return true;
}

bool ZXLibLoader::bind(QLibrary& library, const QString& folder, const char* baseName,
                       QString& prefix) {
    const QString fileName = QStringLiteral("lib") + QLatin1String(baseName);
    const QString where = QDir::toNativeSeparators(QDir(folder).absolutePath());
    library.setFileName(QDir(folder).filePath(fileName));
    if (!library.load()) {
        m_error = QStringLiteral("cannot load %1 from %2 (%3)")
                      .arg(fileName, where, library.errorString());
        return false;
    }
    const auto prefixOf = reinterpret_cast<PfnPrefix>(library.resolve("DllPrefix"));
    if (!prefixOf) {
        m_error = QStringLiteral("%1 in %2 has no entry DllPrefix").arg(fileName, where);
        return false;
    }
    const char* text = prefixOf();
    // A null text becomes an empty prefix and bind still succeeds.
    prefix = QString::fromLatin1(text ? text : "");
    return true;
}

void ZXLibLoader::resolveCameraEntries() {
    const QByteArray prefix = m_camPrefix.toLatin1();
    resolve(m_camLib, enumCamera, "DllEnumCamera");
    resolve(m_camLib, putPrivateFlag, "DllputPrivateFlag");
    // With a prefix of "Abc" the export looked up is "Abc_HotPlug"; the two names above carry no
    // prefix.
    resolve(m_camLib, hotPlug, prefix + "_HotPlug");
    resolve(m_camLib, gigeEnable, prefix + "_GigeEnable");
}

void ZXLibLoader::resolveNetworkEntries() {
    const QByteArray prefix = m_namPrefix.toLatin1();
    resolve(m_namLib, namInit, prefix + "_Init");
    resolve(m_namLib, namPriFlag, prefix + "_PriFlag");
    resolve(m_namLib, namFini, prefix + "_Fini");
}
