#include "TvaqTarnPositionFertig.h"

#include "types/vaqGefallConstTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

int PositionFertigArt(int ASpId, const QString &AGuid, const QString &AFertig)
{
    if (ASpId > 0)
        return 1;
    if (AGuid.isEmpty() || AFertig == cFertigKz[4])
        return 2;
    return 0;
}

int PositionFertigIndex(double AMenge, double AMengeKs, int AArt, bool AErledigt, int AUeberbucht,
                        int AUnterbucht)
{
    const double a = AMenge;
    const double b = AMengeKs;
    if (AArt == 1)
        return 3;
    if (AArt == 2)
        return 4;
    if (AErledigt)
        return 1;
    if (AUeberbucht > 0 && b > a + a / 100 * AUeberbucht)
        return 2;
    if (AUeberbucht < 0 && b > a)
        return 2;
    if (b >= a)
        return 1;
    if (AUnterbucht > 0 && b >= a - a / 100 * AUnterbucht)
        return 1;
    return b > 0 ? 2 : 0;
}

QString PositionFertigKz(int AIndex)
{
    return AIndex >= 0 && AIndex < int(cFertigKz.size()) ? cFertigKz[size_t(AIndex)].toString() : QString();
}

double RoundHalfAwayFromZero(double AValue, int ADecimals)
{
    if (!std::isfinite(AValue) || AValue == 0)
        return AValue;
    const size_t decimals = size_t(std::clamp(ADecimals, 0, 15));
    // The shortest text that reads back as the value: 2.345, not 2.34499999999999997.
    char buf[400];
    const auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(AValue), std::chars_format::fixed);
    if (written.ec != std::errc())
        return AValue;
    const std::string text(buf, written.ptr);
    const size_t dot = text.find('.');
    if (dot == std::string::npos || text.size() - dot - 1 <= decimals)
        return AValue;

    std::string digits = text.substr(0, dot) + text.substr(dot + 1, decimals);
    if (text[dot + 1 + decimals] >= '5') {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    if (decimals > 0)
        digits.insert(digits.size() - decimals, 1, '.');
    double rounded = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
    if (rounded == 0)
        return 0;
    return AValue < 0 ? -rounded : rounded;
}
