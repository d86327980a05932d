#include "report/ResultsReport.h"

#include "core/FailureRule.h"
#include "core/StepFailure.h"
#include "core/UserFolders.h"
#include "markup/Markup.h"
#include "report/ReportRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv {

namespace {

constexpr std::array<ResultGroup, 4> groupsInReportOrder{ResultGroup::New, ResultGroup::Current,
                                                         ResultGroup::Removed, ResultGroup::Returned};

// Why the line could not be written, "" when it was.
QString writeLineTo(QFile& file, const QString& line)
{
    if (!file.isOpen()) {
        return file.errorString().isEmpty() || file.error() == QFileDevice::NoError
                   ? QStringLiteral("not open for writing")
                   : file.errorString();
    }
    const QByteArray bytes = line.toUtf8() + QByteArrayLiteral("\r\n");
    if (file.write(bytes) != bytes.size()) {
        return file.errorString();
    }
    return {};
}

} // namespace

QString ResultsReport::defaultPath()
{
    return userDataHome() + QStringLiteral("/Quorvane/results.html");
}

ResultsReport::ResultsReport(const QString& path) : m_path(path), m_file(std::make_unique<QFile>(path)) {}

ResultsReport::~ResultsReport() = default; // the QFile closes itself

void ResultsReport::open(FailureRule& rule)
{
    m_file->close();
    m_blocks.fill(QString());
    m_uncheckedBlock.clear();
    m_writeProblem.clear();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Unbuffered: each line goes to the file as it is written, so a write
    // that fails fails in the step of its own line. A file that cannot be
    // created leaves m_file closed, so this first write fails under the
    // rule, and so does every later one.
    m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    writeLine(rule, reportFirstLine());
}

void ResultsReport::keywordSteps(FailureRule& rule, const QString& keyword)
{
    for (const QString& block : m_blocks) {
        writeLine(rule, block);
    }
    writeLine(rule, spacerLine());
    // The heading and the empty line after it go out as one write.
    writeLine(rule, keywordHeadingRow(keyword) + QStringLiteral("\r\n"));
    for (const ResultGroup group : groupsInReportOrder) {
        m_blocks[static_cast<std::size_t>(group)] = groupHeadingRow(group);
    }
}

void ResultsReport::appendEntryRow(ResultGroup group, const QString& address, const QString& text)
{
    appendEntryRowTo(m_blocks[static_cast<std::size_t>(group)], address, text);
}

void ResultsReport::appendUncheckedRow(const QString& address, const QString& keyword, const QString& reason)
{
    if (m_uncheckedBlock.isEmpty()) {
        m_uncheckedBlock = uncheckedHeadingRow();
    }
    appendEntryRowTo(m_uncheckedBlock, address, EscapeAngles(keyword + QStringLiteral(": ") + reason));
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
    writeLine(rule, closingLine());
    m_file->close();
}

void ResultsReport::writeLine(FailureRule& rule, const QString& line)
{
    rule.step([&] {
        const QString problem = writeLineTo(*m_file, line);
        if (!problem.isEmpty()) {
            if (m_writeProblem.isEmpty()) {
                m_writeProblem = problem;
            }
            throw StepFailure(FailureKind::FileWrite, QStringLiteral("%1: %2").arg(m_path, problem));
        }
    });
}

} // namespace qv
