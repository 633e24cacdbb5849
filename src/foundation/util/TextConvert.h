#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// Raised for a value that cannot be converted to the type asked for.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Text readers that do not depend on the machine's locale.
namespace TextConvert {

// Optional sign, then decimal digits or hexadecimal after "$" or "0x";
// leading blanks allowed. nullopt when unreadable or outside 32 bits.
std::optional<int> tryToInteger(const QString &text);
int toInteger(const QString &text);  // raises EConvertError

// A number (0 is false, any other true) or "True"/"False" in any case.
std::optional<bool> tryToBoolean(const QString &text);
bool toBoolean(const QString &text);  // raises EConvertError

// Optional sign, digits with an optional decimal separator, optional
// exponent; blanks around allowed; no thousands separators.
std::optional<double> tryToFloat(const QString &text, QChar decimalSeparator = QLatin1Char('.'));

} // namespace TextConvert
