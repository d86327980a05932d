#pragma once

#include <QIODevice>

namespace qv {

// Where the last whole append of an evidence file ends: after the gzip
// member of its last metadata record, 0 when it holds none, -1 when it
// cannot be read. Only the file's tail is read: the tail's last members are
// found by scanning back from the end, a window at a time from
// `firstWindow` bytes on; a member counts only when the members from it
// read whole up to the end (or to a member cut short there) and each holds
// a WARC record. A file whose tail does not read so is read from its start.
qint64 wholeAppendsLength(QIODevice& file, qint64 firstWindow = qint64(1) << 20);

// The same, always reading the file from its start.
qint64 wholeAppendsLengthFromStart(QIODevice& file);

} // namespace qv
