#include "report/ResultsReport.h"

#include "core/FailureRule.h"
#include "core/PageListings.h"
#include "core/PosixWrite.h"
#include "core/StepFailure.h"
#include "core/UserFolders.h"
#include "markup/Markup.h"
#include "report/ReportRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// Opens the report for writing without waiting (a named pipe with no
// reader would block open() for good) and keeps it only when it is a
// regular file, emptied. Sets `fd`, or returns why the file is not open.
QString openRegularFile(const QString& path, int& fd)
{
    const QByteArray name = QFile::encodeName(path);
    do {
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    struct stat status = {};
    if (fd < 0) {
        const int openError = errno;
        // A pipe with no reader refuses a non-blocking open for writing.
        const bool special = ::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode);
        return special ? QStringLiteral("not a regular file") : systemReason(openError);
    }
    QString problem;
    if (::fstat(fd, &status) != 0) {
        problem = systemReason(errno);
    } else if (!S_ISREG(status.st_mode)) {
        problem = QStringLiteral("not a regular file");
    } else if (::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0) {
        problem = systemReason(errno);
    }
    if (!problem.isEmpty()) {
        ::close(fd);
        fd = -1;
    }
    return problem;
}

} // namespace

QString ResultsReport::defaultPath()
{
    return pathIn(userProgramFolder());
}

QString ResultsReport::pathIn(const QString& folder)
{
    return QDir(QFileInfo(folder).absoluteFilePath()).filePath(QStringLiteral("results.html"));
}

ResultsReport::ResultsReport(const QString& path)
    : m_path(path), m_openProblem(QStringLiteral("not open for writing"))
{}

ResultsReport::~ResultsReport()
{
    close();
}

void ResultsReport::open(FailureRule& rule)
{
    close();
    m_blocks.fill(QString());
    m_keyword.clear();
    m_uncheckedBlock.clear();
    m_timelineBlock.clear();
    m_writeProblem.clear();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Written without a buffer of its own: each line goes to the file as it
    // is written, so a write that fails fails in the step of its own line. A
    // file that cannot be opened fails this first write under the rule, and
    // every later one.
    m_openProblem = openRegularFile(m_path, m_fd);
    writeLine(rule, reportFirstLine());
}

void ResultsReport::keywordSteps(FailureRule& rule, const QString& keyword)
{
    m_keyword = keyword;
    for (const QString& block : m_blocks) {
        writeLine(rule, block);
    }
    writeLine(rule, spacerLine());
    // The heading and the empty line after it go out as one write.
    writeLine(rule, keywordHeadingRow(keyword) + QStringLiteral("\r\n"));
    for (const ResultGroupInfo& info : resultGroups()) {
        m_blocks[static_cast<std::size_t>(info.group)] = groupHeadingRow(info.group);
    }
}

void ResultsReport::appendEntryRow(ResultGroup group, const QString& address, const QString& text)
{
    QString& block = m_blocks[static_cast<std::size_t>(group)];
    appendEntryRowTo(block, address, text);
    appendListedBy(block, m_keyword, address);
}

void ResultsReport::appendUncheckedRow(const QString& address, const QString& keyword, const QString& reason)
{
    if (m_uncheckedBlock.isEmpty()) {
        m_uncheckedBlock = uncheckedHeadingRow();
    }
    appendEntryRowTo(m_uncheckedBlock, address, EscapeAngles(keyword + QStringLiteral(": ") + reason));
    appendListedBy(m_uncheckedBlock, keyword, address);
}

void ResultsReport::appendListedBy(QString& block, const QString& keyword, const QString& address) const
{
    if (m_listings) {
        appendListedByRowTo(block, m_listings->sourcesOf(keyword, address));
    }
}

void ResultsReport::appendTimelineRow(const QString& address, const PageHistorySummary& history)
{
    if (m_timelineBlock.isEmpty()) {
        m_timelineBlock = timelineHeadingRow();
    }
    const QString firstSeen = history.firstSeen.isValid()
                                  ? history.firstSeen.toUTC().toString(QStringLiteral("yyyy-MM-dd"))
                                  : QStringLiteral("never");
    appendEntryRowTo(m_timelineBlock, address,
                     QStringLiteral("First seen %1; went %2, came back %3")
                         .arg(firstSeen)
                         .arg(history.timesGone)
                         .arg(history.timesReturned));
}

void ResultsReport::end(FailureRule& rule)
{
    for (const QString& block : m_blocks) {
        writeLine(rule, block);
    }
    if (!m_uncheckedBlock.isEmpty()) {
        writeLine(rule, spacerLine());
        writeLine(rule, m_uncheckedBlock);
    }
    if (!m_timelineBlock.isEmpty()) {
        writeLine(rule, spacerLine());
        writeLine(rule, m_timelineBlock);
    }
    writeLine(rule, closingLine());
    close();
}

void ResultsReport::close()
{
    if (m_fd < 0) {
        return;
    }
    if (::close(m_fd) != 0 && errno != EINTR && m_writeProblem.isEmpty()) {
        m_writeProblem = systemReason(errno); // a deferred write error
    }
    m_fd = -1;
    m_openProblem = QStringLiteral("not open for writing");
}

void ResultsReport::writeLine(FailureRule& rule, const QString& line)
{
    rule.step([&] {
        const QString problem =
            m_fd < 0 ? m_openProblem : writeWhole(m_fd, line.toUtf8() + QByteArrayLiteral("\r\n"));
        if (!problem.isEmpty()) {
            if (m_writeProblem.isEmpty()) {
                m_writeProblem = problem;
            }
            throw StepFailure(FailureKind::FileWrite, QStringLiteral("%1: %2").arg(m_path, problem));
        }
    });
}

} // namespace qv
