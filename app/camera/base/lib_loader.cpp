/*
 * Loads the camera library and then the network library from one folder and binds their exports to
 * the function pointers of ZXLibLoader. Each library is described by a table of entries; load
 * opens the file and asks it for its name prefix, and resolveAll builds each export name, looks it
 * up and stores the result. initLoader has to run before the pointers are used, and it also
 * publishes the loader through g_lib. A failure leaves its text in m_error, where a later failure
 * in the same run replaces it.
 */
#include "camera/base/lib_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <type_traits>

#include "common/build_constants.h"

// Set by initLoader and cleared when that loader is destroyed. It is null before the first, so
// users such as ZxCamera::stopRec test it as well as the entry they call.
ZXLibLoader* g_lib = nullptr;

namespace {

using Use = ZxEntryUse;

// One instance is made for each member, so a table row can hold a plain function pointer and still
// write to a pointer of the right type.
template <auto Member>
void storeEntry(ZXLibLoader& loader, QFunctionPointer fn) {
    using Fn = std::remove_reference_t<decltype(loader.*Member)>;
    // The cast takes the signature from the member's declaration. Nothing checks it against the
    // library, so the declaration must match the export exactly.
    loader.*Member = reinterpret_cast<Fn>(fn);
}

// The counterpart of storeEntry: gives the member back as an untyped function pointer, null when
// the entry was not found.
template <auto Member>
QFunctionPointer readEntry(const ZXLibLoader& loader) {
    return reinterpret_cast<QFunctionPointer>(loader.*Member);
}

// Naming the member once as the template argument keeps the store and read functions of a row on
// the same pointer.
template <auto Member>
ZxEntrySpec entry(const char* name, Use use, bool plain = false) {
    return ZxEntrySpec{name, plain, use, &storeEntry<Member>, &readEntry<Member>};
}

using L = ZXLibLoader;
using PfnPrefix = const char* (*)();

}  // namespace

const std::vector<ZxEntrySpec>& ZXLibLoader::networkEntries() {
    // Built on the first call and kept until the process exits, so the returned reference stays
    // valid. The order of the rows decides which missing entry is reported.
    static const std::vector<ZxEntrySpec> entries = {
        entry<&L::nam_Enum>("_Enum", Use::Called),
        entry<&L::nam_Init>("_Init", Use::Called),
        entry<&L::nam_Fini>("_Fini", Use::Called),
        entry<&L::nam_Close>("_Close", Use::Called),
        entry<&L::nam_CloseVideo>("_CloseVideo", Use::Called),
        entry<&L::nam_OpenVideo>("_OpenVideo", Use::Called),
        entry<&L::nam_WriteVideo>("_WriteVideo", Use::Called),
        entry<&L::nam_Open>("_Open", Use::Called),
        entry<&L::nam_StartPullModeWithCallback>("_StartPullModeWithCallback", Use::Called),
        entry<&L::nam_Stop>("_Stop", Use::Held),
        entry<&L::nam_get_Para>("_get_Para", Use::Called),
        entry<&L::nam_put_Para>("_put_Para", Use::Called),
        entry<&L::nam_get_Device>("_get_Device", Use::Held),
        entry<&L::nam_get_Size>("_get_Size", Use::Called),
        entry<&L::nam_get_Resolution>("_get_Resolution", Use::Called),
        entry<&L::nam_PullImage>("_PullImage", Use::Called),
        entry<&L::nam_PriFlag>("_PriFlag", Use::Called),
        entry<&L::nam_Record>("_Record", Use::Called),
        entry<&L::MJPGDecoderOpen>("MJPGDecoderOpen", Use::Held, true),
        entry<&L::MJPGDecoderDecode>("MJPGDecoderDecode", Use::Held, true),
        entry<&L::MJPGDecoderClose>("MJPGDecoderClose", Use::Held, true),
    };
    return entries;
}

// The suffixes may repeat those of the network table, such as _Open and _Close, because each table
// is looked up in its own library with that library's prefix. A new function needs a row here,
// otherwise its pointer is never filled in by resolveAll.
const std::vector<ZxEntrySpec>& ZXLibLoader::cameraEntries() {
    static const std::vector<ZxEntrySpec> entries = {
        entry<&L::Vandrelcam_Open>("_Open", Use::Called),
        entry<&L::Vandrelcam_Close>("_Close", Use::Called),
        entry<&L::DllEnumCamera>("DllEnumCamera", Use::Called, true),
        entry<&L::Vandrelcam_StartPullModeWithCallback>("_StartPullModeWithCallback", Use::Called),
        entry<&L::Vandrelcam_PullImage>("_PullImage", Use::Called),
        entry<&L::Vandrelcam_PullImageV2>("_PullImageV2", Use::Held),
        entry<&L::Vandrelcam_PullStillImage>("_PullStillImage", Use::Called),
        entry<&L::Vandrelcam_PullStillImageV2>("_PullStillImageV2", Use::Held),
        entry<&L::Vandrelcam_Stop>("_Stop", Use::Called),
        entry<&L::Vandrelcam_Snap>("_Snap", Use::Called),
        entry<&L::Vandrelcam_put_Size>("_put_Size", Use::Held),
        entry<&L::Vandrelcam_get_Size>("_get_Size", Use::Called),
        entry<&L::Vandrelcam_put_eSize>("_put_eSize", Use::Called),
        entry<&L::Vandrelcam_get_eSize>("_get_eSize", Use::Called),
        entry<&L::Vandrelcam_get_ResolutionRatio>("_get_ResolutionRatio", Use::Called),
        entry<&L::Vandrelcam_get_AutoExpoEnable>("_get_AutoExpoEnable", Use::Called),
        entry<&L::Vandrelcam_put_AutoExpoEnable>("_put_AutoExpoEnable", Use::Called),
        entry<&L::Vandrelcam_get_AutoExpoTarget>("_get_AutoExpoTarget", Use::Called),
        entry<&L::Vandrelcam_put_AutoExpoTarget>("_put_AutoExpoTarget", Use::Called),
        entry<&L::Vandrelcam_get_ExpoTime>("_get_ExpoTime", Use::Called),
        entry<&L::Vandrelcam_put_ExpoTime>("_put_ExpoTime", Use::Called),
        entry<&L::Vandrelcam_get_ExpTimeRange>("_get_ExpTimeRange", Use::Called),
        entry<&L::Vandrelcam_get_ExpoAGain>("_get_ExpoAGain", Use::Called),
        entry<&L::Vandrelcam_put_ExpoAGain>("_put_ExpoAGain", Use::Called),
        entry<&L::Vandrelcam_get_ExpoAGainRange>("_get_ExpoAGainRange", Use::Called),
        entry<&L::Vandrelcam_AwbOnce>("_AwbOnce", Use::Called),
        entry<&L::Vandrelcam_put_TempTint>("_put_TempTint", Use::Called),
        entry<&L::Vandrelcam_get_TempTint>("_get_TempTint", Use::Called),
        entry<&L::Vandrelcam_put_Hue>("_put_Hue", Use::Called),
        entry<&L::Vandrelcam_get_Hue>("_get_Hue", Use::Called),
        entry<&L::Vandrelcam_put_Saturation>("_put_Saturation", Use::Called),
        entry<&L::Vandrelcam_get_Saturation>("_get_Saturation", Use::Called),
        entry<&L::Vandrelcam_put_Brightness>("_put_Brightness", Use::Called),
        entry<&L::Vandrelcam_get_Brightness>("_get_Brightness", Use::Called),
        entry<&L::Vandrelcam_get_Contrast>("_get_Contrast", Use::Called),
        entry<&L::Vandrelcam_put_Contrast>("_put_Contrast", Use::Called),
        entry<&L::Vandrelcam_get_Gamma>("_get_Gamma", Use::Called),
        entry<&L::Vandrelcam_put_Gamma>("_put_Gamma", Use::Called),
        entry<&L::Vandrelcam_get_Chrome>("_get_Chrome", Use::Called),
        entry<&L::Vandrelcam_put_Chrome>("_put_Chrome", Use::Called),
        entry<&L::Vandrelcam_get_VFlip>("_get_VFlip", Use::Called),
        entry<&L::Vandrelcam_put_VFlip>("_put_VFlip", Use::Called),
        entry<&L::Vandrelcam_get_HFlip>("_get_HFlip", Use::Called),
        entry<&L::Vandrelcam_put_HFlip>("_put_HFlip", Use::Called),
        entry<&L::Vandrelcam_put_Speed>("_put_Speed", Use::Called),
        entry<&L::Vandrelcam_get_Speed>("_get_Speed", Use::Called),
        entry<&L::Vandrelcam_get_FanMaxSpeed>("_get_FanMaxSpeed", Use::Called),
        entry<&L::Vandrelcam_get_MaxSpeed>("_get_MaxSpeed", Use::Held),
        entry<&L::Vandrelcam_get_MaxBitDepth>("_get_MaxBitDepth", Use::Called),
        entry<&L::Vandrelcam_put_HZ>("_put_HZ", Use::Called),
        entry<&L::Vandrelcam_get_HZ>("_get_HZ", Use::Called),
        entry<&L::Vandrelcam_put_Mode>("_put_Mode", Use::Called),
        entry<&L::Vandrelcam_get_Mode>("_get_Mode", Use::Called),
        entry<&L::Vandrelcam_put_AWBAuxRect>("_put_AWBAuxRect", Use::Called),
        entry<&L::Vandrelcam_get_AWBAuxRect>("_get_AWBAuxRect", Use::Called),
        entry<&L::Vandrelcam_put_AEAuxRect>("_put_AEAuxRect", Use::Called),
        entry<&L::Vandrelcam_get_AEAuxRect>("_get_AEAuxRect", Use::Called),
        entry<&L::Vandrelcam_put_Temperature>("_put_Temperature", Use::Called),
        entry<&L::Vandrelcam_get_Temperature>("_get_Temperature", Use::Called),
        entry<&L::Vandrelcam_put_LevelRange>("_put_LevelRange", Use::Called),
        entry<&L::Vandrelcam_get_LevelRange>("_get_LevelRange", Use::Called),
        entry<&L::Vandrelcam_LevelRangeAuto>("_LevelRangeAuto", Use::Called),
        entry<&L::Vandrelcam_GetHistogram>("_GetHistogram", Use::Called),
        entry<&L::Vandrelcam_put_Option>("_put_Option", Use::Called),
        entry<&L::Vandrelcam_get_Option>("_get_Option", Use::Called),
        entry<&L::Vandrelcam_put_Roi>("_put_Roi", Use::Held),
        entry<&L::Vandrelcam_get_Roi>("_get_Roi", Use::Held),
        entry<&L::Vandrelcam_Trigger>("_Trigger", Use::Called),
        entry<&L::Vandrelcam_IoControl>("_IoControl", Use::Called),
        entry<&L::Vandrelcam_GigeEnable>("_GigeEnable", Use::Tested),
        entry<&L::Vandrelcam_HotPlug>("_HotPlug", Use::Tested),
        entry<&L::Vandrelcam_get_FrameRate>("_get_FrameRate", Use::Called),
        entry<&L::Vandrelcam_get_FocusMotor>("_get_FocusMotor", Use::Called),
        entry<&L::DllputPrivateFlag>("DllputPrivateFlag", Use::Held, true),
    };
    return entries;
}

QByteArray ZXLibLoader::exportName(const ZxEntrySpec& entry, const QByteArray& prefix) {
    // With the prefix "Abc", "_Open" becomes "Abc_Open", while a plain entry such as DllEnumCamera
    // is looked up exactly as written.
    return entry.plain ? QByteArray(entry.name) : prefix + entry.name;
}

ZXLibLoader::ZXLibLoader() = default;

// The libraries stay loaded until the process ends: their threads may still
// be winding down, and QLibrary unloads nothing on destruction.
ZXLibLoader::~ZXLibLoader() {
    // Another loader may have taken g_lib over in its own initLoader; its pointer must survive the
    // end of this one.
    if (g_lib == this) g_lib = nullptr;
}

bool ZXLibLoader::initLoader() {
    // The folder of the executable, not the working directory, so the result does not depend on
    // where the program was started. The application object has to exist by now.
    return initLoader(QCoreApplication::applicationDirPath());
}

// The camera library is bound whole before the network library is opened.
bool ZXLibLoader::initLoader(const QString& folder) {
    // Published before anything is loaded, so g_lib also points here after a failure, with some
    // entries possibly unbound. A non-null g_lib alone therefore does not prove that an entry can
    // be called.
    g_lib = this;
    if (!load(m_camLibrary, folder, get__LIB_ORVIXCAM(), m_camPrefix)) return false;
    camLib = m_camLibrary.get();
    // A missing entry is only remembered here and does not end the function: the network library
    // is still loaded and bound, and the failure is returned at the end.
    const bool camera = resolveAll(*camLib, cameraEntries(), m_camPrefix);
    if (!load(m_namLibrary, folder, get__LIB_ORVIXNAM(), m_namPrefix)) return false;
    // A plain alias; m_namLibrary owns the object. It is set only after load succeeded, as camLib
    // is above.
    namLib = m_namLibrary.get();
    const bool network = resolveAll(*namLib, networkEntries(), m_namPrefix);
    // True only when both tables had their Called entries. If both lack one, m_error names the one
    // from the network library, which was resolved last.
    return camera && network;
}

bool ZXLibLoader::load(std::unique_ptr<QLibrary>& library, const QString& folder,
                       const char* baseName, QString& prefix) {
    // The name has no file extension, as QLibrary tries the platform's own suffix.
    const QString fileName = QStringLiteral("lib") + QLatin1String(baseName);
    const QString where = QDir::toNativeSeparators(QDir(folder).absolutePath());
    library = std::make_unique<QLibrary>(QDir(folder).filePath(fileName));
    if (!library->load()) {
        // The three values go in through one call, which replaces them in a single pass; a percent
        // sign in the folder's path is then not mistaken for a placeholder.
        m_error = QStringLiteral("cannot load %1 from %2 (%3)")
                      .arg(fileName, where, library->errorString());
        return false;
    }
    // This name is fixed, since it has to be found before the prefix of the others is known.
    // Without it no prefixed entry could be looked up, so its absence counts as a failed load.
    const auto prefixOf = reinterpret_cast<PfnPrefix>(library->resolve("DllPrefix"));
    if (!prefixOf) {
        m_error = QStringLiteral("%1 in %2 has no entry DllPrefix").arg(fileName, where);
        return false;
    }
    const char* text = prefixOf();
    // A null answer is treated as an empty prefix, so the names are then looked up as they stand
    // in the table. The text is copied into the QString.
    prefix = QString::fromLatin1(text ? text : "");
    return true;
}

// Every entry is resolved (null kept for a missing one); false, naming the
// first, when an entry the program calls unguarded is missing.
bool ZXLibLoader::resolveAll(QLibrary& library, const std::vector<ZxEntrySpec>& entries,
                             const QString& prefix) {
    const QByteArray prefixBytes = prefix.toLatin1();
    QByteArray missing;
    // The loop goes on after a missing entry, so the remaining pointers are bound even when the
    // result will be false.
    for (const ZxEntrySpec& spec : entries) {
        const QByteArray name = exportName(spec, prefixBytes);
        const QFunctionPointer fn = library.resolve(name.constData());
        // Stored even when null, which overwrites any earlier value and lets callers test the
        // pointer itself.
        spec.store(*this, fn);
        // Entries marked Held or Tested may be absent without failing. If _Snap and _Stop are both
        // missing from the camera library, _Stop is named because its row comes first; if only
        // _PullImageV2 is missing, the result is true.
        if (!fn && spec.use == ZxEntryUse::Called && missing.isEmpty()) missing = name;
    }
    if (missing.isEmpty()) return true;
    // Built from the path QLibrary actually loaded, so the message shows the file that was found,
    // without its last suffix.
    const QFileInfo file(library.fileName());
    m_error = QStringLiteral("%1 in %2 has no entry %3")
                  .arg(file.completeBaseName(), QDir::toNativeSeparators(file.absolutePath()),
                       QString::fromLatin1(missing));
    return false;
}
