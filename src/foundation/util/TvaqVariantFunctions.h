#pragma once

#include "TDateTime.h"

#include <QVariant>

// Null-safe conversion of variants (table field values, parameters). An
// invalid QVariant is the null value.
class TvaqVariantFunctions
{
public:
    TvaqVariantFunctions() = delete;

    static bool VarIsEmptyOrNull(const QVariant &V);

    // Null or empty text gives the default; raises EConvertError for a value
    // that is no Boolean.
    static bool vaqVarToBool(const QVariant &V);
    static bool vaqVarToBoolDef(const QVariant &V, bool ADefault);
    // Null gives the default; raises EConvertError for a value that is no integer.
    static int vaqVarToInt(const QVariant &V);
    static int vaqVarToIntDef(const QVariant &V, int ADefault);
    // Null or an unreadable value gives the default. Texts are read with the
    // default locale (display texts), else with "." as decimal separator.
    static double vaqVarToFloat(const QVariant &V);
    static double vaqVarToFloatDef(const QVariant &V, double ADefault);
    static TDateTime vaqVarToDate(const QVariant &V);
    static TDateTime vaqVarToDateTime(const QVariant &V);
    static TDateTime vaqVarToDateTimeDef(const QVariant &V, TDateTime ADefault);
    // Null gives the default; numbers with the default locale's decimal separator.
    static QString vaqVarToStr(const QVariant &V);
    static QString vaqVarToStrDef(const QVariant &V, const QString &ADefault);
};
