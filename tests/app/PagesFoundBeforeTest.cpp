#include "sources/PagesFoundBefore.h"

#include "app/Program.h"
#include "core/EngineHosts.h"
#include "core/ListCommands.h"
#include "report/ResultsExport.h"
#include "settings/WebAccessSettings.h"
#include "sources/StoredSources.h"
#include "support/RecordingEffects.h"
#include "support/TestFolders.h"
#include "support/httpweb/HttpLoopbackWeb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

const QString Keyword = QStringLiteral("acme");
const QString SourcePath = QStringLiteral("/ask?q=acme");
// Infoseek's query for "acme", as the classic web asks it.
const QString InfoseekQuery = QStringLiteral("/Titles?qt=acme&col=WW&sv=IS&ud4=1&nh=100");

// A page of the result groups as the exported results give it.
struct GroupedPage
{
    QString group;
    QString address;
    QStringList sources;
    bool hasSources = false;
};

} // namespace

// Searches one after another over the same history, in this process, on an
// HTTP/1.1 loopback web whose source changes what it lists: the built-in
// source "Pages found before" keeps a page Still There for as long as it
// carries the keyword, wherever the sources stop listing it; and the
// classic web never asks it.
class PagesFoundBeforeTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<HttpLoopbackWeb> m_web;
    quint16 m_port = 0;

    QString url(const QString& path) const { return loopbackUrl(QStringLiteral("http"), m_port, path); }

    struct Run
    {
        RecordingEffects effects;
        Program program{effects};
    };

    // The source lists these pages, as links of a results page.
    void sourceLists(const QStringList& paths)
    {
        QByteArray page = "<html>";
        for (const QString& path : paths) {
            page += "<a href=\"" + url(path).toUtf8() + "\">x</a>";
        }
        m_web->setPage(SourcePath, page + "</html>");
    }

    void storeSetup(bool modernWeb, bool pagesFoundBefore)
    {
        SettingsStore store;
        MainForm form;
        EngineHosts hosts;
        for (const QString& key : EngineHosts::keys()) {
            hosts.setHost(key, QStringLiteral("127.0.0.1:%1").arg(m_port));
        }
        form.trademarks.append(Keyword);
        form.timeOutAdjustSlider.setValue(1);
        saveSettings(store, form, hosts, nullptr);
        saveWebAccess(store, WebAccessSettings{modernWeb, {}, 0});
        saveSearchSources(store, {SearchSource{QStringLiteral("finder"), SourceKind::ResultsPage,
                                               url(QStringLiteral("/ask?q={query}")), true}});
        savePagesFoundBefore(store, pagesFoundBefore);
        QVERIFY(store.sync());
    }

    std::unique_ptr<Run> search()
    {
        auto run = std::make_unique<Run>();
        run->program.restore(nullptr);
        run->program.Command1_Click();
        run->program.save(nullptr);
        return run;
    }

    static QList<GroupedPage> groupedPages(const Program& program)
    {
        const QByteArray json = resultsJson(program.form(), {program.uncheckedPages(),
                                                             program.warnings(),
                                                             exitCode(program.exitStatus()),
                                                             program.pageListings(),
                                                             true,
                                                             {},
                                                             program.reportPath()});
        const QJsonObject groups = QJsonDocument::fromJson(json).object().value(u"groups").toObject();
        QList<GroupedPage> pages;
        for (const QString& key : groups.keys()) {
            for (const QJsonValue& value : groups.value(key).toObject().value(u"pages").toArray()) {
                const QJsonObject page = value.toObject();
                GroupedPage grouped{key, page.value(u"address").toString(), {}, page.contains(u"sources")};
                for (const QJsonValue& source : page.value(u"sources").toArray()) {
                    grouped.sources << source.toString();
                }
                pages << grouped;
            }
        }
        return pages;
    }

    // Each page's group, as "group path", sorted.
    QStringList groupsOf(const Program& program) const
    {
        QStringList groups;
        for (const GroupedPage& page : groupedPages(program)) {
            groups << page.group + u' ' + page.address.mid(url(QString()).size());
        }
        groups.sort();
        return groups;
    }

    QStringList sourcesOf(const Program& program, const QString& path) const
    {
        for (const GroupedPage& page : groupedPages(program)) {
            if (page.address == url(path)) {
                return page.sources;
            }
        }
        return {QStringLiteral("<not in a group>")};
    }

    QByteArray report() const
    {
        return fileContents(m_folders->dataHome() + QStringLiteral("/Quorvane/results.html"));
    }

private Q_SLOTS:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_web = std::make_unique<HttpLoopbackWeb>();
        m_port = m_web->listenPlain();
        QVERIFY(m_port);
        for (const char* path : {"/kept.html", "/lost.html", "/back.html", "/removed.html", "/down.html"}) {
            m_web->setPage(path, "<html>made by acme</html>");
        }
    }

    void cleanup()
    {
        m_web.reset();
        m_folders.reset();
    }

    void aPageTheSourceDropsStaysWhileItCarriesTheKeyword()
    {
        storeSetup(true, true);
        sourceLists({"/kept.html", "/lost.html", "/back.html", "/removed.html", "/down.html"});
        auto first = search();
        QCOMPARE(groupsOf(first->program), (QStringList{"new /back.html", "new /down.html", "new /kept.html",
                                                        "new /lost.html", "new /removed.html"}));
        QCOMPARE(sourcesOf(first->program, "/kept.html"), QStringList{"finder"});
        first.reset(); // a run holds the folder until it ends

        // The source lists kept.html alone. lost.html and back.html lose the
        // keyword, removed.html answers 404, down.html 503.
        sourceLists({"/kept.html"});
        m_web->setPage(QStringLiteral("/lost.html"), "<html>made by others</html>");
        m_web->setPage(QStringLiteral("/back.html"), "<html>made by others</html>");
        HttpAnswer missing;
        missing.status = 404;
        missing.reason = "Not Found";
        m_web->setAnswer(QStringLiteral("/removed.html"), missing);
        HttpAnswer failing;
        failing.status = 503;
        failing.reason = "Service Unavailable";
        m_web->setAnswer(QStringLiteral("/down.html"), failing);
        auto second = search();
        Program& program = second->program;
        QCOMPARE(groupsOf(program), (QStringList{"gone /back.html", "gone /lost.html", "gone /removed.html",
                                                 "still_there /kept.html"}));
        QCOMPARE(program.uncheckedPages().size(), 1);
        QCOMPARE(program.uncheckedPages().constFirst().address, url(QStringLiteral("/down.html")));
        QCOMPARE(sourcesOf(program, "/kept.html"), (QStringList{"finder", PagesFoundBeforeName}));
        QCOMPARE(sourcesOf(program, "/lost.html"), QStringList{PagesFoundBeforeName});
        QVERIFY(second->effects.textsAfter(QStringLiteral("label:"))
                    .contains(QStringLiteral("Searching Pages found before for acme")));
        const QByteArray kept = url(QStringLiteral("/kept.html")).toUtf8();
        QVERIFY2(report().contains(kept + "</a></td></th><tr><td>"), report().constData());
        QVERIFY(report().contains(
            "<tr><td><font size=-1>Listed by: finder, Pages found before</font></td></tr>"));
        QCOMPARE(program.searchWarnings().size(), 1);
        QVERIFY(
            program.searchWarnings().constFirst().startsWith(QStringLiteral("1 page could not be checked")));
        second.reset();

        // back.html carries the keyword again and the source lists it; the
        // others stay as they are, down.html answering again.
        sourceLists({"/back.html"});
        m_web->setPage(QStringLiteral("/back.html"), "<html>made by acme</html>");
        m_web->setPage(QStringLiteral("/down.html"), "<html>made by acme</html>");
        auto third = search();
        QCOMPARE(groupsOf(third->program),
                 (QStringList{"returned /back.html", "still_there /down.html", "still_there /kept.html"}));
        QCOMPARE(sourcesOf(third->program, "/back.html"), QStringList{"finder"});
        third.reset();

        // Listed by no source, back.html is Still There once it is found again.
        sourceLists({});
        const auto fourth = search();
        QCOMPARE(groupsOf(fourth->program),
                 (QStringList{"still_there /back.html", "still_there /down.html", "still_there /kept.html"}));
        QVERIFY(fourth->program.searchWarnings().isEmpty());
    }

    // The history's pages are no answer: with the source failing, the search
    // says that no source answered, yet each known page is checked again.
    void aSourceThatFailsStillHasTheKnownPagesChecked()
    {
        storeSetup(true, true);
        sourceLists({"/kept.html", "/lost.html"});
        search();
        HttpAnswer failing;
        failing.status = 503;
        failing.reason = "Service Unavailable";
        m_web->setAnswer(SourcePath, failing);
        m_web->setPage(QStringLiteral("/lost.html"), "<html>made by others</html>");
        const auto second = search();
        QCOMPARE(groupsOf(second->program), (QStringList{"gone /lost.html", "still_there /kept.html"}));
        QCOMPARE(second->program.exitStatus(), ExitStatus::NothingAnswered);
        QVERIFY(second->program.searchWarnings().join(u'\n').contains(
            QStringLiteral("No search source answered at all")));
    }

    // Off, a page the source no longer lists is walked to Gone silently, as
    // the classic web does.
    void turnedOffTheSourcesAloneTell()
    {
        storeSetup(true, false);
        sourceLists({"/kept.html", "/lost.html"});
        search();
        sourceLists({"/kept.html"});
        const auto second = search();
        QCOMPARE(groupsOf(second->program), QStringList{"still_there /kept.html"});
        QCOMPARE(sourcesOf(second->program, "/kept.html"), QStringList{"finder"});
        QVERIFY(!second->effects.textsAfter(QStringLiteral("label:"))
                     .contains(QStringLiteral("Searching Pages found before for acme")));
        QCOMPARE(second->program.database().records(Table::Gone).size(), 1);
    }

    // Whatever its setting, the classic web keeps its meaning: a page the
    // engines drop leaves Current, and neither report nor results name sources.
    void theClassicWebNeverAsksIt()
    {
        storeSetup(false, true);
        m_web->setPage(InfoseekQuery, "<html><a href=\"" + url(QStringLiteral("/kept.html")).toUtf8() +
                                          "\">k</a><a href=\"" + url(QStringLiteral("/lost.html")).toUtf8() +
                                          "\">l</a></html>");
        auto first = search();
        QCOMPARE(groupsOf(first->program), (QStringList{"new /kept.html", "new /lost.html"}));
        first.reset(); // a run holds the folder until it ends
        m_web->setPage(InfoseekQuery,
                       "<html><a href=\"" + url(QStringLiteral("/kept.html")).toUtf8() + "\">k</a></html>");
        const auto second = search();
        Program& program = second->program;
        QCOMPARE(groupsOf(program), QStringList{"still_there /kept.html"});
        QCOMPARE(program.database().records(Table::Gone).size(), 1);
        QVERIFY(program.pageListings() == nullptr);
        for (const GroupedPage& page : groupedPages(program)) {
            QVERIFY(!page.hasSources);
        }
        QVERIFY(!report().contains("Listed by"));
        QVERIFY(
            !second->effects.textsAfter(QStringLiteral("label:")).join(u'\n').contains(PagesFoundBeforeName));
    }
};

QTEST_GUILESS_MAIN(PagesFoundBeforeTest)
#include "PagesFoundBeforeTest.moc"
