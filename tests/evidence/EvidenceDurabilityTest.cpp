#include "core/FetchedExchange.h"
#include "evidence/EvidenceArchive.h"
#include "evidence/EvidenceBound.h"
#include "evidence/EvidenceExport.h"
#include "evidence/WarcFile.h"
#include "evidence/WarcReader.h"
#include "store/PageTimeline.h"
#include "store/ResultsDatabase.h"
#include "support/SmallDisk.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace qv;
using namespace qv::test;

namespace {

// Bytes that gzip cannot shrink, so that a record takes its size on disk.
QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = char(random.bounded(256));
    }
    return bytes;
}

FetchedExchange exchangeOf(const QString& address, const QByteArray& body, const QDateTime& when)
{
    FetchedExchange exchange;
    exchange.requestedAddress = exchange.finalAddress = address;
    exchange.fetchedAt = when;
    exchange.requestHead = "GET / HTTP/1.1\r\nHost: example.test\r\n";
    exchange.statusLine = "HTTP/1.1 200 OK";
    exchange.responseHeaders = {{"Content-Type", "text/html"}};
    exchange.body = body;
    return exchange;
}

const SearchFacts Search{QDateTime::currentDateTimeUtc(), "00"};

// The child that appends copies until it is killed: the test's own binary
// started with --append-until-killed FOLDER.
int appendUntilKilled(const QString& folder)
{
    EvidenceArchive archive(folder, Search);
    for (quint32 i = 0;; ++i) {
        const auto kept = archive.keep(
            exchangeOf(QStringLiteral("http://example.test/%1").arg(i), noise(1 << 20, i), Search.started),
            PageFacts{QStringLiteral("acme"), QStringLiteral("acme"), QStringLiteral("New This Time"), {}});
        if (!kept) {
            return 1;
        }
    }
}

// Every record read verifies, and they come in whole appends.
void verifyWhole(const WarcReadout& readout)
{
    for (const ReadRecord& record : readout.records) {
        QVERIFY(digestMatches(record.field("WARC-Block-Digest"), record.block));
        if (record.type() == "response") {
            QVERIFY(digestMatches(record.field("WARC-Payload-Digest"), record.httpPayload()));
        }
    }
    QVERIFY(!readout.records.isEmpty());
    QCOMPARE(readout.records.last().type(), QByteArray("metadata"));
}

} // namespace

class EvidenceDurabilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Killed in the middle of appending 1 MiB copies, the writer leaves whole
    // records before whatever it was writing; the next writer to open the
    // file cuts that off, and every record then reads back.
    void aWriterKilledMidWriteLeavesWholeRecords()
    {
        QTemporaryDir folder;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--append-until-killed"), folder.path()});
        QVERIFY(child.waitForStarted());
        const QString file = folder.filePath(EvidenceArchive::fileNameFor(Search.started));
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo(file).size() < (qint64(6) << 20) && waited.elapsed() < 30000) {
            QTest::qWait(5);
        }
        const qint64 pid = child.processId();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(child.waitForFinished(10000));

        const WarcReadout before = readWarcFile(file);
        QVERIFY(before.records.size() >= 4);
        for (const ReadRecord& record : before.records) {
            QVERIFY(digestMatches(record.field("WARC-Block-Digest"), record.block));
        }
        {
            WarcFile reopened(file);
            QVERIFY(reopened.isOpen());
            QCOMPARE(QFileInfo(file).size(), reopened.size());
        }
        const WarcReadout after = readWarcFile(file);
        QVERIFY2(after.error.isEmpty(), qPrintable(after.error));
        verifyWhole(after);
        QCOMPARE(after.records.size() % 3, 1); // the warcinfo, then request, response, metadata
    }

    // A full disk: the copy that does not fit is not kept, the file is cut
    // back to the copies before it, and the next that fits is kept after them.
    void aFullDiskKeepsTheFileAsItWas()
    {
        QTemporaryDir mountPoint;
        SmallDisk disk(mountPoint.path(), qint64(3) << 20);
        if (!disk.mounted()) {
            QSKIP(qPrintable(disk.reason()));
        }
        EvidenceArchive archive(mountPoint.path(), Search);
        const PageFacts page{
            QStringLiteral("acme"), QStringLiteral("acme"), QStringLiteral("New This Time"), {}};
        int kept = 0;
        QString problem;
        for (quint32 i = 0; i < 20 && problem.isEmpty(); ++i) {
            if (archive.keep(exchangeOf(QStringLiteral("http://a.test/%1").arg(i), noise(400 << 10, i),
                                        Search.started),
                             page)) {
                ++kept;
            } else {
                problem = archive.problem();
            }
        }
        QVERIFY2(problem.contains(QStringLiteral("No space left on device")), qPrintable(problem));
        QVERIFY(kept >= 2);
        const QString file = QDir(mountPoint.path()).filePath(EvidenceArchive::fileNameFor(Search.started));
        WarcReadout readout = readWarcFile(file);
        QVERIFY2(readout.error.isEmpty(), qPrintable(readout.error));
        verifyWhole(readout);
        QCOMPARE(readout.records.size(), 1 + 3 * kept);

        QVERIFY(
            archive.keep(exchangeOf(QStringLiteral("http://a.test/small"), "acme", Search.started), page));
        readout = readWarcFile(file);
        QVERIFY2(readout.error.isEmpty(), qPrintable(readout.error));
        QCOMPARE(readout.records.size(), 1 + 3 * (kept + 1));
    }

    // A file of whole appends is damaged as a run that stopped, crashed or
    // lost power leaves it; opening it cuts it back to where its last whole
    // append ends. Only the tail is read: a damaged record far from the end
    // stays, where a read from the start would have stopped at it.
    void openingCutsBackToTheLastWholeAppend_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("appendsLeft"); // of the five; -1: the file stays as it was
        QTest::newRow("none") << QStringLiteral("none") << 5;
        QTest::newRow("cut inside the last record") << QStringLiteral("cut member") << 4;
        QTest::newRow("cut before the last metadata record") << QStringLiteral("no metadata") << 4;
        QTest::newRow("zeros after the last append") << QStringLiteral("zeros") << 5;
        QTest::newRow("an early record damaged") << QStringLiteral("early byte") << -1;
        QTest::newRow("a last append larger than the tail read, cut") << QStringLiteral("large cut") << 4;
    }

    void openingCutsBackToTheLastWholeAppend()
    {
        QFETCH(QString, damage);
        QFETCH(int, appendsLeft);
        QTemporaryDir folder;
        const PageFacts page{
            QStringLiteral("acme"), QStringLiteral("acme"), QStringLiteral("New This Time"), {}};
        QList<qint64> appendEnds;
        {
            EvidenceArchive archive(folder.path(), Search);
            for (quint32 i = 0; i < 5; ++i) {
                const qsizetype bodySize =
                    damage == QLatin1String("large cut") && i == 4 ? 24 << 20 : 300 << 10;
                const auto kept = archive.keep(
                    exchangeOf(QStringLiteral("http://a.test/%1").arg(i), noise(bodySize, i), Search.started),
                    page);
                QVERIFY(kept);
                appendEnds << kept->offset + kept->length;
            }
        }
        const QString path = folder.filePath(EvidenceArchive::fileNameFor(Search.started));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.size(), appendEnds.last());
        if (damage == QLatin1String("cut member") || damage == QLatin1String("large cut")) {
            QVERIFY(file.resize(appendEnds.last() - 1000));
        } else if (damage == QLatin1String("no metadata")) {
            // The metadata member, a small JSON text, lies within the last 2 KiB.
            const QByteArray tail = (file.seek(appendEnds.last() - 2048), file.read(2048));
            const qsizetype metadataStart = tail.lastIndexOf(QByteArray("\x1f\x8b\x08", 3));
            QVERIFY(metadataStart > 0);
            QVERIFY(file.resize(appendEnds.last() - 2048 + metadataStart));
        } else if (damage == QLatin1String("zeros")) {
            QVERIFY(file.seek(file.size()) && file.write(QByteArray(8192, '\0')) == 8192);
        } else if (damage == QLatin1String("early byte")) {
            QVERIFY(file.seek(4096));
            const char byte = file.read(1).at(0);
            QVERIFY(file.seek(4096) && file.putChar(char(byte ^ 0x55)));
        }
        const qint64 damagedSize = file.size();
        file.close();

        WarcFile reopened(path);
        QVERIFY2(reopened.isOpen(), qPrintable(reopened.problem()));
        const qint64 expected = appendsLeft < 0 ? damagedSize : appendEnds.at(appendsLeft - 1);
        QCOMPARE(reopened.size(), expected);
        QCOMPARE(QFileInfo(path).size(), expected);
        if (appendsLeft > 0) {
            const WarcReadout readout = readWarcFile(path);
            QVERIFY2(readout.error.isEmpty(), qPrintable(readout.error));
            verifyWhole(readout);
            QCOMPARE(readout.records.size(), 1 + 3 * appendsLeft);
        }
    }

    void aFileAnotherWriterHoldsIsRefused()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("2027-01.warc.gz"));
        WarcFile first(path);
        QVERIFY(first.isOpen());
        WarcFile second(path);
        QVERIFY(!second.isOpen());
        QCOMPARE(second.problem(), QStringLiteral("another run is writing to it"));
    }

    // Five months of copies of three pages, bound to three months' worth
    // months: the oldest months go, the first copies of the two pages the
    // history still holds move and stay readable, the third page's go.
    void theBoundRemovesOldMonthsAndKeepsFirstCopies()
    {
        QTemporaryDir work;
        const QString folder = work.filePath(QStringLiteral("evidence"));
        ResultsDatabase database;
        QVERIFY(database.open(work.filePath(QStringLiteral("QVN.mdb"))));
        PageTimeline timeline(database);
        const QStringList pages{QStringLiteral("http://a.test/"), QStringLiteral("http://b.test/"),
                                QStringLiteral("http://c.test/")};
        database.AddRecord(Table::Current, {pages[0], QStringLiteral("acme"), std::nullopt});
        database.AddRecord(Table::Gone, {pages[1], QStringLiteral("acme"), 1});
        const QDateTime start(QDate(2026, 9, 15), QTime(12, 0), Qt::UTC);
        for (int month = 0; month < 5; ++month) {
            EvidenceArchive archive(folder, Search);
            const QDateTime when = start.addMonths(month);
            for (int p = 0; p < pages.size(); ++p) {
                const QByteArray body = noise(100 << 10, quint32(month * 10 + p));
                const auto kept =
                    archive.keep(exchangeOf(pages[p], body, when),
                                 PageFacts{QStringLiteral("acme"), {}, QStringLiteral("New This Time"), {}});
                QVERIFY(kept);
                TimelineRow row;
                row.URL = pages[p];
                row.checkedAt = row.searchStarted = when;
                row.outcome = month == 0 ? QStringLiteral("New This Time") : QStringLiteral("Still There");
                row.evidence = kept;
                timeline.append(row);
            }
        }
        const qint64 monthBytes = QFileInfo(QDir(folder).filePath(QStringLiteral("2027-01.warc.gz"))).size();
        const QByteArray firstOfA = keptBody(folder, *timeline.rowsOf(pages[0]).first().evidence);
        QCOMPARE(firstOfA, noise(100 << 10, 0));

        const QStringList problems = boundEvidence(folder, timeline, 3 * monthBytes);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.warc.gz")}, QDir::Files, QDir::Name),
                 QStringList({QStringLiteral("2026-12.warc.gz"), QStringLiteral("2027-01.warc.gz"),
                              firstCopiesFileName()}));
        for (int p = 0; p < 2; ++p) {
            const QList<TimelineRow> rows = timeline.rowsOf(pages[p]);
            QVERIFY(rows.first().evidence);
            QCOMPARE(rows.first().evidence->file, firstCopiesFileName());
            QCOMPARE(keptBody(folder, *rows.first().evidence), noise(100 << 10, quint32(p)));
            QVERIFY(!rows.at(1).evidence && !rows.at(2).evidence);
            QCOMPARE(rows.at(3).evidence->file, QStringLiteral("2026-12.warc.gz"));
            QCOMPARE(keptBody(folder, *rows.at(3).evidence), noise(100 << 10, quint32(30 + p)));
        }
        QVERIFY(!timeline.rowsOf(pages[2]).first().evidence);
        const WarcReadout firstCopies = readWarcFile(QDir(folder).filePath(firstCopiesFileName()));
        QVERIFY2(firstCopies.error.isEmpty(), qPrintable(firstCopies.error));
        // Both first copies came from one search of September, and its warcinfo record came with them.
        QCOMPARE(firstCopies.records.size(), 1 + 2 * 3);
        QCOMPARE(firstCopies.records.first().type(), QByteArray("warcinfo"));

        // The first copies moved with the warcinfo records they name, once each: an export of the
        // page holds the three it names, the first copy's among them.
        const QString target = work.filePath(QStringLiteral("export"));
        QCOMPARE(exportEvidence(folder, pages[0], timeline.rowsOf(pages[0]), target), QString());
        const QJsonObject manifest =
            QJsonDocument::fromJson(fileContents(QDir(target).filePath(QStringLiteral("manifest.json"))))
                .object();
        QCOMPARE(manifest.value(QStringLiteral("warcinfo")).toArray().size(), 3);
        QCOMPARE(manifest.value(QStringLiteral("missingWarcinfo")).toArray().size(), 0);
        const WarcReadout exported = readWarcFile(QDir(target).filePath(QStringLiteral("records.warc.gz")));
        QVERIFY2(exported.error.isEmpty(), qPrintable(exported.error));
        QCOMPARE(exported.records.size(), 3 + 3 * 3);
        for (const int at : {0, 4, 8}) {
            QCOMPARE(exported.records.at(at).type(), QByteArray("warcinfo"));
            QCOMPARE(exported.records.at(at).field("WARC-Record-ID"),
                     exported.records.at(at + 1).field("WARC-Warcinfo-ID"));
        }
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--append-until-killed") {
        return appendUntilKilled(QString::fromLocal8Bit(argv[2]));
    }
    EvidenceDurabilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EvidenceDurabilityTest.moc"
