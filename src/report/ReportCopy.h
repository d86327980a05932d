#pragma once

#include <QString>

namespace qv {

// Copies the report over `target`, replacing a file of that name. The copy
// is written beside the target and renamed over it only when complete, so a
// failure halfway leaves the target as it was. Returns "" on success, else
// what went wrong, in words for the user.
QString copyReport(const QString& report, const QString& target);

} // namespace qv
