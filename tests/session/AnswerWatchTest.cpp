#include "session/KeywordPasses.h"

#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(qv::ReachFailure)

namespace {

// Answers each address with its page, and tells the failure given for it.
class ScriptedWeb : public PageSource
{
public:
    struct Reply
    {
        QString page;
        ReachFailure failure = ReachFailure::None;
    };
    QList<Reply> replies;

    QString FetchPage(const QString&) override
    {
        m_last = replies.value(m_next++);
        return m_last.page;
    }
    ReachFailure reachFailure() const override { return m_last.failure; }

private:
    int m_next = 0;
    Reply m_last;
};

} // namespace

// Whether every query of a search failed to reach its server for a name
// not known or a refusal: what tells a catalogue gone from a network down.
class AnswerWatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyQueryUnreached_data()
    {
        QTest::addColumn<QList<ReachFailure>>("failures"); // None with an answer, else no page
        QTest::addColumn<bool>("unreached");

        using R = ReachFailure;
        QTest::newRow("names not found") << QList<R>{R::NameNotFound, R::NameNotFound} << true;
        QTest::newRow("refusals and names") << QList<R>{R::Refused, R::NameNotFound, R::Refused} << true;
        QTest::newRow("one without a route") << QList<R>{R::Refused, R::Other} << false;
        QTest::newRow("one answer") << QList<R>{R::Refused, R::None} << false;
        QTest::newRow("no query asked") << QList<R>{} << false;
    }

    void everyQueryUnreached()
    {
        QFETCH(QList<ReachFailure>, failures);
        QFETCH(bool, unreached);
        ScriptedWeb web;
        for (const ReachFailure failure : failures) {
            web.replies << ScriptedWeb::Reply{
                failure == ReachFailure::None ? QStringLiteral("<html>") : QString(), failure};
        }
        AnswerWatch watch(web);
        for (int i = 0; i < failures.size(); ++i) {
            watch.FetchPage(QStringLiteral("http://engine/%1").arg(i));
            watch.reset(); // a new keyword's pass keeps the counts
        }
        QCOMPARE(watch.everyQueryUnreached(), unreached);
    }

    // An empty page from a server that was reached (it closed at once) is no
    // answer, but no sign of a catalogue gone either.
    void anEmptyPageFromAServerReachedCounts()
    {
        ScriptedWeb web;
        web.replies << ScriptedWeb::Reply{QString(), ReachFailure::Refused}
                    << ScriptedWeb::Reply{QString(), ReachFailure::None};
        AnswerWatch watch(web);
        watch.FetchPage(QStringLiteral("http://a/"));
        QVERIFY(watch.everyQueryUnreached());
        watch.FetchPage(QStringLiteral("http://b/"));
        QVERIFY(!watch.answered());
        QVERIFY(!watch.everyQueryUnreached());
    }
};

QTEST_GUILESS_MAIN(AnswerWatchTest)
#include "AnswerWatchTest.moc"
