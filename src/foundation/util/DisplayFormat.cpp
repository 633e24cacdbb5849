#include "DisplayFormat.h"

#include "TvaqTypUmwandlungFunction.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Bound of a width, precision or argument index, written or taken from an argument.
constexpr int MaxNumber = 100000;

// A finite value as significant digits: value = 0.digits * 10^exponent.
struct Decimal
{
    bool negative = false;
    std::string digits;  // no leading zeros; empty for zero
    int exponent = 0;
};

Decimal toDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0 || !std::isfinite(value))
        return d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 16);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    for (size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.')
            d.digits += sci[i];
    d.exponent = std::stoi(sci.substr(ePos + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Rounds half away from zero to `decimals` digits after the point.
void roundTo(Decimal &d, int decimals)
{
    const int keep = d.exponent + decimals;
    if (keep < 0 || d.digits.empty()) {
        if (keep < 0)
            d.digits.clear();
        return;
    }
    if (static_cast<int>(d.digits.size()) <= keep)
        return;
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

QString integerDigits(const Decimal &d)
{
    QString s;
    for (int i = 0; i < d.exponent; ++i)
        s += i < static_cast<int>(d.digits.size()) ? QChar(QLatin1Char(d.digits[static_cast<size_t>(i)]))
                                                   : QChar(QLatin1Char('0'));
    return s;
}

QString fractionDigits(const Decimal &d, int count)
{
    QString s;
    for (int i = 0; i < count; ++i) {
        const int index = d.exponent + i;
        s += index >= 0 && index < static_cast<int>(d.digits.size())
                 ? QChar(QLatin1Char(d.digits[static_cast<size_t>(index)]))
                 : QChar(QLatin1Char('0'));
    }
    return s;
}

QString group(const QString &digits, QChar separator)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

QStringList splitSections(const QString &mask)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct Section
{
    int integerPlaces = 0;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasPoint = false;
    bool scientific = false;
    bool exponentPlus = false;
    int exponentDigits = 0;
};

Section analyse(const QString &mask)
{
    Section s;
    bool afterPoint = false;
    bool seenZeroInInteger = false;
    QChar quote;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                ++s.maxDecimals;
                if (c == QLatin1Char('0'))
                    s.minDecimals = s.maxDecimals;
            } else {
                ++s.integerPlaces;
                if (c == QLatin1Char('0'))
                    seenZeroInInteger = true;
                if (seenZeroInInteger)
                    ++s.minIntegerDigits;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            s.hasPoint = true;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            s.thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < mask.size()
                   && (mask[i + 1] == QLatin1Char('+') || mask[i + 1] == QLatin1Char('-'))) {
            s.scientific = true;
            s.exponentPlus = mask[i + 1] == QLatin1Char('+');
            i += 2;
            while (i < mask.size() && mask[i] == QLatin1Char('0')) {
                ++s.exponentDigits;
                ++i;
            }
            --i;
            afterPoint = true;  // no further digit places count for the mantissa
            s.maxDecimals = std::max(s.maxDecimals, 0);
        }
    }
    return s;
}

// Writes one section; `d` is already rounded and carries no sign of its own.
QString render(const QString &mask, const Section &s, Decimal d, bool minus, DisplaySeparators seps)
{
    QString exponentText;
    if (s.scientific) {
        const int shift = d.digits.empty() ? 0 : d.exponent - std::max(s.integerPlaces, 1);
        d.exponent -= shift;
        roundTo(d, s.maxDecimals);
        int exponent = shift;
        if (!d.digits.empty() && d.exponent > std::max(s.integerPlaces, 1)) {
            --d.exponent;
            ++exponent;
        }
        exponentText = (exponent < 0 ? QStringLiteral("E-") : (s.exponentPlus ? QStringLiteral("E+") : QStringLiteral("E")))
                       + QString::number(std::abs(exponent)).rightJustified(s.exponentDigits, QLatin1Char('0'));
    }

    QString intPart = integerDigits(d);
    if (intPart.size() < s.minIntegerDigits)
        intPart = QString(s.minIntegerDigits - intPart.size(), QLatin1Char('0')) + intPart;
    if (s.thousands)
        intPart = group(intPart, seps.thousands);
    QString fraction = fractionDigits(d, s.maxDecimals);
    while (fraction.size() > s.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    QString out;
    bool integerWritten = false;
    bool afterPoint = false;
    bool exponentWritten = false;
    int fractionIndex = 0;
    QChar quote;
    auto writeInteger = [&] {
        if (!integerWritten) {
            if (minus)
                out += QLatin1Char('-');
            out += intPart;
            integerWritten = true;
        }
    };
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !exponentWritten) {
            if (!afterPoint) {
                writeInteger();
            } else {
                if (fractionIndex < fraction.size())
                    out += fraction[fractionIndex];
                ++fractionIndex;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            writeInteger();
            afterPoint = true;
            if (!fraction.isEmpty())
                out += seps.decimal;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            // grouping flag only
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            // further points and commas after the decimal point are ignored
        } else if (s.scientific && !exponentWritten && (c == QLatin1Char('E') || c == QLatin1Char('e'))
                   && i + 1 < mask.size() && (mask[i + 1] == QLatin1Char('+') || mask[i + 1] == QLatin1Char('-'))) {
            writeInteger();
            out += exponentText;
            exponentWritten = true;
            i += 2;
            while (i < mask.size() && mask[i] == QLatin1Char('0'))
                ++i;
            --i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString DisplayFormat::formatFixed(double value, int decimals, bool grouped, DisplaySeparators separators)
{
    if (!std::isfinite(value))
        return TvaqTypUmwandlungFunction::vaqFloatToStr(value);
    decimals = std::clamp(decimals, 0, 18);
    Decimal d = toDecimal(value);
    roundTo(d, decimals);
    QString intPart = integerDigits(d);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    if (grouped)
        intPart = group(intPart, separators.thousands);
    QString out = (d.negative && !d.digits.empty()) ? QStringLiteral("-") : QString();
    out += intPart;
    if (decimals > 0)
        out += separators.decimal + fractionDigits(d, decimals);
    return out;
}

QString DisplayFormat::formatFloat(const QString &mask, double value, DisplaySeparators separators)
{
    if (!std::isfinite(value) || mask.isEmpty()) {
        QString text = TvaqTypUmwandlungFunction::vaqFloatToStr(value);
        return text.replace(QLatin1Char('.'), separators.decimal);
    }
    const QStringList sections = splitSections(mask);
    const QString &positive = sections[0];
    const Section ps = analyse(positive);

    Decimal d = toDecimal(value);
    d.negative = false;
    roundTo(d, ps.scientific ? 18 : ps.maxDecimals);
    const bool zero = d.digits.empty();
    const bool negative = value < 0 && !zero;

    QString chosen = positive;
    bool minus = negative;
    if (zero && sections.size() >= 3 && !sections[2].isEmpty()) {
        chosen = sections[2];
    } else if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        chosen = sections[1];
        minus = false;
    }
    const Section cs = chosen == positive ? ps : analyse(chosen);
    Decimal shown = toDecimal(std::fabs(value));
    if (!cs.scientific)
        roundTo(shown, cs.maxDecimals);
    return render(chosen, cs, shown, minus, separators);
}

QString DisplayFormat::format(const QString &text, const QVariantList &args, DisplaySeparators separators)
{
    QString out;
    int argIndex = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype start = i++;
        if (i < n && text[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        bool failed = false;
        // Digits, or "*" for the next argument (which may be negative); both are bounded.
        auto readNumber = [&](int &value) -> bool {
            if (i < n && text[i] == QLatin1Char('*')) {
                ++i;
                if (argIndex >= args.size()) {
                    failed = true;
                    return false;
                }
                bool ok = false;
                value = std::clamp(args[argIndex++].toInt(&ok), -MaxNumber, MaxNumber);
                if (!ok)
                    failed = true;
                return ok;
            }
            bool any = false;
            value = 0;
            while (i < n && text[i].isDigit() && text[i].unicode() < 0x80) {
                value = std::min(value * 10 + (text[i].unicode() - '0'), MaxNumber);
                ++i;
                any = true;
            }
            return any;
        };
        // optional "index:"
        {
            const qsizetype save = i;
            int index = 0;
            const int saveArg = argIndex;
            if (readNumber(index) && i < n && text[i] == QLatin1Char(':') && !failed) {
                ++i;
                if (index < 0)
                    failed = true; // no such argument: the specifier stays as it is
                else
                    argIndex = index;
            } else {
                i = save;
                argIndex = saveArg;
                failed = false;
            }
        }
        bool left = false;
        if (i < n && text[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = -1;
        {
            int w = 0;
            if (readNumber(w)) {
                // A negative width from "*" left-justifies.
                left = left || w < 0;
                width = std::abs(w);
            }
        }
        int precision = -1;
        if (i < n && text[i] == QLatin1Char('.')) {
            ++i;
            int p = 0;
            precision = readNumber(p) ? p : 0;
            if (precision < 0)
                precision = -1; // a negative precision from "*" means none
        }
        if (failed || i >= n || argIndex >= args.size()) {
            out += text.mid(start, std::min(i + 1, n) - start);
            i = std::min(i + 1, n);
            continue;
        }
        const QChar type = text[i++].toLower();
        const QVariant &arg = args[argIndex];
        QString piece;
        bool ok = true;
        switch (type.unicode()) {
        case 's':
            piece = arg.toString();
            if (precision >= 0)
                piece.truncate(precision);
            break;
        case 'd':
        case 'u': {
            const qlonglong v = arg.toLongLong(&ok);
            // The magnitude as unsigned: the lowest value has no positive counterpart.
            piece = QString::number(v < 0 ? 0 - qulonglong(v) : qulonglong(v));
            if (precision > piece.size())
                piece = QString(precision - piece.size(), QLatin1Char('0')) + piece;
            if (v < 0)
                piece.prepend(QLatin1Char('-'));
            break;
        }
        case 'x':
            piece = QString::number(arg.toULongLong(&ok), 16).toUpper();
            if (precision > piece.size())
                piece = QString(precision - piece.size(), QLatin1Char('0')) + piece;
            break;
        case 'f':
        case 'n':
            piece = formatFixed(arg.toDouble(&ok), precision < 0 ? 2 : precision, type == QLatin1Char('n'),
                                separators);
            break;
        case 'e': {
            const double v = arg.toDouble(&ok);
            const int digits = std::clamp(precision < 0 ? 15 : precision, 1, 18);
            Decimal d = toDecimal(v);
            const int exponent = d.digits.empty() ? 0 : d.exponent - 1;
            d.exponent = 1;
            roundTo(d, digits - 1);
            const int shownExponent = exponent + (d.exponent - 1);
            d.exponent = 1;
            piece = QString(v < 0 ? QStringLiteral("-") : QString()) + integerDigits(d)
                    + (digits > 1 ? separators.decimal + fractionDigits(d, digits - 1) : QString())
                    + (shownExponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
                    + QString::number(std::abs(shownExponent)).rightJustified(3, QLatin1Char('0'));
            break;
        }
        case 'g':
            piece = TvaqTypUmwandlungFunction::vaqFloatToStr(arg.toDouble(&ok)).replace(QLatin1Char('.'),
                                                                                         separators.decimal);
            break;
        default:
            ok = false;
            break;
        }
        if (!ok) {
            out += text.mid(start, i - start);
            continue;
        }
        ++argIndex;
        if (width > piece.size())
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}
