/*
 * Maps 1-based text positions onto Qt's 0-based ones, and reads numbers through a chain:
 * toWholeNumber calls toNumber, which calls readNumber, so trimming and the finite check stand in
 * one place. A search without a match gives 0, whereas toNumber and toWholeNumber throw.
 */
#include "core/TextSearch.h"

#include "core/StepFailure.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace qv {

namespace {

qsizetype positionWith(const QString& text, const QString& what, qsizetype from, Qt::CaseSensitivity cs)
{
    if (from < 1) {
        from = 1;
    }
    // The position just past the end is still valid, for an empty what: in "abc", 4 gives 4 and 5
    // gives 0.
    if (from > text.size() + 1) {
        return 0;
    }
    // A miss is -1 in Qt, which the added 1 turns into 0.
    return text.indexOf(what, from - 1, cs) + 1;
}

} // namespace

qsizetype positionOf(const QString& text, const QString& what, qsizetype from)
{
    return positionWith(text, what, from, Qt::CaseInsensitive);
}

qsizetype exactPositionOf(const QString& text, const QString& what, qsizetype from)
{
    return positionWith(text, what, from, Qt::CaseSensitive);
}

bool containsText(const QString& text, const QString& what)
{
    return text.contains(what, Qt::CaseInsensitive);
}

QString middle(const QString& text, qsizetype start, qsizetype length)
{
    if (start < 1 || length <= 0) {
        return {};
    }
    return text.mid(start - 1, length);
}

std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    // The C locale keeps the decimal sign a point, whatever the user's own locale is.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double toNumber(const QString& text)
{
    const std::optional<double> value = readNumber(text);
    if (!value) {
        throw StepFailure(FailureKind::TypeMismatch, QStringLiteral("Type mismatch: \"%1\"").arg(text));
    }
    return *value;
}

int toWholeNumber(const QString& text)
{
    const double rounded = roundHalfEven(toNumber(text));
    // Checked before the cast, which is undefined for a double outside int's range.
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max()) {
        throw StepFailure(FailureKind::OutOfRange, QStringLiteral("Overflow: \"%1\"").arg(text));
    }
    return static_cast<int>(rounded);
}

double roundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

} // namespace qv
