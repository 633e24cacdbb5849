#include "TextEncoding.h"

#include <QHash>

namespace {

// Bytes 0x80..0x9F; the five bytes Windows leaves undefined map to the C1
// control of the same value, so that every byte round-trips.
constexpr char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t byteToChar(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0)
        return HighTable[b - 0x80];
    return b;
}

const QHash<char16_t, char> &reverseTable()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t.insert(HighTable[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return table;
}

} // namespace

namespace Cp1252 {

QString decode(const QByteArray &bytes)
{
    QString result(bytes.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(byteToChar(static_cast<unsigned char>(bytes[i])));
    return result;
}

QByteArray encode(const QString &text)
{
    QByteArray result(text.size(), Qt::Uninitialized);
    const auto &reverse = reverseTable();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            result[i] = static_cast<char>(c);
        } else {
            const auto it = reverse.constFind(c);
            result[i] = it != reverse.constEnd() ? it.value() : '?';
        }
    }
    return result;
}

} // namespace Cp1252

QString decodeText(const QByteArray &bytes, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : Cp1252::decode(bytes);
}

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? text.toUtf8() : Cp1252::encode(text);
}
