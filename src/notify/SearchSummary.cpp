/*
 * Turns a search's result lists into a summary and words it as a title, two plain-text bodies and
 * JSON. summarizeSearch takes a pair of parallel lists for each chosen group, and keywordPages
 * cuts them at the header entries into counts with a few sample addresses. The wording methods
 * then work from those stored counts and no longer need the form. missedRuns and unsentNotices are
 * left empty here, so a caller that has some must add them before asking for a text.
 */
#include "notify/SearchSummary.h"

#include "core/MainForm.h"
#include "core/ResultGroups.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

namespace {

// The twin list may be shorter than the page list. An entry past its end counts as a page, and the
// test on the size must come first so that at() is not called out of range.
bool isHeader(const ListModel& pages, const ListModel& twins, int i)
{
    return i < twins.count() && isKeywordHeader(pages.at(i), twins.at(i));
}

// One pass over both lists, in which a header opens an entry and the pages after it are counted
// there. A header "cats", seven pages and then a header "dogs" with none give a single entry:
// "cats", count 7, five addresses.
QList<SearchSummary::KeywordPages> keywordPages(const ListModel& pages, const ListModel& twins)
{
    QList<SearchSummary::KeywordPages> keywords;
    for (int i = 0; i < pages.count(); ++i) {
        if (isHeader(pages, twins, i)) {
            keywords.append(SearchSummary::KeywordPages{twins.at(i), 0, {}});
            continue;
        }
        // Pages that stand before the first header get an entry with an empty keyword; without it
        // last() would be called on an empty list.
        if (keywords.isEmpty()) {
            keywords.append(SearchSummary::KeywordPages{});
        }
        SearchSummary::KeywordPages& current = keywords.last();
        ++current.count;
        // The count goes on past this limit, so text() can tell how many addresses were left out.
        if (current.firstAddresses.size() < SearchSummary::AddressesPerKeyword) {
            current.firstAddresses << pages.at(i);
        }
    }
    // Whether a header has pages is known only once the next header or the end is reached, so
    // empty ones are dropped last. If nothing remains, summarizeSearch leaves the whole group out.
    keywords.removeIf([](const SearchSummary::KeywordPages& keyword) { return keyword.count == 0; });
    return keywords;
}

QString countLine(const QString& name, int count)
{
    return QStringLiteral("%1: %2 %3")
        .arg(name)
        .arg(count)
        .arg(count == 1 ? QLatin1String("page") : QLatin1String("pages"));
}

QString missedRunsLine(const QStringList& missedRuns)
{
    return QStringLiteral("Scheduled searches that found this folder in use by another Quorvane run and did "
                          "not search: %1.")
        .arg(missedRuns.join(QStringLiteral(", ")));
}

// The notices become one sentence, so a closing full stop is taken off each: "A failed." and "B
// failed." read "A failed; B failed", and the pattern supplies the last stop.
QString unsentLine(const QStringList& notices)
{
    QStringList sentences;
    for (const QString& notice : notices) {
        sentences << (notice.endsWith(QLatin1Char('.')) ? notice.chopped(1) : notice);
    }
    return QStringLiteral("Earlier runs could not send everything: %1.")
        .arg(sentences.join(QStringLiteral("; ")));
}

QString reportLine(const QString& reportPath)
{
    return reportPath.isEmpty() ? QStringLiteral("The report could not be written.")
                                : QStringLiteral("The report: ") + reportPath;
}

} // namespace

// Adds the full counts, not the kept addresses, so pages beyond AddressesPerKeyword are included.
int SearchSummary::Group::count() const
{
    int total = 0;
    for (const KeywordPages& keyword : keywords) {
        total += keyword.count;
    }
    return total;
}

QString SearchSummary::title() const
{
    QStringList counts;
    for (const Group& group : groups) {
        counts << QStringLiteral("%1 %2").arg(resultGroup(group.group).title).arg(group.count());
    }
    // Without groups the title names missed runs first, and unsent notices only when they are all
    // there is. A wholly empty summary would get this title too, so isEmpty() has to be asked
    // beforehand.
    if (counts.isEmpty() && missedRuns.isEmpty()) {
        return QStringLiteral("Quorvane: earlier notifications were not sent");
    }
    if (counts.isEmpty()) {
        return QStringLiteral("Quorvane: searches were missed");
    }
    return QStringLiteral("Quorvane: ") + counts.join(QStringLiteral(", "));
}

QString SearchSummary::shortText() const
{
    QStringList lines;
    for (const Group& group : groups) {
        lines << countLine(resultGroup(group.group).title, group.count());
        for (const KeywordPages& keyword : group.keywords) {
            lines << QStringLiteral("  ") + countLine(keyword.keyword, keyword.count);
        }
    }
    if (!missedRuns.isEmpty()) {
        lines << missedRunsLine(missedRuns);
    }
    if (!unsentNotices.isEmpty()) {
        lines << unsentLine(unsentNotices);
    }
    lines << reportLine(reportPath);
    return lines.join(QLatin1Char('\n'));
}

QString SearchSummary::text() const
{
    QStringList lines;
    for (const Group& group : groups) {
        lines << countLine(resultGroup(group.group).title, group.count());
        for (const KeywordPages& keyword : group.keywords) {
            lines << QStringLiteral("  ") + countLine(keyword.keyword, keyword.count);
            for (const QString& address : keyword.firstAddresses) {
                lines << QStringLiteral("    ") + address;
            }
            // With seven pages and five addresses kept this adds "and 2 more"; with five pages or
            // fewer there is no such line.
            if (keyword.count > keyword.firstAddresses.size()) {
                lines << QStringLiteral("    and %1 more").arg(keyword.count - keyword.firstAddresses.size());
            }
        }
    }
    if (!missedRuns.isEmpty()) {
        lines << missedRunsLine(missedRuns);
    }
    if (!unsentNotices.isEmpty()) {
        lines << unsentLine(unsentNotices);
    }
    lines << reportLine(reportPath);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray SearchSummary::json() const
{
    QJsonArray groupArray;
    for (const Group& group : groups) {
        QJsonArray keywordArray;
        for (const KeywordPages& keyword : group.keywords) {
            keywordArray.append(QJsonObject{
                {QStringLiteral("keyword"), keyword.keyword},
                {QStringLiteral("count"), keyword.count},
                {QStringLiteral("addresses"), QJsonArray::fromStringList(keyword.firstAddresses)}});
        }
        const ResultGroupInfo& info = resultGroup(group.group);
        groupArray.append(QJsonObject{{QStringLiteral("group"), info.key},
                                      {QStringLiteral("title"), info.title},
                                      {QStringLiteral("count"), group.count()},
                                      {QStringLiteral("keywords"), keywordArray}});
    }
    // A report that could not be written is JSON null, not an empty string. A keyword's "count"
    // can be larger than its "addresses" array, which holds the first few.
    const QJsonObject document{
        {QStringLiteral("title"), title()},
        {QStringLiteral("groups"), groupArray},
        {QStringLiteral("report"), reportPath.isEmpty() ? QJsonValue() : QJsonValue(reportPath)},
        {QStringLiteral("missed_runs"), QJsonArray::fromStringList(missedRuns)},
        {QStringLiteral("unsent"), QJsonArray::fromStringList(unsentNotices)}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

SearchSummary summarizeSearch(const MainForm& form, const QList<ResultGroup>& chosen,
                              const QString& reportPath)
{
    SearchSummary summary;
    summary.reportPath = reportPath;
    // The loop runs over resultGroups(), so the summary keeps that order whatever the order of
    // chosen, and a group listed twice in chosen still appears once.
    for (const ResultGroupInfo& info : resultGroups()) {
        if (!chosen.contains(info.group)) {
            continue;
        }
        SearchSummary::Group group{info.group, keywordPages(form.*info.pages, form.*info.texts)};
        if (!group.keywords.isEmpty()) {
            summary.groups << group;
        }
    }
    return summary;
}

} // namespace qv
