#include "TableTypes.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <array>
#include <cmath>
#include <limits>

TableError::TableError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

namespace TableTypes {

namespace {

struct TypeName
{
    FieldType type;
    const char *name;
};

constexpr std::array<TypeName, 16> kTypeNames{{
    {FieldType::String, "String"},
    {FieldType::WideString, "WideString"},
    {FieldType::Memo, "Memo"},
    {FieldType::Smallint, "Smallint"},
    {FieldType::Integer, "Integer"},
    {FieldType::Largeint, "Largeint"},
    {FieldType::Float, "Float"},
    {FieldType::Currency, "Currency"},
    {FieldType::BCD, "BCD"},
    {FieldType::FMTBcd, "FMTBcd"},
    {FieldType::Boolean, "Boolean"},
    {FieldType::Date, "Date"},
    {FieldType::Time, "Time"},
    {FieldType::DateTime, "DateTime"},
    {FieldType::TimeStamp, "TimeStamp"},
    {FieldType::Blob, "Blob"},
}};

[[noreturn]] void conversionError(const QVariant &value, FieldType type)
{
    throw TableError(QStringLiteral("'%1' is not a valid %2 value")
                         .arg(value.toString(), fieldTypeName(type)));
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

qint64 toInteger(const QVariant &value, FieldType type)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            conversionError(value, type);
        return qRound64(d);
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 v = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            conversionError(value, type);
        return v;
    }
    default: {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (!ok)
            conversionError(value, type);
        return v;
    }
    }
}

double toFloat(const QVariant &value, FieldType type)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    bool ok = false;
    double d = 0;
    if (value.typeId() == QMetaType::QString)
        d = value.toString().trimmed().toDouble(&ok); // QString::toDouble is invariant
    else
        d = value.toDouble(&ok);
    if (!ok)
        conversionError(value, type);
    return d;
}

bool toBoolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            conversionError(value, FieldType::Boolean);
        return d != 0;
    }
    if (value.canConvert<bool>())
        return value.toBool();
    conversionError(value, FieldType::Boolean);
}

QDateTime parseDateTime(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

QDate toDate(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        QDate d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid())
            d = parseDateTime(s).date();
        if (!d.isValid())
            conversionError(value, FieldType::Date);
        return d;
    }
    default:
        conversionError(value, FieldType::Date);
    }
}

QTime toTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QTime:
        return value.toTime();
    case QMetaType::QDateTime:
        return value.toDateTime().time();
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        QTime t = QTime::fromString(s, Qt::ISODateWithMs);
        if (!t.isValid())
            t = parseDateTime(s).time();
        if (!t.isValid())
            conversionError(value, FieldType::Time);
        return t;
    }
    default:
        conversionError(value, FieldType::Time);
    }
}

QDateTime toDateTime(const QVariant &value, FieldType type)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QString: {
        const QDateTime dt = parseDateTime(value.toString().trimmed());
        if (!dt.isValid())
            conversionError(value, type);
        return dt;
    }
    default:
        conversionError(value, type);
    }
}

template<typename T>
int three(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QString fieldTypeName(FieldType type)
{
    for (const auto &entry : kTypeNames) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

FieldType fieldTypeFromName(const QString &name)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1String("ft"), Qt::CaseInsensitive)) {
        // "ftString"; but "FMTBcd" starts with "F" only, so strip just an exact "ft" prefix
        const QString rest = n.mid(2);
        for (const auto &entry : kTypeNames) {
            if (rest.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
                return entry.type;
        }
    }
    for (const auto &entry : kTypeNames) {
        if (n.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return FieldType::Unknown;
}

bool isStringType(FieldType type)
{
    return type == FieldType::String || type == FieldType::WideString || type == FieldType::Memo;
}

bool isIntegerType(FieldType type)
{
    return type == FieldType::Smallint || type == FieldType::Integer || type == FieldType::Largeint;
}

bool isFloatType(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD
        || type == FieldType::FMTBcd;
}

QVariant convert(const QVariant &value, FieldType type, int size)
{
    if (!value.isValid() || value.isNull()) {
        // A null QString is still text; only an invalid variant (or a null non-text) is NULL.
        if (!value.isValid() || !isText(value))
            return QVariant();
    }
    if (!isStringType(type) && type != FieldType::Blob && isText(value)
        && value.toString().trimmed().isEmpty())
        return QVariant();

    switch (type) {
    case FieldType::String:
    case FieldType::WideString: {
        QString s = value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                            : value.toString();
        if (value.typeId() == QMetaType::Bool)
            s = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (size > 0 && s.size() > size)
            s.truncate(size);
        return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s);
    }
    case FieldType::Memo: {
        QString s = value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                            : value.toString();
        if (value.typeId() == QMetaType::Bool)
            s = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s);
    }
    case FieldType::Smallint: {
        const qint64 v = toInteger(value, type);
        if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
            conversionError(value, type);
        return QVariant(int(v));
    }
    case FieldType::Integer: {
        const qint64 v = toInteger(value, type);
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            conversionError(value, type);
        return QVariant(int(v));
    }
    case FieldType::Largeint:
        return QVariant(qlonglong(toInteger(value, type)));
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return QVariant(toFloat(value, type));
    case FieldType::Boolean:
        return QVariant(toBoolean(value));
    case FieldType::Date:
        return QVariant(toDate(value));
    case FieldType::Time:
        return QVariant(toTime(value));
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return QVariant(toDateTime(value, type));
    case FieldType::Blob:
        if (value.typeId() == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        conversionError(value, type);
    case FieldType::Unknown:
        break;
    }
    return value;
}

QString toText(const QVariant &value, FieldType type)
{
    if (!value.isValid())
        return QString(QLatin1String(""));
    switch (type) {
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return QString::number(value.toDouble(), 'g', 15);
    case FieldType::Date:
        return value.toDate().toString(Qt::ISODate);
    case FieldType::Time:
        return value.toTime().toString(value.toTime().msec() ? Qt::ISODateWithMs : Qt::ISODate);
    case FieldType::DateTime:
    case FieldType::TimeStamp: {
        const QDateTime dt = value.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    case FieldType::Blob:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QLocale displayLocale()
{
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    return german;
}

QString displayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString(QLatin1String(""));
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // 15 significant digits hide the noise of binary fractions (0.1 + 0.2).
        const double rounded = QString::number(value.toDouble(), 'g', 15).toDouble();
        static const QLocale locale = displayLocale();
        return locale.toString(rounded, 'f', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd.MM.yyyy")
                                                    : QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

namespace {

// Typed reads without QVariant's conversion machinery; values are stored converted.
QStringView textOf(const QVariant &v, QString &scratch)
{
    if (v.typeId() == QMetaType::QString)
        return QStringView(*static_cast<const QString *>(v.constData()));
    scratch = v.toString();
    return QStringView(scratch);
}

qint64 integerOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int *>(v.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(v.constData());
    default:
        return v.toLongLong();
    }
}

double floatOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double *>(v.constData());
    return v.toDouble();
}

} // namespace

int compare(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive)
{
    const bool an = !a.isValid();
    const bool bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo: {
        QString sa;
        QString sb;
        const int c = textOf(a, sa).compare(textOf(b, sb), caseInsensitive ? Qt::CaseInsensitive
                                                                            : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Largeint:
        return three(integerOf(a), integerOf(b));
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return three(floatOf(a), floatOf(b));
    case FieldType::Boolean:
        return three(int(a.toBool()), int(b.toBool()));
    case FieldType::Date:
        return three(a.toDate(), b.toDate());
    case FieldType::Time:
        return three(a.toTime(), b.toTime());
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return three(a.toDateTime(), b.toDateTime());
    case FieldType::Blob:
        return three(a.toByteArray(), b.toByteArray());
    case FieldType::Unknown:
        break;
    }
    return three(a.toString(), b.toString());
}

QStringList splitFieldNames(const QString &names)
{
    QStringList result;
    const QStringList parts = names.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            result.append(t);
    }
    return result;
}

} // namespace TableTypes
