#pragma once

#include <QString>

class QSqlError;

namespace qv {

// Throws a Database StepFailure naming what could not be done and why.
[[noreturn]] void failDatabase(const QString& what, const QString& reason);
[[noreturn]] void failDatabase(const QString& what, const QSqlError& error);

} // namespace qv
