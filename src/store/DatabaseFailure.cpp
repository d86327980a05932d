#include "store/DatabaseFailure.h"

#include "core/StepFailure.h"

#include <QSqlError>

namespace qv {

void failDatabase(const QString& what, const QString& reason)
{
    throw StepFailure(FailureKind::Database, QStringLiteral("Results database: %1: %2").arg(what, reason));
}

void failDatabase(const QString& what, const QSqlError& error)
{
    failDatabase(what, error.text().isEmpty() ? QStringLiteral("unknown error") : error.text());
}

} // namespace qv
