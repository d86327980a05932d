#pragma once

#include <QFileInfo>
#include <QString>

namespace qv {

// The mode bits decide, not the right to write, so that a file the user
// protected stays unchanged even for a program running with every right.
bool isWriteProtected(const QFileInfo& file);

// Whether the file's header marks it as kept with a write-ahead log.
bool usesWriteAheadLog(const QFileInfo& file);

// The name under which the driver opens the file. A write-protected file in
// write-ahead-log mode with no log beside it is opened as unchangeable, so
// that reading it leaves no log or shared-memory file behind.
QString connectionFileName(const QFileInfo& file, bool writeProtected);

} // namespace qv
