#pragma once

#include <QString>

namespace qv {

// The program's own data folder: share/quorvane beside the bin/ folder that
// holds the program, in the build tree as under the install prefix.
// QUORVANE_DATA_DIR names another one (the tests use it).
QString programDataFolder();

// A clip is opened by its bare name from the working folder; when it is not
// there, from the data folder. "" when neither has it.
QString clipPath(const QString& fileName);

// The help page that ships with the program.
QString helpPagePath();

// Where a run started in `namedFolder` ("": the current one) keeps and finds
// each of its files, a line each, with "(missing)" after a file it ships
// that cannot be found. Nothing is made.
QString programPaths(const QString& namedFolder, const QString& reportPath);

} // namespace qv
