#include "WindowHarness.h"
#include "core/ResultGroups.h"
#include "evidence/EvidenceArchive.h"
#include "settings/EvidenceSettings.h"
#include "shell/Dialogs.h"
#include "store/PageTimeline.h"
#include "store/ResultsDatabase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace qv;
using namespace qv::test;

namespace {

const QString Address = QStringLiteral("http://shop.example/kettle");
const QByteArray Body = "<html><script>alert('acme')</script>acme kettles</html>";

FetchedExchange exchangeAt(const QDateTime& when, const QByteArray& body)
{
    FetchedExchange exchange;
    exchange.requestedAddress = exchange.finalAddress = Address;
    exchange.fetchedAt = when;
    exchange.requestHead = "GET /kettle HTTP/1.1\r\nHost: shop.example\r\n";
    exchange.statusLine = "HTTP/1.1 200 OK";
    exchange.body = body;
    return exchange;
}

// The copy of a page its server sent deflate-coded, kept as it came.
FetchedExchange deflatedExchangeAt(const QDateTime& when, const QByteArray& body)
{
    FetchedExchange exchange = exchangeAt(when, qCompress(body).mid(4));
    exchange.responseHeaders = {{"Content-Type", "text/html"}, {"Content-Encoding", "deflate"}};
    return exchange;
}

} // namespace

// Tools > Evidence... and Tools > Page Evidence... driven as a user drives them.
class EvidenceWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowHarness> m_harness;
    WindowHarness& h() { return *m_harness; }

    // Three searches of the page: new, still there with another excerpt, gone.
    void storeTimeline()
    {
        PageTimeline timeline(h().program().database());
        EvidenceArchive archive(EvidenceArchive::defaultFolder(),
                                SearchFacts{QDateTime::currentDateTimeUtc(), "00"});
        const QDateTime first(QDate(2026, 11, 2), QTime(8, 0), Qt::UTC);
        const QList<std::tuple<QString, QString, QByteArray>> searches{
            {QStringLiteral("New This Time"), QStringLiteral("acme kettle"), "<html>acme kettle</html>"},
            {QStringLiteral("Still There"), QStringLiteral("acme kettles"), Body},
            {QStringLiteral("Gone"), QString(), QByteArray()}};
        for (qsizetype i = 0; i < searches.size(); ++i) {
            const auto& [outcome, excerpt, body] = searches.at(i);
            TimelineRow row;
            row.URL = Address;
            row.checkedAt = row.searchStarted = first.addDays(7 * i);
            row.outcome = outcome;
            row.excerpt = excerpt;
            if (!body.isEmpty()) {
                // The latest copy came coded; Open Evidence shows it decoded.
                const FetchedExchange exchange =
                    i == 1 ? deflatedExchangeAt(row.checkedAt, body) : exchangeAt(row.checkedAt, body);
                row.evidence =
                    archive.keep(exchange, PageFacts{QStringLiteral("acme"), excerpt, outcome, {}});
                QVERIFY(row.evidence);
            }
            timeline.append(row);
        }
        MainForm& form = h().form();
        form.listNew.append(keywordHeaderEntry(QStringLiteral("acme")));
        form.listNewText.append(QStringLiteral("acme"));
        form.listNew.append(Address);
        form.listNewText.append(QStringLiteral("acme kettles"));
    }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<WindowHarness>(); }
    void cleanup() { m_harness.reset(); }

    void theSelectedPageShowsItsTimelineAndItsCopyAsText()
    {
        h().open();
        storeTimeline();
        h().clickRow(QStringLiteral("listNew"), 1);
        QVERIFY(h().inDialogOf(QStringLiteral("mnuPageEvidence"), [&](QDialog& dialog) {
            const QString timeline =
                dialog.findChild<QPlainTextEdit*>(QStringLiteral("pageTimelineText"))->toPlainText();
            const QStringList lines = timeline.split(QLatin1Char('\n'));
            QCOMPARE(lines.at(0), Address);
            QCOMPARE(lines.at(1), QStringLiteral("First seen: 2026-11-02 08:00:00 UTC"));
            QCOMPARE(lines.at(2), QStringLiteral("Last seen: 2026-11-09 08:00:00 UTC"));
            QCOMPARE(lines.at(3), QStringLiteral("Went: 1, came back: 0"));
            QVERIFY(lines.at(5).contains(QStringLiteral("Still There  (excerpt changed; copy urn:uuid:")));
            QCOMPARE(lines.at(6), QStringLiteral("2026-11-16 08:00:00 UTC  Gone"));

            auto* copy = dialog.findChild<QPlainTextEdit*>(QStringLiteral("pageCopyText"));
            QVERIFY(copy->toPlainText().isEmpty());
            dialog.findChild<QPushButton*>(QStringLiteral("openEvidenceButton"))->click();
            QCOMPARE(copy->toPlainText(), QString::fromUtf8(Body)); // the latest copy, as text

            dialog.findChild<QPushButton*>(QStringLiteral("exportEvidenceButton"))->click();
        }));
        QCOMPARE(Dialogs::shownMessages().size(), 1);
        const QString said = Dialogs::shownMessages().constFirst();
        QVERIFY2(said.contains(QStringLiteral("The evidence was exported to ")), qPrintable(said));
        const QString folder = said.section(QStringLiteral("exported to "), 1).chopped(1);
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList({QStringLiteral("manifest.json"), QStringLiteral("records.warc.gz"),
                              QStringLiteral("timeline.html")}));
    }

    void aKeywordLineIsNoPage()
    {
        h().open();
        storeTimeline();
        h().clickRow(QStringLiteral("listNew"), 0);
        QVERIFY(!h().inDialogOf(QStringLiteral("mnuPageEvidence"), [](QDialog&) {}));
        QCOMPARE(Dialogs::shownMessages(),
                 QStringList{QStringLiteral("Page Evidence: Select a page on the Results tab first.")});
    }

    void theEvidenceSettingsRoundTrip()
    {
        h().open();
        QVERIFY(h().inDialogOf(QStringLiteral("mnuEvidence"), [&](QDialog& dialog) {
            auto* archive = dialog.findChild<QComboBox*>(QStringLiteral("evidenceArchiveChoice"));
            QCOMPARE(archive->currentIndex(), 0); // unset: the mode decides
            QCOMPARE(dialog.findChild<QSpinBox*>(QStringLiteral("evidenceBoundSpin"))->value(), 1024);
            archive->setCurrentIndex(2);
            dialog.findChild<QComboBox*>(QStringLiteral("evidenceKeptChoice"))->setCurrentIndex(1);
            dialog.findChild<QSpinBox*>(QStringLiteral("evidenceBoundSpin"))->setValue(64);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }));
        SettingsStore fresh;
        const EvidenceSettings stored = loadEvidence(fresh);
        QCOMPARE(stored.archive, std::optional<bool>(false));
        QVERIFY(stored.everyConfirmedPage);
        QCOMPARE(stored.boundMiB, 64);
        QVERIFY(!stored.archiveOn(true));
    }
};

QTEST_MAIN(EvidenceWindowTest)
#include "EvidenceWindowTest.moc"
