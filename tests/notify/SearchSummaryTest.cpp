/*
 * Fills a form's result lists by hand and checks the summary that summarizeSearch() makes of them
 * as title, long and short text, and JSON. No search and no process is run. The main path goes
 * from fillForm() through summarizeSearch() with a choice of groups to the exact wording or the
 * parsed JSON. Missed runs and unsent notices are set on the summary afterwards, as they do not
 * come from the form.
 */
#include "notify/SearchSummary.h"

#include "core/MainForm.h"
#include "core/ResultGroups.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv;

namespace {

// Fills one group's lists as verification does: a header entry with the
// keyword in its twin, then the keyword's pages with their excerpts.
void fillGroup(ListModel& pages, ListModel& twins, const QList<QPair<QString, QStringList>>& keywords)
{
    // Both lists grow by one entry at a time, so an entry and its twin have the same index. A
    // keyword without addresses still gets its header entry, which must not be counted as a page.
    for (const auto& [keyword, addresses] : keywords) {
        pages.append(keywordHeaderEntry(keyword));
        twins.append(keyword);
        for (const QString& address : addresses) {
            pages.append(address);
            twins.append(QStringLiteral("excerpt of ") + address);
        }
    }
}

QStringList numbered(const QString& stem, int count)
{
    QStringList addresses;
    for (int i = 1; i <= count; ++i) {
        addresses << stem + QString::number(i);
    }
    return addresses;
}

// Two keywords in every group; Acme has more new pages than a summary lists.
void fillForm(MainForm& form)
{
    // The page totals the tests expect follow from here: New 7 + 1 = 8, Current 1, Removed 1 + 1 =
    // 2, Returned 0 + 1 = 1. The host names differ from group to group, so a page that turned up
    // under the wrong one would show.
    fillGroup(form.listNew, form.listNewText,
              {{"Acme", numbered("http://a.example/", 7)}, {"Widget Co", {"http://w.example/1"}}});
    fillGroup(form.listCurrent, form.listCurrentText, {{"Acme", {"http://c.example/"}}, {"Widget Co", {}}});
    fillGroup(form.listRemoved, form.listRemovedText,
              {{"Acme", {"http://g.example/1"}}, {"Widget Co", {"http://g.example/2"}}});
    fillGroup(form.listReturned, form.listReturnedText, {{"Acme", {}}, {"Widget Co", {"http://r.example/"}}});
}

} // namespace

class SearchSummaryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theTextCountsPerGroupAndKeyword()
    {
        MainForm form;
        fillForm(form);
        const SearchSummary summary = summarizeSearch(form, {ResultGroup::New, ResultGroup::Returned},
                                                      QStringLiteral("/home/u/results.html"));
        QCOMPARE(summary.title(), QStringLiteral("Quorvane: New This Time 8, Returned 1"));
        // Of Acme's 7 pages five are listed and the rest become "and 2 more", while the counts
        // stay at the full 7 and 8. Acme is missing under Returned because it has no page there,
        // and "page" is singular for a count of 1.
        QCOMPARE(summary.text(), QStringLiteral("New This Time: 8 pages\n"
                                                "  Acme: 7 pages\n"
                                                "    http://a.example/1\n"
                                                "    http://a.example/2\n"
                                                "    http://a.example/3\n"
                                                "    http://a.example/4\n"
                                                "    http://a.example/5\n"
                                                "    and 2 more\n"
                                                "  Widget Co: 1 page\n"
                                                "    http://w.example/1\n"
                                                "Returned: 1 page\n"
                                                "  Widget Co: 1 page\n"
                                                "    http://r.example/\n"
                                                "The report: /home/u/results.html\n"));
        // The short text keeps the counts and the report's path, leaves out the page addresses and
        // has no line break at its end.
        QCOMPARE(summary.shortText(),
                 QStringLiteral("New This Time: 8 pages\n  Acme: 7 pages\n  Widget Co: 1 page\n"
                                "Returned: 1 page\n  Widget Co: 1 page\n"
                                "The report: /home/u/results.html"));
    }

    void theChosenGroupsDecide_data()
    {
        QTest::addColumn<QList<ResultGroup>>("chosen");
        QTest::addColumn<QStringList>("groupKeys");
        QTest::addColumn<QList<int>>("counts");

        QTest::newRow("the default") << QList<ResultGroup>{ResultGroup::New, ResultGroup::Returned}
                                     << QStringList{"new", "returned"} << QList<int>{8, 1};
        // The group the code calls Removed has the key "gone" in the JSON, and stands between the
        // other two.
        QTest::newRow("Gone added") << QList<ResultGroup>{ResultGroup::New, ResultGroup::Removed,
                                                          ResultGroup::Returned}
                                    << QStringList{"new", "gone", "returned"} << QList<int>{8, 2, 1};
        QTest::newRow("Gone alone") << QList<ResultGroup>{ResultGroup::Removed} << QStringList{"gone"}
                                    << QList<int>{2};
        // The form is full in this row too, so an empty summary can only come from the empty
        // choice.
        QTest::newRow("none chosen") << QList<ResultGroup>{} << QStringList{} << QList<int>{};
    }

    void theChosenGroupsDecide()
    {
        QFETCH(QList<ResultGroup>, chosen);
        QFETCH(QStringList, groupKeys);
        QFETCH(QList<int>, counts);
        MainForm form;
        fillForm(form);
        const SearchSummary summary = summarizeSearch(form, chosen, QStringLiteral("/r.html"));
        const QJsonObject json = QJsonDocument::fromJson(summary.json()).object();
        const QJsonArray groups = json.value("groups").toArray();
        // The sizes are compared first; the loop then uses the same index for the expected lists
        // and must not run past them.
        QCOMPARE(groups.size(), groupKeys.size());
        for (int i = 0; i < groups.size(); ++i) {
            QCOMPARE(groups[i].toObject().value("group").toString(), groupKeys[i]);
            QCOMPARE(groups[i].toObject().value("count").toInt(), counts[i]);
        }
        QCOMPARE(summary.isEmpty(), groupKeys.isEmpty());
    }

    void theJsonHoldsKeywordsAddressesAndMissedRuns()
    {
        MainForm form;
        fillForm(form);
        // The quotes in the path have to be escaped in the JSON, or parsing it back would fail or
        // give another path.
        SearchSummary summary = summarizeSearch(form, {ResultGroup::New}, QStringLiteral("/r \"x\".html"));
        summary.missedRuns = {QStringLiteral("2026-12-01T03:00:00")};
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(summary.json(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(json.value("report").toString(), QStringLiteral("/r \"x\".html"));
        QCOMPARE(json.value("title").toString(), summary.title());
        QCOMPARE(json.value("missed_runs").toArray(), QJsonArray{"2026-12-01T03:00:00"});
        const QJsonObject group = json.value("groups").toArray().first().toObject();
        QCOMPARE(group.value("title").toString(), QStringLiteral("New This Time"));
        const QJsonArray keywords = group.value("keywords").toArray();
        QCOMPARE(keywords.size(), 2);
        QCOMPARE(keywords[0].toObject().value("keyword").toString(), QStringLiteral("Acme"));
        // The count tells all 7 pages although the array of addresses beside it is cut at
        // AddressesPerKeyword, so a reader of the JSON can see that some are left out.
        QCOMPARE(keywords[0].toObject().value("count").toInt(), 7);
        QCOMPARE(keywords[0].toObject().value("addresses").toArray().size(),
                 SearchSummary::AddressesPerKeyword);
        QCOMPARE(keywords[1].toObject().value("addresses").toArray(), QJsonArray{"http://w.example/1"});
        QVERIFY(summary.text().contains(QStringLiteral("2026-12-01T03:00:00")));
    }

    void missedRunsAloneAreWorthTelling()
    {
        MainForm form; // a search that found nothing
        SearchSummary summary = summarizeSearch(form, {ResultGroup::New, ResultGroup::Returned}, "/r.html");
        // Without pages there is nothing to tell, even though groups were chosen and a report path
        // was given. The same summary with a missed run added is no longer empty, and its title
        // speaks of the missed searches instead of counts.
        QVERIFY(summary.isEmpty());
        summary.missedRuns = {QStringLiteral("2026-12-01T03:00:00")};
        QVERIFY(!summary.isEmpty());
        QCOMPARE(summary.title(), QStringLiteral("Quorvane: searches were missed"));
    }

    // What an earlier run could not send is worth telling by itself too.
    void unsentNoticesAloneAreWorthTelling()
    {
        MainForm form;
        SearchSummary summary = summarizeSearch(form, {ResultGroup::New}, "/r.html");
        // The notice is stored without a full stop; the text adds one after it, as the expected
        // sentence below shows.
        summary.unsentNotices = {
            QStringLiteral("2026-12-01T03:00:00: The Apprise notification was not sent")};
        QVERIFY(!summary.isEmpty());
        QCOMPARE(summary.title(), QStringLiteral("Quorvane: earlier notifications were not sent"));
        QVERIFY(summary.text().contains(
            QStringLiteral("Earlier runs could not send everything: 2026-12-01T03:00:00: "
                           "The Apprise notification was not sent.\n")));
    }
};

QTEST_GUILESS_MAIN(SearchSummaryTest)
#include "SearchSummaryTest.moc"
