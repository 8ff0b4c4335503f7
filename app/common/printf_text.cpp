#include "common/printf_text.h"

namespace {

// A width or precision above this is refused: a translation must not make
// the program build texts of gigabytes.
constexpr int kLargestField = 1000;

// One conversion: where it lies in the text, and its format rebuilt for one
// argument of the program's own type (length modifiers dropped, integers
// taken as long long).
struct Conversion {
    int start = 0;
    int end = 0;  // one past the conversion letter
    PrintfKind kind = PrintfKind::String;
    QByteArray format;
};

// Skips the decimal digits at `at`; false when their number is too large.
bool skipNumber(const QString& text, int& at) {
    int value = 0;
    while (at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9')) {
        value = value * 10 + text[at].digitValue();
        if (value > kLargestField) return false;
        ++at;
    }
    return true;
}

// Parses the conversion whose "%" is at `at`; false when it is refused.
bool parseConversion(const QString& text, int at, Conversion& conversion) {
    conversion.start = at;
    QByteArray format("%");
    int i = at + 1;
    while (i < text.size() && QStringLiteral("-+ #0").contains(text[i]))
        format += char(text[i++].unicode());
    const int widthStart = i;
    if (!skipNumber(text, i)) return false;
    if (i < text.size() && text[i] == QLatin1Char('$')) return false;  // positional
    if (i < text.size() && text[i] == QLatin1Char('*')) return false;
    format += text.mid(widthStart, i - widthStart).toLatin1();
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        if (i < text.size() && text[i] == QLatin1Char('*')) return false;
        const int precisionStart = i;
        if (!skipNumber(text, i)) return false;
        format += '.' + text.mid(precisionStart, i - precisionStart).toLatin1();
    }
    bool lengthGiven = false;
    while (i < text.size() && QStringLiteral("hlLqjzt").contains(text[i])) {
        lengthGiven = true;
        ++i;
    }
    if (i >= text.size()) return false;
    const QChar letter = text[i];
    conversion.end = i + 1;
    if (QStringLiteral("diouxX").contains(letter)) {
        conversion.kind = PrintfKind::Integer;
        format += "ll";
    } else if (QStringLiteral("fFeEgGaA").contains(letter)) {
        conversion.kind = PrintfKind::Floating;
    } else if (letter == QLatin1Char('s') && !lengthGiven) {
        conversion.kind = PrintfKind::String;
    } else {
        return false;  // %n, %c, %p, %ls, unknown letters
    }
    format += char(letter.unicode());
    conversion.format = format;
    return true;
}

// The text's conversions, or false; "%%" is skipped.
bool parseConversions(const QString& text, QList<Conversion>* conversions) {
    for (int at = 0; at < text.size(); ++at) {
        if (text[at] != QLatin1Char('%')) continue;
        if (at + 1 < text.size() && text[at + 1] == QLatin1Char('%')) {
            ++at;
            continue;
        }
        Conversion conversion;
        if (!parseConversion(text, at, conversion)) return false;
        if (conversions) conversions->append(conversion);
        at = conversion.end - 1;
    }
    return true;
}

bool argumentFits(const QVariant& argument, PrintfKind kind) {
    switch (kind) {
        case PrintfKind::String:
            return argument.type() == QVariant::String;
        case PrintfKind::Integer:
            return argument.type() == QVariant::Int || argument.type() == QVariant::UInt ||
                   argument.type() == QVariant::LongLong || argument.type() == QVariant::ULongLong;
        case PrintfKind::Floating:
            return argument.type() == QVariant::Double;
    }
    return false;
}

QString formatOne(const Conversion& conversion, const QVariant& argument) {
    const char* format = conversion.format.constData();
    switch (conversion.kind) {
        case PrintfKind::String:
            return QString::asprintf(format, argument.toString().toUtf8().constData());
        case PrintfKind::Integer:
            return QString::asprintf(format, argument.toLongLong());
        case PrintfKind::Floating:
            return QString::asprintf(format, argument.toDouble());
    }
    return QString();
}

// The literal text between conversions, with "%%" as one "%".
QString literal(const QString& text, int from, int to) {
    return text.mid(from, to - from).replace(QStringLiteral("%%"), QStringLiteral("%"));
}

}  // namespace

bool printfKinds(const QString& format, QList<PrintfKind>* kinds) {
    QList<Conversion> conversions;
    if (!parseConversions(format, &conversions)) return false;
    if (kinds) {
        kinds->clear();
        for (const Conversion& conversion : conversions) kinds->append(conversion.kind);
    }
    return true;
}

QString formatTranslated(const QString& format, const QList<QVariant>& args) {
    QList<Conversion> conversions;
    if (!parseConversions(format, &conversions) || conversions.size() != args.size()) return format;
    for (int i = 0; i < args.size(); ++i)
        if (!argumentFits(args[i], conversions[i].kind)) return format;
    QString text;
    int copied = 0;
    for (int i = 0; i < conversions.size(); ++i) {
        text += literal(format, copied, conversions[i].start);
        text += formatOne(conversions[i], args[i]);
        copied = conversions[i].end;
    }
    return text + literal(format, copied, format.size());
}
