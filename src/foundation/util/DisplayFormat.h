#pragma once

#include <QString>
#include <QVariantList>

// Separators of numbers shown to the user; German by default.
struct DisplaySeparators
{
    QChar decimal = QLatin1Char(',');
    QChar thousands = QLatin1Char('.');
};

// Number masks and format texts for display.
class DisplayFormat
{
public:
    DisplayFormat() = delete;

    // A float mask: sections "positive;negative;zero" of "0" (digit), "#"
    // (optional digit), "." (decimal point), "," (thousands separators),
    // "E+0"/"E-0" (exponent), quoted and other literals. A negative value in
    // a mask without its own section gets a "-". Halves round away from zero.
    // ",0.00;- ,0.00" shows -1234.5 as "- 1.234,50".
    static QString formatFloat(const QString &mask, double value, DisplaySeparators separators = {});

    // A format text with %s, %d, %u, %x, %f, %n, %e, %g and %%, each with
    // optional "index:", "-" (left-justify), width and ".precision", where
    // "*" takes the width or precision from the next argument. %f and %n have
    // two decimals by default, %n groups thousands. A specifier without a
    // fitting argument is left in the text as it is.
    static QString format(const QString &text, const QVariantList &args, DisplaySeparators separators = {});

    // Fixed-point text with the given decimals, optionally grouped.
    static QString formatFixed(double value, int decimals, bool grouped, DisplaySeparators separators = {});
};
