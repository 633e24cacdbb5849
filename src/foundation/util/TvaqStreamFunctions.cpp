#include "TvaqStreamFunctions.h"

#include "foundation/log/VaqLog.h"

#include <QFile>
#include <QFileInfo>
#include <QBuffer>


namespace {

void logFailure(const QString &title, const QString &message)
{
    siMain().logException(QStringLiteral("EStreamError"), message, title);
}

} // namespace

void TvaqStreamFunctions::StringToStream(const QString &AString, QIODevice *AStream, TextEncoding AEncoding)
{
    if (AString.isEmpty() || !AStream)
        return;
    AStream->write(encodeText(AString, AEncoding));
    AStream->seek(0);
}

bool TvaqStreamFunctions::ReadAll(QIODevice *AStream, QByteArray &ABytes)
{
    if (!AStream || !AStream->isReadable())
        return false;
    if (!AStream->isSequential() && !AStream->seek(0))
        return false;
    ABytes = AStream->readAll();
    return true;
}

QString TvaqStreamFunctions::StreamToString(QIODevice *AStream, TextEncoding AEncoding)
{
    if (!AStream)
        return {};
    QByteArray bytes;
    if (!ReadAll(AStream, bytes)) {
        logFailure(QStringLiteral("TvaqStreamFunctions.StreamToString"), QStringLiteral("stream not readable"));
        return {};
    }
    return decodeText(bytes, AEncoding);
}

QString TvaqStreamFunctions::BytesToBase64(const QByteArray &ABytes)
{
    const QByteArray plain = ABytes.toBase64();
    QString result;
    result.reserve(plain.size() + plain.size() / 76 * 2);
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        if (i > 0)
            result += QLatin1String("\r\n");
        result += QLatin1String(plain.mid(i, 76));
    }
    return result;
}

bool TvaqStreamFunctions::Base64ToBytes(const QString &AString, QByteArray &ABytes)
{
    QByteArray plain;
    plain.reserve(AString.size());
    for (const QChar c : AString) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n' || u == ' ' || u == '\t')
            continue;
        if (u > 0x7F)
            return false;
        plain += static_cast<char>(u);
    }
    const auto decoded = QByteArray::fromBase64Encoding(plain, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    ABytes = decoded.decoded;
    return true;
}

QString TvaqStreamFunctions::StreamToBase64String(QIODevice *AStream)
{
    if (!AStream)
        return {};
    QByteArray bytes;
    if (!ReadAll(AStream, bytes)) {
        logFailure(QStringLiteral("StreamToBase64String"), QStringLiteral("stream not readable"));
        return {};
    }
    return BytesToBase64(bytes);
}

bool TvaqStreamFunctions::Base64StringToStream(const QString &AString, QIODevice *AStream)
{
    if (!AStream)
        return false;
    QByteArray bytes;
    if (!Base64ToBytes(AString, bytes)) {
        logFailure(QStringLiteral("Base64StringToStream"), QStringLiteral("invalid Base64 text"));
        return false;
    }
    if (!bytes.isEmpty() && AStream->write(bytes) != bytes.size()) {
        logFailure(QStringLiteral("Base64StringToStream"), AStream->errorString());
        return false;
    }
    return true;
}

bool TvaqStreamFunctions::StreamToFile(QIODevice *AStream, const QString &AFileName)
{
    if (!AStream)
        return false;
    QByteArray bytes;
    if (!ReadAll(AStream, bytes)) {
        logFailure(QStringLiteral("StreamToFile"), QStringLiteral("stream not readable"));
        return false;
    }
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        logFailure(QStringLiteral("StreamToFile"),
                   QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        logFailure(QStringLiteral("StreamToFile"), file.errorString());
        return false;
    }
    return true;
}

bool TvaqStreamFunctions::FileToStream(const QString &AFileName, QIODevice *AStream)
{
    if (!AStream || !QFileInfo::exists(AFileName))
        return false;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        logFailure(QStringLiteral("FileToStream"), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (AStream->write(bytes) != bytes.size()) {
        logFailure(QStringLiteral("FileToStream"), AStream->errorString());
        return false;
    }
    return true;
}

bool TvaqStreamFunctions::Base64StringToFile(const QString &AString, const QString &AFileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    return Base64StringToStream(AString, &buffer) && StreamToFile(&buffer, AFileName);
}
