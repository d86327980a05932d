/*
 * Turns database errors into a thrown StepFailure, with a kind of its own for a locked database.
 */
#include "store/DatabaseFailure.h"

#include "core/StepFailure.h"

#include <QSqlError>
#include <sqlite3.h>

namespace qv {

void failDatabase(const QString& what, const QString& reason)
{
    throw StepFailure(FailureKind::Database, QStringLiteral("Results database: %1: %2").arg(what, reason));
}

void failDatabase(const QString& what, const QSqlError& error)
{
    const QString reason = error.text().isEmpty() ? QStringLiteral("unknown error") : error.text();
    // The driver gives SQLite's result code; its low byte is the primary code.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    // Extended codes carry their detail above the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff gives 5, SQLITE_BUSY. A code that is no number reads as 0, so it counts as not locked.
    const bool locked = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    throw StepFailure(locked ? FailureKind::DatabaseLocked : FailureKind::Database,
                      QStringLiteral("Results database: %1: %2").arg(what, reason));
}

} // namespace qv
