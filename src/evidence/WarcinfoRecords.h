#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace qv {

// The warcinfo record a kept copy (its gzip members) names, "" when none.
QByteArray warcinfoIdOf(const QByteArray& keptRecords);

// The gzip members of the warcinfo records of the evidence file, as they
// lie there, by their ids: those asked for, found before `before` (a
// record is named only by those after it).
QHash<QByteArray, QByteArray> warcinfoMembers(const QString& path, const QSet<QByteArray>& ids,
                                              qint64 before);

} // namespace qv
