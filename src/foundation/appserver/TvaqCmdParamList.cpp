/*
 * Builds and reads the ordered list of named text values that commands and answers carry. Every
 * value is stored as text: the typed adders convert first and then go through the text adder,
 * which appends to FList. The typed readers look an entry up with Find and convert its text back
 * when asked. A reader with a default returns it for a missing name, and the number, Boolean and
 * date readers also fall back to it when the text cannot be converted.
 */
#include "TvaqCmdParamList.h"

#include "util/TextConvert.h"
#include "util/TvaqDateTimeFunctions.h"
#include "util/TvaqStreamFunctions.h"
#include "util/TvaqTypUmwandlungFunction.h"
#include "util/TvaqXmlFunctions.h"

#include <QIODevice>

#include <exception>

// The other Add overloads end here, so the check for an empty name covers them too. Names already
// in the list are not looked for; a repeated name is appended, and Find keeps returning the
// earlier entry.
void TvaqCmdParamList::Add(const QString &AName, const QString &AValue, ::FieldType AFieldType)
{
    if (AName.isEmpty())
        return;
    FList.push_back(TvaqCmdParam{AName, AValue, AFieldType});
}

void TvaqCmdParamList::AddParams(const TvaqCmdParam &AParam)
{
    if (AParam.Name.isEmpty())
        return;
    FList.push_back(AParam);
}

void TvaqCmdParamList::Add(const QString &AName, int AValue)
{
    Add(AName, QString::number(AValue), TvaqCmdParam::ftString);
}

void TvaqCmdParamList::Add(const QString &AName, double AValue)
{
    Add(AName, TvaqTypUmwandlungFunction::vaqFloatToStr(AValue), TvaqCmdParam::ftString);
}

void TvaqCmdParamList::Add(const QString &AName, const QDateTime &AValue)
{
    Add(AName, TvaqXmlFunctions::DateTimeToString(DateTimeValue::fromQDateTime(AValue.toLocalTime())),
        TvaqCmdParam::ftString);
}

void TvaqCmdParamList::Add(const QString &AName, bool AValue)
{
    Add(AName, AValue ? QStringLiteral("True") : QStringLiteral("False"), TvaqCmdParam::ftString);
}

void TvaqCmdParamList::Add(const QString &AName, const QVariant &AValue)
{
    // Only integer types that fit into an int take the int adder. UInt and LongLong go to the
    // default branch, where toString keeps digits that toInt could not hold.
    switch (AValue.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        Add(AName, AValue.toInt());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        Add(AName, AValue.toDouble());
        return;
    case QMetaType::QDateTime:
        Add(AName, AValue.toDateTime());
        return;
    case QMetaType::QDate:
        // A date without a time is stored as the start of that day in local time.
        Add(AName, AValue.toDate().startOfDay());
        return;
    case QMetaType::Bool:
        Add(AName, AValue.toBool());
        return;
    default:
        // Null and empty give an empty text.
        Add(AName, AValue.isValid() ? AValue.toString() : QString(), TvaqCmdParam::ftString);
    }
}

void TvaqCmdParamList::Add(const QString &AName, QIODevice *AValue)
{
    // Checked before the conversion so that the stream is not read for an entry that would be
    // dropped anyway.
    if (AName.isEmpty())
        return;
    Add(AName, TvaqStreamFunctions::StreamToString(AValue), TvaqCmdParam::ftStream);
}

// The pointer refers to an element of FList, so it must not be kept across an Add, AddParams or
// Clear.
const TvaqCmdParam *TvaqCmdParamList::Find(const QString &AName) const
{
    for (const TvaqCmdParam &p : FList)
        if (p.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QString TvaqCmdParamList::ValueAsString(const QString &AName, const QString &ADefault) const
{
    const TvaqCmdParam *p = Find(AName);
    return p ? p->Value : ADefault;
}

int TvaqCmdParamList::ValueAsInteger(const QString &AName, int ADefault) const
{
    const TvaqCmdParam *p = Find(AName);
    if (!p)
        return ADefault;
    return TextConvert::tryToInteger(p->Value).value_or(ADefault);
}

double TvaqCmdParamList::ValueAsDouble(const QString &AName, double ADefault) const
{
    const TvaqCmdParam *p = Find(AName);
    return p ? TvaqTypUmwandlungFunction::vaqStrToFloatDef(p->Value, ADefault) : ADefault;
}

bool TvaqCmdParamList::ValueAsBoolean(const QString &AName, bool ADefault) const
{
    const TvaqCmdParam *p = Find(AName);
    if (!p)
        return ADefault;
    return TextConvert::tryToBoolean(p->Value).value_or(ADefault);
}

QDateTime TvaqCmdParamList::ValueAsDateTime(const QString &AName, const QDateTime &ADefault) const
{
    const TvaqCmdParam *p = Find(AName);
    if (!p)
        return ADefault;
    // Text that makes the conversion throw and text that yields an invalid date both end in
    // ADefault, so a malformed value does not reach the caller as an exception.
    try {
        const QDateTime value = DateTimeValue::toQDateTime(TvaqDateTimeFunctions::XmlTimeToDateTime(p->Value));
        return value.isValid() ? value : ADefault;
    } catch (const std::exception &) {
        return ADefault;
    }
}

bool TvaqCmdParamList::ValueAsStream(const QString &AName, QIODevice *AStream) const
{
    if (!AStream)
        return false;
    const QString value = ValueAsString(AName);
    // A missing name and an empty value look the same here, and AStream stays untouched for both.
    if (value.isEmpty())
        return false;
    TvaqStreamFunctions::StringToStream(value, AStream);
    return true;
}

bool TvaqCmdParamList::ValueAsStreamDecodeBase64(const QString &AName, QIODevice *AStream) const
{
    if (!AStream)
        return false;
    // A missing name hands an empty text to the decoder, whose result is returned as it is.
    return TvaqStreamFunctions::Base64StringToStream(ValueAsString(AName), AStream);
}
