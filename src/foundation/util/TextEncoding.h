#pragma once

#include <QByteArray>
#include <QString>

// How text becomes bytes. Ansi is the Windows western code page 1252; every
// byte value maps to one character and back, so binary content survives a
// trip through Ansi text.
enum class TextEncoding { Ansi, Utf8 };

namespace Cp1252 {

QString decode(const QByteArray &bytes);
// Characters outside the code page become '?'.
QByteArray encode(const QString &text);

} // namespace Cp1252

QString decodeText(const QByteArray &bytes, TextEncoding encoding = TextEncoding::Ansi);
QByteArray encodeText(const QString &text, TextEncoding encoding = TextEncoding::Ansi);
