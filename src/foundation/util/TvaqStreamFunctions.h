#pragma once

#include "TextEncoding.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Moves bytes between streams, texts, files and Base64 text. Streams belong
// to the caller and must be open; nullptr is tolerated everywhere.
class TvaqStreamFunctions
{
public:
    TvaqStreamFunctions() = delete;

    // Writes at the current position, then rewinds to 0; nothing for "".
    static void StringToStream(const QString &AString, QIODevice *AStream,
                               TextEncoding AEncoding = TextEncoding::Ansi);
    static QString StreamToString(QIODevice *AStream, TextEncoding AEncoding = TextEncoding::Ansi);
    // Base64 of the whole stream, in lines of 76 characters separated by CR LF.
    static QString StreamToBase64String(QIODevice *AStream);
    // Decodes (line breaks ignored) and writes at the current position.
    static bool Base64StringToStream(const QString &AString, QIODevice *AStream);
    // Replaces the file with the whole stream; failures are logged and give false.
    static bool StreamToFile(QIODevice *AStream, const QString &AFileName);
    static bool FileToStream(const QString &AFileName, QIODevice *AStream);
    static bool Base64StringToFile(const QString &AString, const QString &AFileName);

    // The Base64 forms above on plain bytes.
    static QString BytesToBase64(const QByteArray &ABytes);
    // false for text outside the Base64 alphabet (blanks and line breaks aside).
    static bool Base64ToBytes(const QString &AString, QByteArray &ABytes);
    // The whole stream from position 0; false for nullptr or a read failure.
    static bool ReadAll(QIODevice *AStream, QByteArray &ABytes);
};
