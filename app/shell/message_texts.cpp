#include "shell/message_texts.h"

#include <QRegularExpression>
#include <iterator>

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

constexpr const char* kErrorTextIds[] = {
    "ids_previewfail",      // opening failed
    "ids_previewfail",      // preview resolution change failed
    "ids_surpriseremoval",  // removed
    "ids_previewfail",      // device error
    "ids_captureerror",     // capture failed
    "ids_recordfail1",      // recording failed to start
    "ids_recordfail1",      // recording ended with an error
};

}  // namespace

QString errorText(eErrors code) {
    const int index = static_cast<int>(code);
    if (index < 0 || index >= static_cast<int>(std::size(kErrorTextIds))) return QString();
    return g_ml->value(kErrorTextIds[index]);
}

QString warningText(eWarnings code, const QString& shortest, const QString& longest) {
    switch (code) {
        case WarningMakePath:
            return QStringLiteral("Failed to make path");
        case WarningTimeRange:
            return fillTimeRange(g_ml->value("ids_exptimeoutofrange"), shortest, longest);
    }
    return QString();
}

QString fillTimeRange(QString text, const QString& shortest, const QString& longest) {
    // Built by hand rather than with a replacement pattern, so that a time
    // holding a backslash stays literal.
    static const QRegularExpression kShortestMarker(QStringLiteral("%s([^<]*)"));
    QString filled;
    int copiedUpTo = 0;
    for (auto matches = kShortestMarker.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        filled += text.midRef(copiedUpTo, match.capturedStart() - copiedUpTo);
        filled += shortest + match.captured(1);
        copiedUpTo = match.capturedEnd();
    }
    filled += text.midRef(copiedUpTo);
    return filled.replace(QStringLiteral("%s"), longest);
}
