/*
 * Turns a program's results into CSV or JSON and writes them to a file. The contents are built in
 * full before the target is opened, and each failing step returns its own message.
 */
#include "shell/ResultsFile.h"

#include "app/ExitStatus.h"
#include "app/Program.h"
#include "report/ResultsExport.h"

#include <QSaveFile>

namespace qv {

namespace {

QByteArray exportedContents(const Program& program, ResultsFormat format)
{
    // CSV takes the form alone; warnings, exit code, listings and histories go into the JSON only.
    if (format == ResultsFormat::Csv) {
        return resultsCsv(program.form());
    }
    return resultsJson(program.form(), {program.uncheckedPages(), program.warnings(),
                                        exitCode(program.exitStatus()), program.pageListings(), true,
                                        program.pageHistories(), program.reportPath()});
}

} // namespace

QString writeResultsFile(const Program& program, const QString& target, ResultsFormat format)
{
    const QByteArray contents = exportedContents(program, format);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("%1 cannot be written: %2").arg(target, file.errorString());
    }
    if (file.write(contents) != contents.size()) {
        // The reason is read before cancelWriting, so that cancelling cannot alter it.
        const QString why = file.errorString();
        file.cancelWriting();
        return QStringLiteral("%1 cannot be written: %2").arg(target, why);
    }
    if (!file.commit()) {
        return QStringLiteral("%1 cannot be written: %2").arg(target, file.errorString());
    }
    return {};
}

} // namespace qv
