#pragma once

#include <QSqlDatabase>

namespace qv {

// Makes the connection's NOCASE collation ignore letter case in every
// alphabet, not only in ASCII ("Ärger" equals "ärger"). Affects only this
// connection and leaves the file as it is; other programs keep SQLite's own
// NOCASE. Returns false, changing nothing, when the driver's handle is not
// reachable or the program was built without the SQLite headers.
bool installUnicodeNoCase(QSqlDatabase& database);

} // namespace qv
