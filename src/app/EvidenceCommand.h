#pragma once

#include <QString>

class QTextStream;

namespace qv {

// `--evidence ADDRESS [--folder DIR]`: prints the page's timeline from the
// start folder's history and exports its evidence into a new folder under
// "evidence-exports" there. Needs a QCoreApplication. Returns the exit
// status: 0 when done, 1 when the page has no timeline or the export
// failed (it says why).
int showEvidence(const QString& address, QTextStream& out, QTextStream& err);

} // namespace qv
