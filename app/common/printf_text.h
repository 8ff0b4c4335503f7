#pragma once
// Translated texts that carry printf conversions. A translation file lies
// beside the program and can be edited by anyone, so its conversions are
// never trusted: a text is formatted only when its conversions are exactly
// the kinds its caller supplies, and otherwise shown as it stands.
#include <QList>
#include <QString>
#include <QVariant>

enum class PrintfKind { String, Integer, Floating };

// The kinds of the text's conversions in order ("%%" is none); false for a
// conversion this program does not format: positional ("%1$d"), a width or
// precision taken from the arguments ("%*d"), "%n", "%c", "%p", a wide
// string or an unknown letter, or a "%" that ends the text.
bool printfKinds(const QString& format, QList<PrintfKind>* kinds);

// The text with its conversions filled from `args` (QString for strings,
// integers for integers, doubles for floating values) when its conversions
// are exactly the kinds of the arguments in order; otherwise the text itself.
QString formatTranslated(const QString& format, const QList<QVariant>& args);
