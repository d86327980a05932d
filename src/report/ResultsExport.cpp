#include "report/ResultsExport.h"

#include "core/PageListings.h"
#include "core/ValidText.h"
#include "report/ResultPages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

namespace {

// Raised when the layout of the document changes in a way that scripts
// reading it must know about; new fields alone do not raise it.
constexpr int JsonFormatVersion = 1;

// A text as the document holds it: a lone surrogate (a history written
// before such addresses were refused may hold one) would come out as an
// escape that names no character.
QString jsonText(const QString& text)
{
    return withLoneSurrogatesReplaced(text);
}

// A page's fields, with the sources that listed it when they are known.
QJsonObject pageObject(const QString& keyword, const QString& address, const QString& textField,
                       const QString& text, const PageListings* listings)
{
    QJsonObject page{{QStringLiteral("keyword"), jsonText(keyword)},
                     {QStringLiteral("address"), jsonText(address)},
                     {textField, jsonText(text)}};
    if (listings) {
        page.insert(QStringLiteral("sources"),
                    QJsonArray::fromStringList(listings->sourcesOf(keyword, address)));
    }
    return page;
}

// The timeline's fields of a page, where it knows the page.
void addHistory(QJsonObject& page, const PageHistories& histories)
{
    const auto history = histories.constFind(page.value(QStringLiteral("address")).toString());
    if (history == histories.constEnd()) {
        return;
    }
    page.insert(QStringLiteral("record_id"), history->recordId.isEmpty() ? QJsonValue() : history->recordId);
    page.insert(QStringLiteral("first_seen"),
                history->firstSeen.isValid() ? QJsonValue(history->firstSeen.toUTC().toString(Qt::ISODate))
                                             : QJsonValue());
}

QJsonObject groupObject(const MainForm& form, const ResultGroupInfo& group, const SearchOutcome& outcome)
{
    QJsonArray pages;
    const QList<ResultPage> found = resultPages(form, group);
    for (const ResultPage& page : found) {
        QJsonObject entry =
            pageObject(page.keyword, page.address, QStringLiteral("excerpt"), page.excerpt, outcome.listings);
        addHistory(entry, outcome.histories);
        pages.append(entry);
    }
    return {{QStringLiteral("title"), group.title},
            {QStringLiteral("count"), static_cast<int>(found.size())},
            {QStringLiteral("pages"), pages}};
}

QJsonArray uncheckedArray(const UncheckedPages& unchecked, const PageListings* listings)
{
    QJsonArray pages;
    for (const UncheckedPage& page : unchecked) {
        pages.append(pageObject(page.keyword, page.address, QStringLiteral("reason"), page.reason, listings));
    }
    return pages;
}

// Text a spreadsheet would run as a formula, or whose first character it
// would drop or act on.
bool looksLikeFormula(const QString& text)
{
    // Only the first character decides: "-5" counts as a formula, "5-3" does not.
    static const QString FormulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && FormulaStarts.contains(text.at(0));
}

} // namespace

QByteArray resultsJson(const MainForm& form, const SearchOutcome& outcome)
{
    QJsonObject groups;
    for (const ResultGroupInfo& group : resultGroups()) {
        groups.insert(group.key, groupObject(form, group, outcome));
    }
    QJsonArray warnings;
    for (const QString& warning : outcome.warnings) {
        warnings.append(jsonText(warning));
    }
    const QJsonObject document{
        {QStringLiteral("format_version"), JsonFormatVersion},
        {QStringLiteral("searched"), outcome.searched},
        {QStringLiteral("groups"), groups},
        {QStringLiteral("unchecked"), uncheckedArray(outcome.unchecked, outcome.listings)},
        {QStringLiteral("warnings"), warnings},
        {QStringLiteral("exit_status"), outcome.exitStatus},
        {QStringLiteral("report"), outcome.report}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

QByteArray csvField(const QString& text)
{
    // The guard looks at the raw text, so it must run before the quotes are added. The text
    // =A1&"x" becomes "'=A1&""x""" in the file. Numbers with a leading sign get the apostrophe
    // too.
    QString quoted = looksLikeFormula(text) ? QStringLiteral("'") + text : text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

QByteArray resultsCsv(const MainForm& form)
{
    // The column names must stay in the order in which the loop below joins the fields. Rows end
    // in CRLF, and since every field is quoted, commas and line breaks inside an excerpt do not
    // split a row.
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
