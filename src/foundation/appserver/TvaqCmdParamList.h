#pragma once

#include "table/TableTypes.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

class QIODevice;

// One parameter of a command, or one simple value of an answer.
struct TvaqCmdParam
{
    // The two kinds a parameter has; stream content is typed as the table
    // layer's binary type.
    static constexpr ::FieldType ftString = ::FieldType::String;
    static constexpr ::FieldType ftStream = ::FieldType::Blob;

    QString Name;
    // For stream content the bytes read as ANSI text, one character per byte,
    // so that the request writer can turn them back into the same bytes.
    QString Value;
    ::FieldType FieldType = ftString;
};

using TvaqCmdParamArr = std::vector<TvaqCmdParam>;

// Ordered parameter list: keeps insertion order and duplicate names; look-ups
// ignore case and take the first match. Adders ignore an empty name.
struct TvaqCmdParamList
{
    TvaqCmdParamArr FList;

    void Clear() { FList.clear(); }
    void Add(const QString &AName, const QString &AValue, ::FieldType AFieldType);
    void AddParams(const TvaqCmdParam &AParam);
    void Add(const QString &AName, int AValue);
    void Add(const QString &AName, double AValue);
    // Local time with its offset.
    void Add(const QString &AName, const QDateTime &AValue);
    void Add(const QString &AName, bool AValue);
    void Add(const QString &AName, const QVariant &AValue);
    // The stream's whole content from position 0; nullptr adds an empty stream value.
    void Add(const QString &AName, QIODevice *AValue);
    // A literal would otherwise pick the Boolean adder.
    void Add(const QString &AName, const char *AValue) { Add(AName, QString::fromUtf8(AValue), TvaqCmdParam::ftString); }

    int Count() const { return int(FList.size()); }

    QString ValueAsString(const QString &AName, const QString &ADefault = QString()) const;
    int ValueAsInteger(const QString &AName, int ADefault = 0) const;
    double ValueAsDouble(const QString &AName, double ADefault = 0) const;
    bool ValueAsBoolean(const QString &AName, bool ADefault = false) const;
    QDateTime ValueAsDateTime(const QString &AName, const QDateTime &ADefault = QDateTime()) const;
    // Writes the value's bytes into AStream and rewinds it; false for nullptr or an empty value.
    bool ValueAsStream(const QString &AName, QIODevice *AStream) const;
    // Base64-decodes the value into AStream; false for nullptr or a failed decode.
    bool ValueAsStreamDecodeBase64(const QString &AName, QIODevice *AStream) const;

    // First entry whose name matches ignoring case, or nullptr.
    const TvaqCmdParam *Find(const QString &AName) const;
};
