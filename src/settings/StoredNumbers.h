#pragma once

#include <QString>
#include <optional>

namespace qv {

// Stored numbers are read leniently, with readNumber (core/TextSearch.h): a
// text that is not a number reads as nothing and the caller falls back to its
// default.

// The stored text rounded to a whole number (halves to even) and brought into
// [minimum, maximum], or nothing.
std::optional<int> storedWholeNumber(const QString& text, int minimum, int maximum);

// A single-precision value as the shortest decimal text that reads back as
// the same value, without an exponent ("1000", "12.5").
QString singlePrecisionText(double value);

} // namespace qv
