/*
 * Runs every ready search source through SourceTrial against a local web server and checks the
 * links that come back. The server and its certificates are made once and shared by the rows. For
 * each row the address is pointed at the local port, the query is filled in, and the canned answer
 * is registered under exactly the path and query that will be asked. A separate case checks the
 * rows themselves, including that standInFor knows an answer for each.
 */
#include "ReadyServiceAnswers.h"
#include "core/MainForm.h"
#include "settings/WebAccessSettings.h"
#include "shell/SourceTrial.h"
#include "sources/ReadySources.h"
#include "support/httpweb/HttpLoopbackWeb.h"
#include "support/httpweb/TestCertificates.h"

#include <QTest>
#include <QUrl>

using namespace qv;

// Lets a SearchSource travel through QVariant, which the test's data column and QFETCH need.
Q_DECLARE_METATYPE(qv::SearchSource)

namespace {

// Picks the answer by a case-sensitive part of the row's name and gives null for a name it does
// not know, so a new ready row needs a branch here.
const QByteArray* standInFor(const QString& name)
{
    // Tested before "HN", because a name holding both words must get the feed and not the JSON.
    if (name.contains(QStringLiteral("hnrss"))) {
        return &test::HnrssFeed;
    }
    if (name.contains(QStringLiteral("HN"))) {
        return &test::AlgoliaJson;
    }
    if (name.contains(QStringLiteral("GDELT"))) {
        return &test::GdeltJson;
    }
    return name.contains(QStringLiteral("metasearch")) ? &test::SearxJson : nullptr;
}

} // namespace

// The ready rows tried as the dialog's Try tries them, against loopback
// stand-ins that answer at the rows' own paths in their services'
// documented formats, over TLS for https rows.
class ReadySourcesTryTest : public QObject
{
    Q_OBJECT

private:
    test::TestCertificates m_certificates;
    std::unique_ptr<test::HttpLoopbackWeb> m_web;
    quint16 m_plain = 0;
    quint16 m_tls = 0;

    // The row's address with its host and port the stand-in's.
    QString readdressed(const QString& addressTemplate) const
    {
        const QUrl url(addressTemplate);
        const QString origin = url.scheme() + QStringLiteral("://") + url.authority();
        const quint16 port = url.scheme() == u"https" ? m_tls : m_plain;
        return QStringLiteral("%1://127.0.0.1:%2").arg(url.scheme()).arg(port) +
               addressTemplate.mid(origin.size());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_certificates.make(), qPrintable(m_certificates.error()));
        m_web = std::make_unique<test::HttpLoopbackWeb>();
        m_plain = m_web->listenPlain();
        m_tls = m_web->listenTls(m_certificates.valid().certificate, m_certificates.valid().key);
        // A port of 0 means that listening failed; readdressed() needs both ports.
        QVERIFY(m_plain != 0 && m_tls != 0);
    }

    void everyReadyRowIsOffAndSaysWhatItIs()
    {
        const SearchSources rows = readySources();
        QVERIFY(rows.size() >= 3);
        // The SearxngJson kind counts in neither total; the checks on the first row cover it.
        int feeds = 0;
        int jsons = 0;
        for (const SearchSource& row : rows) {
            QVERIFY2(!row.enabled, qPrintable(row.name));
            QVERIFY2(sourceProblem(row).isEmpty(), qPrintable(sourceProblem(row)));
            QVERIFY2(!row.description.isEmpty() && !row.description.contains(u'\n'), qPrintable(row.name));
            QVERIFY2(standInFor(row.name) != nullptr, qPrintable(row.name));
            feeds += row.kind == SourceKind::Feed ? 1 : 0;
            jsons += row.kind == SourceKind::Json ? 1 : 0;
        }
        QVERIFY(feeds >= 1 && jsons >= 1);
        QCOMPARE(rows.constFirst().addressTemplate, LocalMetasearchAddress);
        QCOMPARE(rows.constFirst().kind, SourceKind::SearxngJson);
    }

    void tryListsTheLinksOfTheDocumentedAnswer_data()
    {
        QTest::addColumn<SearchSource>("row");
        // One data row per source, named after it, so a failure names the service.
        for (const SearchSource& row : readySources()) {
            QTest::newRow(qPrintable(row.name)) << row;
        }
    }
    void tryListsTheLinksOfTheDocumentedAnswer()
    {
        QFETCH(SearchSource, row);
        SearchSource standIn = row;
        QVERIFY(row.addressTemplate.contains(QueryPlaceholder));
        standIn.addressTemplate = readdressed(row.addressTemplate);
        // Expanded just as the trial will expand it for the same word, to learn the path and query
        // the server is going to see.
        const QUrl asked(expandTemplate(standIn.addressTemplate, QStringLiteral("acme")));
        // The server is shared, so the answer of the row before must not be left to serve this
        // one.
        m_web->clearAnswers();
        // Registered in percent-encoded form, as that is how path and query appear in the request.
        m_web->setPage(asked.path(QUrl::FullyEncoded) + u'?' + asked.query(QUrl::FullyEncoded),
                       *standInFor(row.name),
                       row.kind == SourceKind::Feed ? "application/rss+xml" : "application/json");

        MainForm form;
        form.timeOutAdjustSlider.setValue(5);
        WebAccessSettings web;
        web.modernWeb = true;
        // The certificates are made for this run and no system store knows them, so https rows
        // need this CA file to connect.
        web.extraCaFile = m_certificates.caFile();
        SourceTrial trial(form, web, [](const QString&) {});
        // Compares the whole text: the count, the order and the absence of other links, such as
        // the feed's comments pages.
        QCOMPARE(trial.run(standIn, QStringLiteral("acme")),
                 QStringLiteral("2 links came back:\nhttps://a.test/acme\nhttps://b.test/acme-review"));
    }
};

QTEST_MAIN(ReadySourcesTryTest)
#include "ReadySourcesTryTest.moc"
