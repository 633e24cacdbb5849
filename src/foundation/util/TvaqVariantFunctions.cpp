/*
 * Converts QVariant values by looking at the stored type first and then choosing the conversion.
 * The forms without a default call their Def partner with a fixed one, and the date forms are
 * float conversions, since a TDateTime is handled as a number. Null gives the default throughout,
 * but other misfits part ways: Boolean and integer conversion throw through cannotConvert, while
 * float conversion falls back to the default.
 */
#include "TvaqVariantFunctions.h"

#include "TextConvert.h"
#include "TvaqTypUmwandlungFunction.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool isText(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

bool isFloat(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

// Bool is not among these types, so the conversions have to test for it separately.
bool isInteger(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Being noreturn, it may stand at the end of a function with a result, without a return after it.
[[noreturn]] void cannotConvert(const QVariant &v, const char *type)
{
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(QString::fromLatin1(v.typeName()), QString::fromLatin1(type)));
}

int toIntChecked(double value, const QVariant &v)
{
    // 2.5 gives 2 and 3.5 gives 4. The range is tested after rounding and before the cast, because
    // casting a double that does not fit an int is undefined: 2147483647.4 passes, 2147483647.5
    // rounds up and is refused.
    const double rounded = std::nearbyint(value);  // half to even, as the platform rounds
    if (!std::isfinite(rounded) || rounded > std::numeric_limits<int>::max()
        || rounded < std::numeric_limits<int>::min())
        cannotConvert(v, "Integer");
    return static_cast<int>(rounded);
}

} // namespace

bool TvaqVariantFunctions::VarIsEmptyOrNull(const QVariant &V)
{
    return isNull(V);
}

bool TvaqVariantFunctions::vaqVarToBool(const QVariant &V)
{
    return vaqVarToBoolDef(V, false);
}

bool TvaqVariantFunctions::vaqVarToBoolDef(const QVariant &V, bool ADefault)
{
    if (isNull(V))
        return ADefault;
    if (V.metaType().id() == QMetaType::Bool)
        return V.toBool();
    // Going through double cannot turn a nonzero integer into 0, even where a 64-bit value loses
    // digits. NaN is unequal to 0 and so gives true.
    if (isInteger(V) || isFloat(V))
        return V.toDouble() != 0.0;
    if (isText(V)) {
        const QString text = V.toString();
        if (text.isEmpty())
            return ADefault;
        // A text that is no Boolean leaves this block and ends in the exception below.
        if (const auto b = TextConvert::tryToBoolean(text))
            return *b;
    }
    cannotConvert(V, "Boolean");
}

int TvaqVariantFunctions::vaqVarToInt(const QVariant &V)
{
    return vaqVarToIntDef(V, 0);
}

int TvaqVariantFunctions::vaqVarToIntDef(const QVariant &V, int ADefault)
{
    if (isNull(V))
        return ADefault;
    if (V.metaType().id() == QMetaType::Bool)
        return V.toBool() ? 1 : 0;
    if (isInteger(V)) {
        bool ok = false;
        // Read with 64 bits first, so that a value such as 3000000000 arrives whole and the range
        // test can refuse it.
        const qlonglong value = V.toLongLong(&ok);
        if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
            cannotConvert(V, "Integer");
        return static_cast<int>(value);
    }
    if (isFloat(V))
        return toIntChecked(V.toDouble(), V);
    if (isText(V)) {
        const QString text = V.toString();
        if (const auto i = TextConvert::tryToInteger(text))
            return *i;
        // A text that is not an integer gets a second chance as a number and is rounded like a
        // stored double, so "2.5" gives 2.
        if (const auto f = TextConvert::tryToFloat(text))
            return toIntChecked(*f, V);
    }
    cannotConvert(V, "Integer");
}

double TvaqVariantFunctions::vaqVarToFloat(const QVariant &V)
{
    return vaqVarToFloatDef(V, 0);
}

double TvaqVariantFunctions::vaqVarToFloatDef(const QVariant &V, double ADefault)
{
    if (isNull(V))
        return ADefault;
    if (isInteger(V) || isFloat(V))
        return V.toDouble();
    // Dates become their TDateTime number here, which is what lets vaqVarToDate and
    // vaqVarToDateTime use this function.
    switch (V.metaType().id()) {
    case QMetaType::Bool:
        return V.toBool() ? 1 : 0;
    case QMetaType::QDate:
        return DateTimeValue::fromQDate(V.toDate());
    case QMetaType::QDateTime:
        return DateTimeValue::fromQDateTime(V.toDateTime());
    default:
        break;
    }
    if (isText(V)) {
        const QString text = V.toString().trimmed();
        bool ok = false;
        // The locale has the first word: with a German one "1,5" gives 1.5, and "1.234" gives 1234
        // because the point separates thousands there.
        const double local = QLocale().toDouble(text, &ok);
        // QLocale also accepts texts for infinity and NaN; those are not returned from here.
        if (ok && std::isfinite(local))
            return local;
        return TextConvert::tryToFloat(text).value_or(ADefault);
    }
    return ADefault;
}

TDateTime TvaqVariantFunctions::vaqVarToDate(const QVariant &V)
{
    return vaqVarToFloat(V);
}

TDateTime TvaqVariantFunctions::vaqVarToDateTime(const QVariant &V)
{
    return vaqVarToFloat(V);
}

TDateTime TvaqVariantFunctions::vaqVarToDateTimeDef(const QVariant &V, TDateTime ADefault)
{
    return vaqVarToFloatDef(V, ADefault);
}

QString TvaqVariantFunctions::vaqVarToStr(const QVariant &V)
{
    return vaqVarToStrDef(V, QString());
}

QString TvaqVariantFunctions::vaqVarToStrDef(const QVariant &V, const QString &ADefault)
{
    if (isNull(V))
        return ADefault;
    if (isFloat(V)) {
        QString text = TvaqTypUmwandlungFunction::vaqFloatToStr(V.toDouble());
        // vaqFloatToStr writes at most one point, so the replacement touches nothing but the
        // decimal separator.
        return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    }
    if (V.metaType().id() == QMetaType::Bool)
        return V.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // A type that QVariant has no text form for gives an empty string, not ADefault.
    return V.toString();
}
