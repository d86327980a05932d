#pragma once

#include <QString>
#include <optional>

namespace qv {

// Text positions in this program count from 1; 0 means "not found". They
// are 64-bit, as a text's own size is, so no page is too long to scan.

// Position of the first occurrence of `what` in `text` at or after `from`,
// letter case ignored. An empty `what` is found at `from` itself.
qsizetype positionOf(const QString& text, const QString& what, qsizetype from = 1);

// The same with exact comparison (letter case and every character count).
qsizetype exactPositionOf(const QString& text, const QString& what, qsizetype from = 1);

// Whether `text` contains `what`, letter case ignored. Every text contains
// the empty text.
bool containsText(const QString& text, const QString& what);

// `length` characters of `text` from the 1-based position `start` on.
QString middle(const QString& text, qsizetype start, qsizetype length);

// A text read as a finite real number, blanks around it allowed, or nothing.
// The program's one reading of a number: toNumber below and the stored
// settings both go through it.
std::optional<double> readNumber(const QString& text);

// The same, throwing a TypeMismatch StepFailure when the text is not a number.
double toNumber(const QString& text);

// A text read as a whole number, rounded half to even. Throws TypeMismatch
// when it is not a number and OutOfRange when it does not fit 32 bits.
int toWholeNumber(const QString& text);

// Rounds to the nearest whole number, a half going to the even neighbour.
double roundHalfEven(double value);

} // namespace qv
