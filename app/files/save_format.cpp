#include "files/save_format.h"

#include <QStringList>

bool saveSupportFormat(QString fileName, QString& filter) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return false;
    static const QStringList supported = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("png"), QStringLiteral("tiff"),
                                          QStringLiteral("tif")};
    const QString suffix = fileName.mid(dot + 1);
    if (supported.contains(suffix, Qt::CaseSensitive)) return true;
    filter = QStringLiteral("*.") + suffix;
    return false;
}
