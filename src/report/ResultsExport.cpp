#include "report/ResultsExport.h"

#include "report/ResultPages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

namespace {

// Raised when the layout of the document changes in a way that scripts
// reading it must know about; new fields alone do not raise it.
constexpr int JsonFormatVersion = 1;

QJsonObject groupObject(const MainForm& form, const ResultGroupInfo& group)
{
    QJsonArray pages;
    const QList<ResultPage> found = resultPages(form, group);
    for (const ResultPage& page : found) {
        pages.append(QJsonObject{{QStringLiteral("keyword"), page.keyword},
                                 {QStringLiteral("address"), page.address},
                                 {QStringLiteral("excerpt"), page.excerpt}});
    }
    return {{QStringLiteral("title"), group.title},
            {QStringLiteral("count"), static_cast<int>(found.size())},
            {QStringLiteral("pages"), pages}};
}

QJsonArray uncheckedArray(const UncheckedPages& unchecked)
{
    QJsonArray pages;
    for (const UncheckedPage& page : unchecked) {
        pages.append(QJsonObject{{QStringLiteral("keyword"), page.keyword},
                                 {QStringLiteral("address"), page.address},
                                 {QStringLiteral("reason"), page.reason}});
    }
    return pages;
}

// Text a spreadsheet would run as a formula, or whose first character it
// would drop or act on.
bool looksLikeFormula(const QString& text)
{
    static const QString FormulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && FormulaStarts.contains(text.at(0));
}

} // namespace

QByteArray resultsJson(const MainForm& form, const SearchOutcome& outcome)
{
    QJsonObject groups;
    for (const ResultGroupInfo& group : resultGroups()) {
        groups.insert(group.key, groupObject(form, group));
    }
    const QJsonObject document{{QStringLiteral("format_version"), JsonFormatVersion},
                               {QStringLiteral("groups"), groups},
                               {QStringLiteral("unchecked"), uncheckedArray(outcome.unchecked)},
                               {QStringLiteral("warnings"), QJsonArray::fromStringList(outcome.warnings)},
                               {QStringLiteral("exit_status"), outcome.exitStatus},
                               {QStringLiteral("report"), outcome.report}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

QByteArray csvField(const QString& text)
{
    QString quoted = looksLikeFormula(text) ? QStringLiteral("'") + text : text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

QByteArray resultsCsv(const MainForm& form)
{
    QByteArray csv = "\"group\",\"keyword\",\"address\",\"excerpt\"\r\n";
    for (const ResultGroupInfo& group : resultGroups()) {
        for (const ResultPage& page : resultPages(form, group)) {
            csv += csvField(group.key) + ',' + csvField(page.keyword) + ',' + csvField(page.address) + ',' +
                   csvField(page.excerpt) + "\r\n";
        }
    }
    return csv;
}

} // namespace qv
