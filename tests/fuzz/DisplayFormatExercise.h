#pragma once

// Runs the display-format interpreter on one input and checks what must hold for any
// input. Shared by the libFuzzer target and the random-input test.
//
// Input: the first line is the format text (and the float mask); every further line is an
// argument, typed by its first character: i int, l long long, u unsigned long long,
// f double, s text; any other line is text as it stands.

#include "foundation/util/DisplayFormat.h"

#include <QByteArray>
#include <QList>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace displayformatfuzz {

inline QVariant argumentOf(const QByteArray &line)
{
    const QByteArray rest = line.mid(1);
    switch (line.isEmpty() ? 0 : line.at(0)) {
    case 'i': return rest.toInt();
    case 'l': return rest.toLongLong();
    case 'u': return rest.toULongLong();
    case 'f': return rest.toDouble();
    case 's': return QString::fromUtf8(rest);
    default: return QString::fromUtf8(line);
    }
}

// Empty when every rule holds, otherwise the first rule broken.
inline QString exercise(const QByteArray &data)
{
    const QList<QByteArray> lines = data.split('\n');
    const QString text = QString::fromUtf8(lines.first());
    QVariantList args;
    qsizetype longestArgument = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        args << argumentOf(lines.at(i));
        longestArgument = std::max(longestArgument, lines.at(i).size());
    }

    // A specifier yields at most its argument padded to the bounded width (or precision),
    // or a number of a few hundred digits.
    const QString formatted = DisplayFormat::format(text, args);
    if (formatted.size() > text.size() + text.size() * (100000 + 1000 + longestArgument))
        return QStringLiteral("format: text longer than its specifiers allow");

    const DisplaySeparators plain{QLatin1Char('.'), QLatin1Char(',')};
    for (const QVariant &arg : std::as_const(args)) {
        bool isNumber = false;
        const double value = arg.toDouble(&isNumber);
        if (!isNumber)
            continue;
        const QString masked = DisplayFormat::formatFloat(text, value);
        if (masked.size() > 3 * text.size() + 1000)
            return QStringLiteral("formatFloat: text longer than the mask allows");
        if (!std::isfinite(value))
            continue;
        const int decimals = int(std::clamp<qsizetype>(text.size(), 0, 18));
        const QString fixed = DisplayFormat::formatFixed(value, decimals, false, plain);
        bool readable = false;
        const double back = fixed.toDouble(&readable);
        if (!readable || std::fabs(back - value) > 0.5 * std::pow(10.0, -decimals) + std::fabs(value) * 1e-15)
            return QStringLiteral("formatFixed: %1 does not read back as the value").arg(fixed);
    }
    return {};
}

} // namespace displayformatfuzz
