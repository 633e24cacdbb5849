#pragma once

#include <QFlags>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <stdexcept>

// Field types by the names the server's answers use ("String", "Integer", ...).
enum class FieldType {
    Unknown,
    String,
    WideString,
    Memo,
    Smallint,
    Integer,
    Largeint,
    Float,
    Currency,
    BCD,
    FMTBcd,
    Boolean,
    Date,
    Time,
    DateTime,
    TimeStamp,
    Blob,
};

enum class FieldKind {
    Data,       // stored in the row
    Calculated, // filled by the calc-fields event, never logged as a change
};

enum class TableState {
    Inactive,
    Browse,
    Edit,
    Insert,
};

// Change-log state of a row since the last checkpoint.
enum class ChangeKind {
    Unmodified,
    Inserted,
    Modified,
    Deleted,
};

enum class LocateOption {
    CaseInsensitive = 0x1,
    PartialKey = 0x2,
};
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

enum class FilterOption {
    CaseInsensitive = 0x1,
    NoPartialCompare = 0x2,
};
Q_DECLARE_FLAGS(FilterOptions, FilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(FilterOptions)

enum class SortOption {
    CaseInsensitive = 0x1,
    Descending = 0x2,
};
Q_DECLARE_FLAGS(SortOptions, SortOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(SortOptions)

// A field definition: what a field object is made from.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // maximum length of String and WideString; 0 = unlimited
    bool required = false;
    FieldKind kind = FieldKind::Data;
};

// Misuse of a table: wrong state, unknown field, bad value, bad filter text.
class TableError : public std::runtime_error
{
public:
    explicit TableError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

namespace TableTypes {

// "String" for FieldType::String; empty for Unknown.
QString fieldTypeName(FieldType type);
// Name as answers carry it, with or without the leading "ft", any case; Unknown when not known.
FieldType fieldTypeFromName(const QString &name);

bool isStringType(FieldType type);  // String, WideString, Memo
bool isIntegerType(FieldType type); // Smallint, Integer, Largeint
bool isFloatType(FieldType type);   // Float, Currency, BCD, FMTBcd

// The value converted to what a field of the type stores; an invalid QVariant is NULL.
// Text of a non-text type that is empty becomes NULL. Throws TableError when the value
// does not convert. Numbers and dates in text are read invariantly ("." decimal, ISO dates).
QVariant convert(const QVariant &value, FieldType type, int size = 0);

// The invariant text of a stored value: "" for NULL, "True"/"False", "." decimals, ISO dates.
QString toText(const QVariant &value, FieldType type);

// The text users see for a stored value, in grid cells and data-bound edits alike: numbers
// in German form without grouping (at most 15 significant digits, no exponent), dates as
// "dd.MM.yyyy", a date-time at midnight as its date, "True"/"False"; "" for NULL.
QString displayText(const QVariant &value);
// The locale of displayText's numbers, for reading them back.
QLocale displayLocale();

// Orders two stored values of one type: NULL first; -1, 0 or 1. Texts by code units, as
// equality tests want them (sorting orders texts with TextCollation).
int compare(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive = false);

// Splits "a;b; c" into trimmed, non-empty names.
QStringList splitFieldNames(const QString &names);

} // namespace TableTypes
