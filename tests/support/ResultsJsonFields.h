#pragma once

#include <QJsonObject>
#include <QStringList>

namespace qv::test {

// The field paths that docs/results-json.md lists in its table, such as
// "groups.<key>.pages[].address", sorted.
QStringList documentedResultsFields();

// The field paths a results document holds, written the same way (a group's
// key as "<key>", an array's entries as "[]"), sorted.
QStringList resultsFieldsOf(const QJsonObject& document);

} // namespace qv::test
