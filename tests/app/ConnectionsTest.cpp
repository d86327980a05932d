#include "app/Program.h"
#include "core/EngineHosts.h"
#include "core/ListCommands.h"
#include "session/EngineCatalogue.h"
#include "settings/SettingsStore.h"
#include "settings/WebAccessSettings.h"
#include "sources/StoredSources.h"
#include "support/RecordingEffects.h"
#include "support/TestFolders.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/loopback/LoopbackWeb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <utility>

using namespace qv;
using namespace qv::test;

namespace {

const QString Keyword = QStringLiteral("acme");
constexpr int Hosts = 4;
constexpr int Pages = 24;
constexpr int Rounds = 3;

// Everything a search leaves behind that the user or a script can see.
struct Outcome
{
    QStringList candidates;
    QList<QStringList> resultLists;
    QStringList databaseRows;
    QByteArray report;
    QStringList unchecked;
    QStringList trace; // every label with the candidates then listed, every move of the bar
    QStringList warnings;
};

// A search's modern sources: their kinds, hosts and paths. Each asks the
// first host or the second, and the later ones answer sooner, so that the
// answers of a pass arrive out of the sources' order.
struct SourceSetup
{
    QString name;
    SourceKind kind;
    int host;
    QString path; // up to the query
    int answerDelay;
};

const QList<SourceSetup>& sourceSetups()
{
    static const QList<SourceSetup> setups{
        {QStringLiteral("page finder"), SourceKind::ResultsPage, 0, QStringLiteral("/find?q="), 120},
        {QStringLiteral("json finder"), SourceKind::SearxngJson, 1, QStringLiteral("/search?q="), 80},
        {QStringLiteral("alert feed"), SourceKind::Feed, 0, QStringLiteral("/feed?q="), 40},
        {QStringLiteral("busy finder"), SourceKind::SearxngJson, 1, QStringLiteral("/busy?q="), 5},
    };
    return setups;
}

// When a source's query arrived at its server, and how long it waited there
// for its answer, in milliseconds.
struct SourceRequest
{
    qint64 arrivedAt;
    int answerDelay;
};

// Whether one source's query arrived while another's still waited for its answer.
bool requestsOverlap(const QList<SourceRequest>& requests)
{
    for (const SourceRequest& waiting : requests) {
        for (const SourceRequest& other : requests) {
            if (&other != &waiting && other.arrivedAt >= waiting.arrivedAt &&
                other.arrivedAt < waiting.arrivedAt + waiting.answerDelay) {
                return true;
            }
        }
    }
    return false;
}

// Records the labels as they are shown, with the candidates listed by then.
class TracingEffects : public RecordingEffects
{
public:
    void setProgressLabel(const QString& caption) override
    {
        RecordingEffects::setProgressLabel(caption);
        trace << QStringLiteral("%1|%2").arg(caption).arg(results ? results->count() : -1);
    }

    QStringList trace;
    const ListModel* results = nullptr;
};

// Several loopback hosts, classic or modern, serving the same pages.
class LoopbackHosts
{
public:
    explicit LoopbackHosts(bool modern) : m_modern(modern)
    {
        for (int host = 0; host < Hosts; ++host) {
            if (modern) {
                auto& web = m_httpWebs.emplace_back(std::make_unique<HttpLoopbackWeb>());
                m_ports << web->listenPlain();
            } else {
                auto& web = m_webs.emplace_back(std::make_unique<LoopbackWeb>());
                m_ports << (web->start() ? web->port() : quint16(0));
            }
        }
    }

    bool started() const { return !m_ports.contains(quint16(0)); }
    QString host(int index) const { return QStringLiteral("127.0.0.1:%1").arg(m_ports.at(index)); }
    QString url(int index, const QString& path) const
    {
        return QStringLiteral("http://") + host(index) + path;
    }
    QString pageUrl(int page) const { return url(page % Hosts, pagePath(page)); }
    static QString pagePath(int page) { return QStringLiteral("/s/p%1.html").arg(page); }
    QString siteUrl(int index) const { return url(index, QStringLiteral("/s")); }
    // A page below a candidate, reached only by crawling the second level.
    QString deepUrl(int page) const { return pageUrl(page) + QStringLiteral("/more.html"); }
    static bool hasDeepPage(int page) { return page % 5 == 1; }
    // The page the query-th engine query of a pass finds first.
    QString engineFindUrl(int query) const
    {
        return url(query % Hosts, QStringLiteral("/e/%1.html").arg(query));
    }

    // Every query of the classic engines, in their order, on the first host.
    QStringList engineQueryPaths() const
    {
        const QString prefix = QStringLiteral("http://") + host(0);
        QStringList paths;
        for (const EngineRow& row : engineTable()) {
            for (int request = 0; request < row.requestsPerKeyword; ++request) {
                paths << EngineAddress(row, host(0), QueryText(Keyword, false), request).mid(prefix.size());
            }
        }
        return paths;
    }
    ServerPacing& pacing(int index) { return m_modern ? m_httpWebs[index]->pacing : m_webs[index]->pacing(); }

    void setPage(int index, const QString& path, const QByteArray& body, const QByteArray& type = "text/html")
    {
        if (m_modern) {
            m_httpWebs[index]->setPage(path, body, type);
        } else {
            m_webs[index]->setPage(path, body);
        }
    }
    void removePage(int index, const QString& path)
    {
        if (m_modern) {
            HttpAnswer gone;
            gone.status = 404;
            gone.reason = "Not Found";
            gone.body = "gone";
            m_httpWebs[index]->setAnswer(path, gone);
        } else {
            m_webs[index]->removePage(path);
        }
    }

    // Every answer after a delay of up to 40 ms, the same for the same
    // request in every run, so that answers overtake each other; the
    // sources' queries after their own delays, noted as they arrive.
    void delayAnswers()
    {
        m_clock.start();
        for (int index = 0; index < Hosts; ++index) {
            pacing(index).setAnswerDelay([this](const QByteArray& request) {
                for (const SourceSetup& setup : sourceSetups()) {
                    if (request.startsWith("GET " + setup.path.toUtf8())) {
                        QMutexLocker lock(&m_sourceMutex);
                        m_sourceRequests << SourceRequest{m_clock.elapsed(), setup.answerDelay};
                        return setup.answerDelay;
                    }
                }
                return int(QRandomGenerator(qHash(request, 19)).bounded(1, 40));
            });
        }
    }
    // The sources' queries since the last call.
    QList<SourceRequest> takeSourceRequests()
    {
        QMutexLocker lock(&m_sourceMutex);
        return std::exchange(m_sourceRequests, {});
    }

    // The pages as they stand in one round: some lose the keyword, some
    // come back, a few are empty (fetched twice) and one is not there.
    void setRound(int round)
    {
        QList<QByteArray> sites(Hosts, "<html>");
        for (int page = 0; page < Pages; ++page) {
            sites[page % Hosts] += "<a href=\"" + pageUrl(page).toUtf8() + "\">p</a>\n";
            const QString path = pagePath(page);
            if (page == 11 && round == 1) {
                removePage(page % Hosts, path);
            } else if (page % 7 == 3) {
                setPage(page % Hosts, path, QByteArray());
            } else {
                const bool named = (page + round) % 3 != 0;
                setPage(page % Hosts, path,
                        "<html>page " + QByteArray::number(page) + (named ? " made by Acme" : " of nobody") +
                            "</html>");
            }
        }
        for (int index = 0; index < Hosts; ++index) {
            setPage(index, QStringLiteral("/s"), sites[index] + "</html>");
        }
        for (int page = 0; page < Pages; ++page) {
            if (hasDeepPage(page) && page % 7 != 3 && !(page == 11 && round == 1)) {
                setPage(page % Hosts, pagePath(page), "<html>Acme <a href=\"more.html\">more</a></html>");
                setPage(page % Hosts, pagePath(page) + QStringLiteral("/more.html"),
                        "<html>more Acme</html>");
            }
        }
        // Each engine query finds a page of its own and two of the sites'
        // pages, some of them found by another query already.
        const QStringList queries = engineQueryPaths();
        for (int query = 0; query < queries.size(); ++query) {
            const QString own = engineFindUrl(query);
            setPage(query % Hosts, QUrl(own).path(), "<html>Acme again</html>");
            setPage(0, queries.at(query),
                    "<a href=\"" + own.toUtf8() + "\">e</a><a href=\"" +
                        pageUrl((query * 5 + round) % Pages).toUtf8() + "\">e</a><a href=\"" +
                        pageUrl((query * 3) % Pages).toUtf8() + "\">e</a>");
        }
        setSourceAnswers(round);
    }

    // Each source finds pages of its own and one that another found too;
    // the last is too busy to answer.
    void setSourceAnswers(int round)
    {
        const auto link = [&](int page) { return pageUrl(page).toUtf8(); };
        setPage(0, QStringLiteral("/find?q=acme"),
                "<a href=\"" + link(round + 1) + "\">a</a><a href=\"" + link(round + 5) + "\">b</a>");
        setPage(1, QStringLiteral("/search?q=acme"),
                "{\"results\":[{\"url\":\"" + link(round) + "\"},{\"url\":\"" + link(round + 5) + "\"}]}",
                "application/json");
        setPage(0, QStringLiteral("/feed?q=acme"),
                "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title>"
                "<entry><link href=\"" +
                    link(round + 9) + "\"/></entry><entry><link href=\"" + link(round) +
                    "\"/></entry></feed>",
                "application/atom+xml");
        if (m_modern) {
            HttpAnswer busy;
            busy.status = 503;
            busy.reason = "Service Unavailable";
            busy.body = "busy";
            m_httpWebs[1]->setAnswer(QStringLiteral("/busy?q=acme"), busy);
        }
    }

    int peakAnswering(int index) { return pacing(index).peakAnswering(); }
    int openNow(int index) { return pacing(index).openNow(); }

private:
    bool m_modern;
    QList<quint16> m_ports;
    std::vector<std::unique_ptr<LoopbackWeb>> m_webs;
    std::vector<std::unique_ptr<HttpLoopbackWeb>> m_httpWebs;
    QElapsedTimer m_clock;
    QMutex m_sourceMutex;
    QList<SourceRequest> m_sourceRequests;
};

// The loopback sites are the additional sites, crawled two levels deep.
void addSites(Program& program, const LoopbackHosts& web)
{
    ClearList(program.form().spiderSites);
    for (int index = 0; index < Hosts; ++index) {
        program.form().spiderSites.append(web.siteUrl(index));
    }
    program.form().spiderLevel.setText(QStringLiteral("2"));
}

QStringList rowsOf(Program& program, Table table)
{
    QStringList rows;
    for (const Record& record : program.database().records(table)) {
        rows << QStringLiteral("%1|%2|%3").arg(record.URL, record.keyWord).arg(record.Checks);
    }
    return rows;
}

} // namespace

// Whole searches through Program with one and with several connections:
// what comes out must not depend on how many pages are fetched at once.
class ConnectionsTest : public QObject
{
    Q_OBJECT

private:
    void storeSetup(LoopbackHosts& web, bool modern)
    {
        SettingsStore store;
        MainForm form;
        EngineHosts hosts;
        for (const QString& key : EngineHosts::keys()) {
            hosts.setHost(key, web.host(0));
        }
        form.trademarks.append(Keyword);
        form.timeOutAdjustSlider.setValue(5);
        saveSettings(store, form, hosts, nullptr);
        saveWebAccess(store, WebAccessSettings{modern, {}, 0});
        if (modern) {
            SearchSources sources;
            for (const SourceSetup& setup : sourceSetups()) {
                sources << SearchSource{setup.name, setup.kind,
                                        web.url(setup.host, setup.path + QStringLiteral("{query}")), true};
            }
            saveSearchSources(store, sources);
        }
        QVERIFY(store.sync());
    }

    // The rounds of searches in a folder of their own.
    QList<Outcome> searchRounds(bool modern, int connections, LoopbackHosts& web)
    {
        TestFolders folders;
        storeSetup(web, modern);
        QList<Outcome> outcomes;
        for (int round = 0; round < Rounds; ++round) {
            web.setRound(round);
            TracingEffects effects;
            Program program(effects);
            program.restore(nullptr);
            program.setConnectionsOverride(connections);
            addSites(program, web);
            effects.results = &program.form().results;
            QObject::connect(&program.form().ProgressBar, &ProgressValue::changed, [&](float value) {
                effects.trace << QStringLiteral("bar:%1").arg(double(value), 0, 'g', 9);
            });
            program.Command1_Click();
            program.save(nullptr);
            const MainForm& form = program.form();
            Outcome outcome;
            outcome.candidates = form.results.entries();
            for (const ListModel* list :
                 {&form.listNew, &form.listNewText, &form.listCurrent, &form.listCurrentText,
                  &form.listRemoved, &form.listRemovedText, &form.listReturned, &form.listReturnedText}) {
                outcome.resultLists << list->entries();
            }
            outcome.databaseRows = rowsOf(program, Table::Current) + rowsOf(program, Table::Gone);
            QFile report(program.reportPath());
            if (report.open(QIODevice::ReadOnly)) {
                outcome.report = report.readAll();
            }
            for (const UncheckedPage& page : program.uncheckedPages()) {
                outcome.unchecked << page.address;
            }
            outcome.trace = effects.trace;
            outcome.warnings = program.searchWarnings();
            outcomes << outcome;
        }
        return outcomes;
    }

private Q_SLOTS:
    void webModes_data()
    {
        QTest::addColumn<bool>("modern");
        QTest::newRow("classic") << false;
        QTest::newRow("modern") << true;
    }

    void severalConnectionsGiveTheOutcomeOfOne_data() { webModes_data(); }

    // Answers overtake each other; the candidate list, every result and
    // twin list, the history and the report stay those of one connection,
    // and no host ever has more than two connections open.
    void severalConnectionsGiveTheOutcomeOfOne()
    {
        QFETCH(bool, modern);
        LoopbackHosts web(modern);
        QVERIFY(web.started());
        web.delayAnswers();

        const QList<Outcome> serial = searchRounds(modern, 1, web);
        // Counted by the requests being answered, not by the connections
        // the server holds: it sees a connection's end only when it next
        // reads it (support/ServerPacing.h).
        for (int host = 0; host < Hosts; ++host) {
            QCOMPARE(web.peakAnswering(host), 1);
            web.pacing(host).resetPeak();
        }
        const QList<SourceRequest> serialSources = web.takeSourceRequests();
        const QList<Outcome> parallel = searchRounds(modern, 8, web);
        const QList<SourceRequest> parallelSources = web.takeSourceRequests();

        QCOMPARE(parallel.size(), Rounds);
        for (int round = 0; round < Rounds; ++round) {
            const Outcome& expected = serial.at(round);
            const Outcome& actual = parallel.at(round);
            QVERIFY(expected.candidates.size() > Pages);
            QCOMPARE(actual.candidates, expected.candidates);
            QCOMPARE(actual.resultLists, expected.resultLists);
            QCOMPARE(actual.databaseRows, expected.databaseRows);
            QCOMPARE(actual.unchecked, expected.unchecked);
            QVERIFY(!expected.report.isEmpty());
            QCOMPARE(actual.report, expected.report);
            QCOMPARE(actual.trace, expected.trace);
            QCOMPARE(actual.warnings, expected.warnings);
        }
        if (modern) {
            checkSourcesAsked(serial, serialSources, parallelSources, web);
        }
        // On the classic web every engine query was harvested, in the
        // engines' order, and the second crawl level was fetched.
        const QStringList& first = serial.at(0).candidates;
        if (!modern) {
            qsizetype previous = -1;
            for (int query = 0; query < web.engineQueryPaths().size(); ++query) {
                const qsizetype at = first.indexOf(web.engineFindUrl(query));
                QVERIFY2(at > previous, qPrintable(web.engineFindUrl(query)));
                previous = at;
            }
        }
        for (int page = 0; page < Pages; ++page) {
            if (web.hasDeepPage(page) && page % 7 != 3) {
                QVERIFY2(first.contains(web.deepUrl(page)), qPrintable(web.deepUrl(page)));
            }
        }
        // Something came and went between the rounds, so the lists compared
        // are not all empty.
        QVERIFY(!serial.at(1).resultLists.at(4).isEmpty());
        QVERIFY(!serial.at(2).resultLists.at(6).isEmpty());
        int busiest = 0;
        for (int host = 0; host < Hosts; ++host) {
            QVERIFY2(web.peakAnswering(host) <= 2, qPrintable(QString::number(web.peakAnswering(host))));
            busiest = std::max(busiest, web.peakAnswering(host));
        }
        QCOMPARE(busiest, 2);
    }

    // Every source was asked in every round, one query at a time with one
    // connection and at once with several; each source's links came in,
    // and the busy one was warned of.
    void checkSourcesAsked(const QList<Outcome>& serial, const QList<SourceRequest>& serialSources,
                           const QList<SourceRequest>& parallelSources, const LoopbackHosts& web)
    {
        const qsizetype asked = sourceSetups().size() * Rounds;
        QCOMPARE(serialSources.size(), asked);
        QCOMPARE(parallelSources.size(), asked);
        QVERIFY(!requestsOverlap(serialSources));
        QVERIFY(requestsOverlap(parallelSources));
        const QStringList& first = serial.at(0).candidates;
        for (int page : {0, 1, 5, 9}) {
            QVERIFY2(first.contains(web.pageUrl(page)), qPrintable(web.pageUrl(page)));
        }
        for (const SourceSetup& setup : sourceSetups()) {
            const QString label =
                QStringLiteral("Searching ") + setup.name + QStringLiteral(" for ") + Keyword;
            QVERIFY2(serial.at(0).trace.filter(label).size() == 1, qPrintable(label));
        }
        QVERIFY(serial.at(0).warnings.contains(QStringLiteral("busy finder answered with status 503.")));
    }

    // Every page answers only after a minute; Stop pressed while eight
    // fetches are open ends the search at once and leaves the history of
    // the search before as it was.
    void stopCancelsEveryOpenFetch_data() { webModes_data(); }

    void stopCancelsEveryOpenFetch()
    {
        QFETCH(bool, modern);
        LoopbackHosts web(modern);
        QVERIFY(web.started());
        TestFolders folders;
        storeSetup(web, modern);
        web.setRound(0);
        QStringList storedBefore;
        {
            RecordingEffects effects;
            Program program(effects);
            program.restore(nullptr);
            program.setConnectionsOverride(8);
            addSites(program, web);
            program.Command1_Click();
            program.save(nullptr);
            storedBefore = rowsOf(program, Table::Current) + rowsOf(program, Table::Gone);
        }
        QVERIFY(!storedBefore.isEmpty());

        RecordingEffects effects;
        Program program(effects);
        program.restore(nullptr);
        program.setConnectionsOverride(8);
        addSites(program, web);
        QElapsedTimer sinceStop;
        bool verifying = false;
        qsizetype linesSeen = 0;
        effects.onYield = [&] {
            if (verifying) {
                return;
            }
            for (; !verifying && linesSeen < effects.lines.size(); ++linesSeen) {
                verifying = effects.lines.at(linesSeen).startsWith(QStringLiteral("label:Scanning for "));
            }
            if (verifying) { // the links are in: every page from now on stalls
                for (int host = 0; host < Hosts; ++host) {
                    web.pacing(host).setAnswerDelay([](const QByteArray&) { return 60'000; });
                }
            }
        };
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            int open = 0;
            for (int host = 0; host < Hosts; ++host) {
                open += web.openNow(host);
            }
            if (verifying && open >= 8 && !sinceStop.isValid()) {
                sinceStop.start();
                program.Command3_Click();
            }
        });
        poll.start();
        program.Command1_Click();
        QVERIFY(sinceStop.isValid());
        QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
        program.save(nullptr);
        QCOMPARE(rowsOf(program, Table::Current) + rowsOf(program, Table::Gone), storedBefore);
    }
};

QTEST_GUILESS_MAIN(ConnectionsTest)
#include "ConnectionsTest.moc"
