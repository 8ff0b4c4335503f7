/*
 * Checks and completes the extension of save names.
 */
#include "files/save_format.h"

#include <QRegularExpression>
#include <QStringList>

bool saveSupportFormat(QString fileName, QString& filter) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot, as in ".png", does not start an extension.
    if (dot <= 0) return false;
    static const QStringList supported = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("png"), QStringLiteral("tiff"),
                                          QStringLiteral("tif")};
    const QString suffix = fileName.mid(dot + 1);
    // Case counts here: "a.PNG" gives false and the filter "*.PNG".
    if (supported.contains(suffix, Qt::CaseSensitive)) return true;
    filter = QStringLiteral("*.") + suffix;
    return false;
}

QString withFilterExtension(const QString& path, const QString& filter) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    // Only the part after the last slash is searched, so a dotted folder does not count:
    // "/a.b/shot" with "*.png" becomes "/a.b/shot.png".
    if (name.isEmpty() || name.lastIndexOf(QLatin1Char('.')) > 0) return path;
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    if (!match.hasMatch()) return path;
    return path + QLatin1Char('.') + match.captured(1);
}
