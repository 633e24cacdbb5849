#pragma once

#include <QString>

// Result of an operation that reports instead of raising.
struct TvaqFunctionResult
{
    bool Success = false;
    QString Info; // the error text when it did not succeed
    double ResultValue1Double = 0;
    double ResultValue2Double = 0;
    double ResultValue3Double = 0;
    QString ResultValue1String;
    int ResultValue1Integer = 0;

    void Init()
    {
        Success = false;
        Info.clear();
        ResultValue1Double = 0;
        ResultValue2Double = 0;
        ResultValue3Double = 0;
        ResultValue1String.clear();
        ResultValue1Integer = 0;
    }
};
