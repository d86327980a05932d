#include "settings/StoredNumbers.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace qv {

std::optional<double> storedNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> storedWholeNumber(const QString& text, int minimum, int maximum)
{
    const std::optional<double> value = storedNumber(text);
    if (!value) {
        return std::nullopt;
    }
    const double whole = std::nearbyint(*value);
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
