/*
 * Checks the demo's https side at three levels: the local web server with its own certificate
 * authority, the settings seeded for it, and the launcher run as a child process. The first test
 * serves the sites in this process and asks sources and pages through ModernFetcher, round by
 * round. The seeding tests start no server and look at the settings file alone. The last test runs
 * the launcher three times on the same folders and follows each page through the result groups.
 * The server's round moves on as the sources are asked, so the order of requests matters
 * throughout.
 */
#include "core/ListModel.h"
#include "demo/DemoCertificates.h"
#include "demo/DemoFolders.h"
#include "demo/DemoWeb.h"
#include "session/CatalogueSources.h"
#include "settings/SettingsStore.h"
#include "settings/WebAccessSettings.h"
#include "sources/PagesFoundBefore.h"
#include "sources/SourceAnswer.h"
#include "sources/StoredSources.h"
#include "support/ChildProcess.h"
#include "support/TestFolders.h"
#include "web/ModernFetcher.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <optional>

using namespace qv;
using namespace qv::demo;
using namespace qv::test;

namespace {

// Fetches one address, processing events (the demo's http sites are served
// on this thread) until the fetch completes.
FetchResult fetch(ModernFetcher& fetcher, const QString& address)
{
    // Stays empty until the callback has run, which tells a finished fetch from one still under
    // way.
    std::optional<FetchResult> result;
    QEventLoop loop;
    fetcher.start(address, [&](const FetchResult& done) {
        result = done;
        loop.quit();
    });
    // Ends the wait after 30 seconds; the caller then gets a default FetchResult. With the loop as
    // context, the timer is dropped when the loop goes.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // The callback may already have run inside start(). Its quit() would then have come before
    // exec() and had no effect, and the loop would wait for the full 30 seconds.
    if (!result) {
        loop.exec();
    }
    return result.value_or(FetchResult{});
}

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The sources the results document of a run says listed the page.
QStringList listedBy(const QString& document, const QString& address)
{
    // Keys that are missing give empty objects and arrays, so text that is no results document
    // falls through to the marker at the end.
    const QJsonObject groups =
        QJsonDocument::fromJson(document.toUtf8()).object().value(u"groups").toObject();
    for (const QString& key : groups.keys()) {
        for (const QJsonValue& page : groups.value(key).toObject().value(u"pages").toArray()) {
            if (page.toObject().value(u"address").toString() == address) {
                QStringList sources;
                for (const QJsonValue& source : page.toObject().value(u"sources").toArray()) {
                    sources << source.toString();
                }
                return sources;
            }
        }
    }
    // Differs from an empty list, which would mean that the page is in a group but has no sources.
    return {QStringLiteral("<not in a group>")};
}

// Works on its own copy, for comparisons in which the order of pages does not count.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The pointer leads into the list passed in, so that list must outlive it and stay unchanged; null
// means no source has the name.
const SearchSource* sourceNamed(const SearchSources& sources, const QString& name)
{
    auto found = std::find_if(sources.begin(), sources.end(),
                              [&](const SearchSource& source) { return source.name == name; });
    return found == sources.end() ? nullptr : &*found;
}

} // namespace

class DemoModernWebTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolders> m_folders;

    // Made anew at each call, as what the tests share lies in the files below this folder and not
    // in the object.
    DemoFolders demoFolders() const
    {
        return DemoFolders(m_folders->dataHome() + QStringLiteral("/Quorvane-demo"));
    }

    // Reads the ports a demo run left in its state file, so it is of use only after the first run.
    Ports savedPorts() const { return DemoWeb::savedPorts(demoFolders().stateFile()); }

    QStringList storedHttpsPages(const QString& section) const
    {
        SettingsStore store(demoFolders().settingsFile());
        ListModel list(section);
        store.LoadListSetting(list, section);
        return sorted(list.entries().filter(QRegularExpression(QStringLiteral("^https://"))));
    }

private Q_SLOTS:
    void init() { m_folders = std::make_unique<TestFolders>(); }
    void cleanup() { m_folders.reset(); }

    // Over three search rounds the demo's sources, asked as the demo's
    // settings say, list the sites' pages over https, and those pages name
    // the keyword as the classic demo's do: the offer comes, goes and comes
    // back, the review appears in round 2 only, the thread from round 3;
    // from round 2 on the sources no longer list the shop's front page,
    // which still names it. The demo CA is trusted by the demo's settings only.
    void httpsSourcesAndPagesFollowTheRounds()
    {
        const DemoFolders folders = demoFolders();
        QVERIFY(folders.create());
        // The order is fixed: the certificates must exist before the server is given them, and the
        // server must have started before its ports can be written into the settings.
        DemoCertificates certificates(folders);
        QVERIFY2(certificates.ensure(), qPrintable(certificates.error()));
        DemoWeb web(folders.stateFile());
        web.serveHttps(certificates.server());
        QCOMPARE(web.start(), DemoWeb::Start::Fresh);
        QVERIFY(folders.seedSettings(web.ports()));
        QVERIFY(folders.seedWebAccess(web.ports(), true));

        SettingsStore store(folders.settingsFile());
        const WebAccessSettings access = loadWebAccess(store);
        QVERIFY(access.modernWeb);
        SearchSources sources;
        // The catalogue's rows are stored but switched off; keeping the enabled ones leaves the
        // demo's metasearch and alert feed, and no outside service is asked.
        for (const SearchSource& source : loadSearchSources(store, {}).sources) {
            if (source.enabled) {
                sources.append(source);
            }
        }
        QCOMPARE(sources.size(), 2);
        // The alert's feed has one address, for the keyword.
        const SearchSource* alerts = sourceNamed(sources, AlertFeedSourceName);
        QVERIFY(alerts && hasFixedAddress(*alerts));
        QCOMPARE(alerts->keyword, Keyword);

        const Ports& ports = web.ports();
        const auto page = [&](Site site, const char* path) {
            return secureSiteUrl(ports, site, QString::fromLatin1(path));
        };
        // Uses default settings, without the demo's authority, to show that the certificate is
        // really checked and that the later fetches succeed because of the extra CA file.
        ModernFetcher untrusting;
        const FetchResult refused = fetch(untrusting, page(Site::Shop, "/"));
        QCOMPARE(refused.outcome, FetchOutcome::Unchecked);
        QVERIFY2(!refused.reason.isEmpty(), "a certificate of the demo CA must not verify without it");

        ModernFetcher fetcher(ModernFetchSettings{{}, access.extraCaFile});
        // All pages the sources list, whether or not they name the keyword; sources and page
        // contents are compared separately below.
        const QStringList listed = sorted({page(Site::Shop, "/"), page(Site::Shop, "/offers.html"),
                                           page(Site::Shop, "/teapots.html"), page(Site::Blog, "/"),
                                           page(Site::Blog, "/2024/kettle-review.html"),
                                           page(Site::Forum, "/"), page(Site::Forum, "/thread/42.html")});
        const QList<QStringList> namingTheKeyword{
            {page(Site::Shop, "/"), page(Site::Shop, "/offers.html"), page(Site::Blog, "/")},
            {page(Site::Blog, "/"), page(Site::Blog, "/2024/kettle-review.html")},
            {page(Site::Shop, "/offers.html"), page(Site::Blog, "/"), page(Site::Forum, "/thread/42.html")},
        };
        // Each pass asks both sources once and then fetches the pages. The sources must come
        // first, because the pages' contents depend on the round that asking them brings about.
        for (int round = 1; round <= namingTheKeyword.size(); ++round) {
            const QByteArray where = "round " + QByteArray::number(round);
            QStringList links;
            for (const SearchSource& source : sources) {
                const FetchResult answer = fetch(fetcher, expandTemplate(source.addressTemplate, Keyword));
                QVERIFY2(answer.outcome == FetchOutcome::Page, where + ": " + answer.reason.toUtf8());
                if (source.kind == SourceKind::Feed) {
                    // Each entry leads through a redirecting link that holds the page's address.
                    QVERIFY2(
                        answer.text.contains(QStringLiteral("/url?rct=j&amp;url=https%3A%2F%2F127.0.0.1%3A")),
                        where);
                }
                // The links read are later compared with the plain page addresses, so reading the
                // feed has to unwrap the redirecting links and undo their percent encoding.
                const SourceAnswer read = readSourceAnswer(answer.text, source, answer.status);
                QVERIFY2(read.hasLinks(), where + ": " + read.message.toUtf8());
                for (const QString& link : read.links) {
                    // Both sources may list the same page, such as the blog's front page, so it is
                    // kept once.
                    if (!links.contains(link)) {
                        links.append(link);
                    }
                }
            }
            // Checked after both sources were asked: one pass over them must count as one round,
            // not two.
            QCOMPARE(web.round(), round);
            QStringList listedNow = listed;
            if (round >= 2) {
                listedNow.removeAll(page(Site::Shop, "/"));
            }
            QCOMPARE(sorted(links), listedNow);

            QStringList naming;
            for (const QString& link : links) {
                const FetchResult fetched = fetch(fetcher, link);
                // Only a failed certificate check ends the test here. A page that is absent in
                // this round may answer otherwise; it simply does not count as naming the keyword.
                QVERIFY2(fetched.outcome != FetchOutcome::Unchecked, where + ": " + fetched.reason.toUtf8());
                if (fetched.text.contains(Keyword)) {
                    naming.append(link);
                }
            }
            // Rounds count from 1 and the list from 0, so round 3 is compared with entry 2:
            // offers, blog and thread.
            QCOMPARE(sorted(naming), sorted(namingTheKeyword[round - 1]));
        }
    }

    // The certificates are made once and kept: a later start reuses them,
    // and only a missing piece has them made again.
    void certificatesAreKeptForLaterStarts()
    {
        const DemoFolders folders = demoFolders();
        QVERIFY(folders.create());
        DemoCertificates first(folders);
        QVERIFY2(first.ensure(), qPrintable(first.error()));
        const QByteArray ca = fileBytes(folders.caFile());
        QVERIFY(ca.startsWith("-----BEGIN CERTIFICATE-----"));
        // The authority's file has to stay inside the demo's own folder.
        QVERIFY(folders.caFile().startsWith(folders.root() + QLatin1Char('/')));

        // A second object on the same folders plays the part of a later start; equal bytes show
        // that nothing was made again.
        DemoCertificates again(folders);
        QVERIFY(again.ensure());
        QCOMPARE(fileBytes(folders.caFile()), ca);
        QCOMPARE(fileBytes(again.server().certificate), fileBytes(first.server().certificate));

        // Removing the server's key alone is enough to have the whole set remade, the authority
        // included, which is why the CA bytes must differ afterwards.
        QVERIFY(QFile::remove(first.server().key));
        DemoCertificates remade(folders);
        QVERIFY(remade.ensure());
        QVERIFY(QFile::exists(remade.server().key));
        QVERIFY(fileBytes(folders.caFile()) != ca);
    }

    // The modern seeding turns the mode on, trusts the demo CA, and puts
    // the demo's sources after the catalogue's rows, which stay off; a
    // later seeding moves them to the new addresses, keeping the user's
    // tick and sources.
    void modernSeedingWritesModeCaAndSources()
    {
        const DemoFolders folders = demoFolders();
        QVERIFY(folders.create());
        Ports ports;
        ports.secureOf(Site::Search) = 4;
        QVERIFY(folders.seedWebAccess(ports, true));

        // The order is part of what is compared: catalogue rows first, then the demo's two
        // sources.
        SearchSources expected = catalogueSources();
        expected.append(demoSources(ports));
        {
            // The block ends this store's life before the second seeding works on the same file;
            // the result is then read through a new store.
            SettingsStore store(folders.settingsFile());
            const WebAccessSettings access = loadWebAccess(store);
            QVERIFY(access.modernWeb);
            QCOMPARE(access.extraCaFile, folders.caFile());
            const LoadedSources loaded = loadSearchSources(store, {});
            QVERIFY(loaded.problems.isEmpty());
            QCOMPARE(loaded.sources, expected);
            for (const SearchSource& demo : demoSources(ports)) {
                QVERIFY2(demo.addressTemplate.startsWith(QStringLiteral("https://127.0.0.1:4/")),
                         qPrintable(demo.addressTemplate));
                QVERIFY2(sourceProblem(demo).isEmpty(), qPrintable(sourceProblem(demo)));
            }

            // Plays the user: adds a source of their own and takes the tick off the alert feed.
            // The condition can only switch sources off, so the catalogue's rows stay off.
            SearchSources changed = loaded.sources;
            changed.append({QStringLiteral("Mine"), SourceKind::Feed,
                            QStringLiteral("https://127.0.0.1:9/?q={query}"), true});
            for (SearchSource& source : changed) {
                source.enabled = source.enabled && source.name != AlertFeedSourceName;
            }
            saveSearchSources(store, changed);
            QVERIFY(store.sync());
        }
        // A later start on another port: the demo's addresses must change from 4 to 5.
        Ports moved;
        moved.secureOf(Site::Search) = 5;
        QVERIFY(folders.seedWebAccess(moved, true));

        SettingsStore store(folders.settingsFile());
        const SearchSources after = loadSearchSources(store, {}).sources;
        // One more than expected, for "Mine". Had the demo's sources been added again and not
        // moved, there would be three more.
        QCOMPARE(after.size(), expected.size() + 1);
        const SearchSource* metasearch = sourceNamed(after, MetasearchSourceName);
        const SearchSource* feed = sourceNamed(after, AlertFeedSourceName);
        QVERIFY(metasearch && feed && sourceNamed(after, QStringLiteral("Mine")));
        // demoSources() gives the metasearch at 0 and the alert feed at 1.
        QCOMPARE(metasearch->addressTemplate, demoSources(moved).at(0).addressTemplate);
        QVERIFY(metasearch->enabled);
        QCOMPARE(feed->addressTemplate, demoSources(moved).at(1).addressTemplate);
        // The new address must not bring back the tick the user removed.
        QVERIFY(!feed->enabled);
    }

    // Without --modern-web the demo stays classic: a store never seeded for
    // the modern web gets no such section, and one that was has the mode
    // turned off, its sources kept for the next modern start.
    void classicSeedingLeavesOrTurnsTheModeOff_data()
    {
        QTest::addColumn<bool>("wasModern");
        QTest::newRow("never modern") << false;
        QTest::newRow("modern before") << true;
    }

    void classicSeedingLeavesOrTurnsTheModeOff()
    {
        QFETCH(bool, wasModern);
        const DemoFolders folders = demoFolders();
        QVERIFY(folders.create());
        Ports ports;
        ports.secureOf(Site::Search) = 4;
        QVERIFY(folders.seedSettings(ports));
        if (wasModern) {
            QVERIFY(folders.seedWebAccess(ports, true));
        }
        // Taken after all earlier seeding, so that any byte the classic call changes in a store
        // that was never modern shows up.
        const QByteArray before = fileBytes(folders.settingsFile());

        QVERIFY(folders.seedWebAccess(ports, false));

        SettingsStore store(folders.settingsFile());
        QVERIFY(!loadWebAccess(store).modernWeb);
        if (wasModern) {
            // The two extra rows are the demo's own sources, still stored although the mode is
            // off.
            QCOMPARE(loadSearchSources(store, {}).sources.size(), catalogueSources().size() + 2);
        } else {
            QCOMPARE(fileBytes(folders.settingsFile()), before);
        }
    }

    // Three headless modern searches through the launcher walk the https
    // pages through every result group, as the classic demo's do over http;
    // the shop's front page, which the sources stop listing, stays Still
    // There through "Pages found before" alone.
    // Needs the program to search the modern web for --modern-web.
    void threeModernRoundsShowEveryGroup()
    {
        // Each call is a new process; rounds and results carry over solely through the files in
        // the test's folders.
        const auto runDemo = [this] {
            QProcess process;
            process.setWorkingDirectory(m_folders->work());
            process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
            process.start(QStringLiteral(DEMO_BINARY), {QStringLiteral("--modern-web"),
                                                        QStringLiteral("--batch"), QStringLiteral("--json")});
            return awaitChild(process);
        };
        struct Expected
        {
            QStringList newPages, stillThere, gone, returned;
        };
        // The run that finds out whether the option is known is also round 1. A separate trial run
        // would move the demo on by a round and shift all the expectations.
        const ChildOutcome first = runDemo();
        if (first.exitCode == 2 &&
            first.errorOutput.contains(QStringLiteral("unknown"), Qt::CaseInsensitive)) {
            QSKIP("the program does not know --modern-web yet");
        }
        // Called after the first run, since the ports are read from the state file.
        const auto url = [this](Site site, const char* path) {
            return secureSiteUrl(savedPorts(), site, QString::fromLatin1(path));
        };
        const QString shop = url(Site::Shop, "/");
        const QString offers = url(Site::Shop, "/offers.html");
        const QString blog = url(Site::Blog, "/");
        const QString review = url(Site::Blog, "/2024/kettle-review.html");
        const QString thread = url(Site::Forum, "/thread/42.html");
        // Only the alert's feed, at its fixed address, lists the thread.
        const QList<Expected> rounds{
            {sorted({shop, offers, blog}), {}, {}, {}},
            {{review}, sorted({shop, blog}), {offers}, {}},
            {{thread}, sorted({shop, blog}), {review}, {offers}},
        };
        for (int round = 0; round < rounds.size(); ++round) {
            const ChildOutcome run = round == 0 ? first : runDemo();
            const QByteArray where = "round " + QByteArray::number(round + 1);
            QVERIFY2(!run.timedOut && run.exitCode == 0, where + ": " + run.errorOutput.toUtf8());
            QVERIFY2(run.errorOutput.contains(QStringLiteral("the modern web")), where);
            const Expected& expected = rounds[round];
            QCOMPARE(storedHttpsPages(QStringLiteral("new_sites")), expected.newPages);
            QCOMPARE(storedHttpsPages(QStringLiteral("current_sites")), expected.stillThere);
            QCOMPARE(storedHttpsPages(QStringLiteral("removed_sites")), expected.gone);
            QCOMPARE(storedHttpsPages(QStringLiteral("returned_sites")), expected.returned);
            // The index counts from 0, so from the second run on the shop's front page must be
            // credited to the earlier finds and no longer to the metasearch.
            const QStringList shopSources =
                round == 0 ? QStringList{MetasearchSourceName} : QStringList{PagesFoundBeforeName};
            QCOMPARE(listedBy(run.output, shop), shopSources);
            // The order counts here, as listedBy() keeps the document's own: metasearch, alert
            // feed, then from the second run on the pages found before.
            QStringList blogSources{MetasearchSourceName, AlertFeedSourceName};
            if (round > 0) {
                blogSources << PagesFoundBeforeName;
            }
            QCOMPARE(listedBy(run.output, blog), blogSources);
        }
    }
};

// No window system is needed, but the application object is: the fetches and the sites served on
// this thread depend on its event handling.
QTEST_GUILESS_MAIN(DemoModernWebTest)
#include "DemoModernWebTest.moc"
