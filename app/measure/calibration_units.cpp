/*
 * Supplies the unit box texts and the number parsing that the calibration dialogs share.
 */
#include "measure/calibration_units.h"

#include "common/build_constants.h"
#include "common/full_width.h"
#include "common/map_loader.h"

QStringList lengthUnitTexts(const QString& gap) {
    // The order is a contract: resolutionOf and the stored unit both go by the position. The texts
    // are looked up on each call.
    const struct {
        const char* textId;
        QString symbol;
    } units[] = {
        {"ids_nm", QStringLiteral("nm")}, {"ids_um", g_ml->value("ids_abbrum")},
        {"ids_mm", QStringLiteral("mm")}, {"ids_cm", QStringLiteral("cm")},
        {"ids_m", QStringLiteral("m")},   {"ids_in", QStringLiteral("in")},
    };
    QStringList texts;
    for (const auto& unit : units)
        texts << g_ml->value(unit.textId) + gap + QLatin1Char('(') + unit.symbol + QLatin1Char(')');
    return texts;
}

// A failed parse and a typed 0 both return 0; only `ok` tells them apart. The decimal sign is a
// point, whatever the system's locale.
double typedNumber(const QString& text, bool* ok) {
    bool number = false;
    const double value = singleByteCharSet(text).trimmed().toDouble(&number);
    if (ok) *ok = number;
    return number ? value : 0;
}
