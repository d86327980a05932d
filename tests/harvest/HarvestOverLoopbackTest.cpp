/*
 * Runs the engine, site and news harvests through a PageFetcher that talks to a LoopbackWeb
 * server, so requests and replies cross a real socket. init() builds a new LoopbackWorld before
 * each test and cleanup() destroys it, so no list entry or logged request carries over. A test
 * registers its pages with the server, calls one harvester with the world's context, then reads
 * the form's lists, the recorded effects or the request log.
 */
#include "core/Context.h"
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "harvest/Harvesters.h"
#include "support/CountingPause.h"
#include "support/RecordingEffects.h"
#include "support/loopback/LoopbackWeb.h"
#include "web/PageFetcher.h"

#include <QTest>
#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// Members are initialised in declaration order, so whatever is passed to fetcher and context has
// to stand above them.
struct LoopbackWorld
{
    LoopbackWeb web;
    MainForm form;
    RecordingEffects effects;
    CountingPause pause;
    EngineHosts hosts;
    PageFetcher fetcher{form, effects};
    Context context{form, effects, fetcher, pause, hosts};
};

} // namespace

// The harvesters over the real page fetcher and a web server on 127.0.0.1.
class HarvestOverLoopbackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<LoopbackWorld>();
        QVERIFY(m_web().start());
        m_world->form.timeOutAdjustSlider.setValue(5);
        // The news harvest takes articles on the host registered as "dejanews" only; without this
        // line the loopback article would be refused.
        m_world->hosts.setHost(QStringLiteral("dejanews"), m_web().host());
    }

    void cleanup() { m_world.reset(); }

    void engineHarvestReadsAPageThatArrivesInPieces()
    {
        QByteArray page("<html><body><ol>\n");
        for (int i = 0; i < 40; ++i) {
            page += "<li><a href=\"" + m_web().url(QStringLiteral("/r%1.html").arg(i)).toUtf8() +
                    "\">result</a>\n";
        }
        // Neither link counts towards the 40 expected: the first holds "lycos", the text passed to
        // the harvester below, and the second is relative.
        page += "<a href=\"http://www.lycos.com/help\">help</a> <a "
                "href=\"/bin/next\">next</a></ol></body></html>";
        m_web().setPage(QStringLiteral("/cgi/query?query=acme"), page);
        m_web().setFault(QStringLiteral("/cgi/query?query=acme"), Fault::Drip);
        m_web().setDripPace(256, 1);

        HarvestEngineLinks(m_world->context, m_web().url(QStringLiteral("/cgi/query?query=acme")),
                           QStringLiteral("lycos"));

        QCOMPARE(m_world->form.results.count(), 40);
        QCOMPARE(m_world->form.results.at(0), m_web().url(QStringLiteral("/r0.html")));
        QCOMPARE(m_world->form.results.at(39), m_web().url(QStringLiteral("/r39.html")));
        // One request fetches the whole page however it is split up, and it is a bare GET line
        // with no version or headers.
        QCOMPARE(m_web().requests(), QList<QByteArray>{"GET /cgi/query?query=acme\r\n\r\n"});
    }

    void spiderFollowsTheSiteAndPrefixesRelativeLinks()
    {
        // The address has no trailing slash, yet the page is registered under "/"; the relative
        // "docs" is joined to it as site + "/docs/".
        const QString site = m_web().url(QString());
        m_web().setPage(QStringLiteral("/"),
                        "<a href=\"" + m_web().url(QStringLiteral("/in.html")).toUtf8() +
                            "\">in</a> <a href=\"http://elsewhere.invalid/x.html\">out</a>"
                            " <a href=\"docs\">docs</a>");

        SpiderSite(m_world->context, site, m_world->form.level1);

        QCOMPARE(m_world->form.level1.entries(),
                 (QStringList{site + QStringLiteral("/in.html"), site + "/docs/"}));
        QCOMPARE(m_world->effects.textsAfter(QStringLiteral("label:")), QStringList{"Spidering " + site});
    }

    void spiderOfARefusingSiteAppendsNothing()
    {
        // A refused connection does not throw here: SpiderSite goes on as with a page that has no
        // links, so the label is still shown.
        const QString site = LoopbackWeb::refusingUrl(QStringLiteral("/"));

        SpiderSite(m_world->context, site, m_world->form.level1);

        QVERIFY(m_world->form.level1.isEmpty());
        QCOMPARE(m_world->effects.textsAfter(QStringLiteral("label:")), QStringList{"Spidering " + site});
    }

    void newsHarvestTakesArticlesOfTheNewsHost()
    {
        const QByteArray article = m_web().url(QStringLiteral("/getdoc.xp?AN=1")).toUtf8();
        m_web().setPage(QStringLiteral("/dnquery.xp?QRY=acme"),
                        "<a href=\"" + article + "\">1</a> <a href=\"" +
                            m_web().url(QStringLiteral("/dnquery.xp?QRY=acme&ST=PS")).toUtf8() +
                            "\">power search</a>");

        HarvestNewsLinks(m_world->context, m_web().url(QStringLiteral("/dnquery.xp?QRY=acme")),
                         QStringLiteral("dshgsddsgsdgsdfgsdfgsdfg"));

        QCOMPARE(m_world->form.results.entries(), QStringList{QString::fromUtf8(article) + '/'});
    }

private:
    // Dereferences m_world, so it may be called only between init() and cleanup().
    LoopbackWeb& m_web() { return m_world->web; }

    std::unique_ptr<LoopbackWorld> m_world;
};
QTEST_GUILESS_MAIN(HarvestOverLoopbackTest)
#include "HarvestOverLoopbackTest.moc"
