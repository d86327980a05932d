#pragma once

#include <QString>

namespace qv {

class ListModel;

// Takes the next double-quoted text after `token` (letter case ignored) in
// `page`, from `scanPosition` on (1-based), and applies the trailing-slash
// rule to it. On true: `value` holds the value, `scanPosition` the position
// just after the opening quote, `valueEnd` the position of its last
// character. On false the outputs hold what the failing step left.
// Positions are 64-bit: a page longer than 2^31 characters scans to its end.
bool NextQuotedLink(const QString& token, const QString& page, qsizetype& scanPosition, qsizetype& valueEnd,
                    QString& value);

// Whether an entry of the list equals the text exactly.
bool ListContains(const ListModel& list, const QString& text);

} // namespace qv
