/*
 * Rewrites the text in its UTF-8 form, decoding only three-byte sequences, since the characters to
 * replace all lie in that range.
 */
#include "common/full_width.h"

#include <QByteArray>

QString singleByteCharSet(const QString& text) {
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size();) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        // The bytes of shorter and longer sequences pass through one by one; the length check
        // keeps the next two reads inside the array.
        if ((b0 & 0xF0) != 0xE0 || i + 2 >= in.size()) {
            out.append(in[i]);
            ++i;
            continue;
        }
        const auto b1 = static_cast<unsigned char>(in[i + 1]);
        const auto b2 = static_cast<unsigned char>(in[i + 2]);
        const unsigned c = (b0 & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
        if (c == 0x3000) {
            out.append(' ');
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            // U+FF21 less 0xFEE0 is 0x41, a plain "A".
            out.append(static_cast<char>(c - 0xFEE0));
        } else {
            out.append(in.mid(i, 3));
        }
        i += 3;
    }
    return QString::fromUtf8(out);
}
