#pragma once
// The length units a calibration is given in, entry k being eUnit k + 1:
// their texts in the unit boxes and how many of each make a metre.
#include <QString>
#include <QStringList>

// "ids_nm" text + gap + "(nm)" and so on for the six units; the micrometre
// symbol is the text "ids_abbrum".
QStringList lengthUnitTexts(const QString& gap);
// The typed number, full-width characters made single-byte first; `ok`
// tells whether it was a number.
double typedNumber(const QString& text, bool* ok = nullptr);
