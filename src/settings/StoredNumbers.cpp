/*
 * Converts between stored text and numbers, keeping results within the range the caller or the
 * float format allows.
 */
#include "settings/StoredNumbers.h"

#include "core/TextSearch.h"

#include <algorithm>
#include <charconv>

namespace qv {

std::optional<int> storedWholeNumber(const QString& text, int minimum, int maximum)
{
    const std::optional<double> value = readNumber(text);
    if (!value) {
        return std::nullopt;
    }
    const double whole = roundHalfEven(*value);
    // Clamping while still a double keeps a huge number from overflowing the int; minimum must not
    // exceed maximum.
    return static_cast<int>(std::clamp(whole, static_cast<double>(minimum), static_cast<double>(maximum)));
}

QString singlePrecisionText(double value)
{
    char digits[128];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, static_cast<float>(value), std::chars_format::fixed);
    if (error != std::errc()) {
        return QStringLiteral("0");
    }
    return QString::fromLatin1(digits, static_cast<qsizetype>(end - digits));
}

} // namespace qv
