/*
 * Drives the export menu entry of a real main window and checks the save dialog it asks for, the
 * file it writes and what happens when writing fails. A test first fills the stored result lists
 * and opens the window, then queues the file name that the dialog will answer with and triggers
 * the action. Once the trigger returns, it reads the exported folder and the log of shown dialogs
 * and messages. That log and the queued name are static state of Dialogs, so the name must be
 * queued before the trigger.
 */
#include "WindowHarness.h"
#include "shell/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <sys/resource.h>

using namespace qv;
using namespace qv::test;

namespace {

// The comma and the equals sign in the query show that an address stays one CSV field.
const QString Address = QStringLiteral("http://a.example/kettle?x=1,2");

QByteArray contentsOf(const QString& path)
{
    // A file that cannot be opened gives a marker text, so a comparison fails with a readable
    // value instead of matching an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Files larger than the limit cannot be written while it holds (root
// included), so a write fails halfway.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
        // export can report, so it must be ignored before the limit is set.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit goes first, so that no write can meet it once the old signal handler is back.
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the limit a second time, possibly while another object still relies on
    // it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

// File > Export Results... writes the Results tab's groups as JSON or CSV.
class ExportResultsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowHarness> m_harness;
    // Valid only between init() and cleanup(), which run around each test and each data row.
    WindowHarness& h() { return *m_harness; }

    void openWithPages(int pages)
    {
        // Entry i of a list belongs to entry i of its text list, so both are appended in step. The
        // "**** Grüße:" entry is a heading that gives the keyword for the address after it; the
        // export has one new page, not two.
        h().storeSettings([pages](MainForm& form, EngineHosts&) {
            form.listNew.append(QStringLiteral("**** Grüße:"));
            form.listNewText.append(QStringLiteral("Grüße"));
            form.listNew.append(Address);
            form.listNewText.append(QStringLiteral("say \"Grüße\", &lt;b&gt;\nnext line"));
            for (int i = 0; i < pages; ++i) {
                form.listCurrent.append(QStringLiteral("http://c.example/%1").arg(i));
                form.listCurrentText.append(QStringLiteral("still there %1").arg(i));
            }
        });
        h().open();
    }

    QString exportTo(const QString& typed)
    {
        const QString folder = h().folders().work() + QStringLiteral("/exported");
        QDir().mkpath(folder);
        // An empty name queues a null string, which stands for a cancelled dialog.
        Dialogs::queueFileName(typed.isEmpty() ? QString() : folder + QLatin1Char('/') + typed);
        h().window().findChild<QAction*>(QStringLiteral("mnuExportResults"))->trigger();
        return folder;
    }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<WindowHarness>(); }
    void cleanup() { m_harness.reset(); }

    void theDialogOffersJsonThenCsv()
    {
        openWithPages(0);
        exportTo(QString());
        QCOMPARE(Dialogs::shownSaveDialogs().size(), 1);
        const Dialogs::SaveRequest shown = Dialogs::shownSaveDialogs().constFirst();
        QCOMPARE(shown.title, QStringLiteral("Export Results"));
        QCOMPARE(shown.filterName + u' ' + shown.pattern + u' ' + shown.defaultSuffix,
                 QStringLiteral("JSON *.json json"));
        QCOMPARE(shown.otherTypes.size(), 1);
        QCOMPARE(shown.otherTypes.at(0).filterName + u' ' + shown.otherTypes.at(0).pattern + u' ' +
                     shown.otherTypes.at(0).suffix,
                 QStringLiteral("CSV *.csv csv"));
        // The folder exists but the dialog was cancelled, so no file may appear and nothing may be
        // said.
        QCOMPARE(QDir(h().folders().work() + QStringLiteral("/exported")).entryList(QDir::Files),
                 QStringList());
        QVERIFY(Dialogs::shownMessages().isEmpty());
    }

    void theNameChoosesTheType_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("writtenAs");
        QTest::addColumn<bool>("csv");
        QTest::newRow("no suffix: JSON") << "results"
                                         << "results.json" << false;
        QTest::newRow("json") << "r.json"
                              << "r.json" << false;
        QTest::newRow("csv") << "r.csv"
                             << "r.csv" << true;
        QTest::newRow("CSV in capitals") << "R.CSV"
                                         << "R.CSV" << true;
    }

    void theNameChoosesTheType()
    {
        QFETCH(QString, typed);
        QFETCH(QString, writtenAs);
        QFETCH(bool, csv);
        openWithPages(2);
        const QString folder = exportTo(typed);
        QVERIFY(Dialogs::shownMessages().isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{writtenAs});
        const QByteArray written = contentsOf(folder + QLatin1Char('/') + writtenAs);
        // The stored text has &lt;b&gt; where the export must have <b>: entities are decoded,
        // while quotes and the line break are kept.
        const QString excerpt = QStringLiteral("say \"Grüße\", <b>\nnext line");
        if (csv) {
            // The header has no line break inside, so the first \n ends it. Rows end in \r\n, but
            // the break inside an excerpt stays a bare \n, and each quote in a field is doubled.
            QCOMPARE(written.left(written.indexOf('\n') + 1),
                     QByteArray("\"group\",\"keyword\",\"address\",\"excerpt\"\r\n"));
            QVERIFY(written.contains("\"new\",\"Grüße\",\"" + Address.toUtf8() +
                                     "\",\"say \"\"Grüße\"\", <b>\nnext line\"\r\n"));
            QCOMPARE(written.count("\"still_there\","), 2);
            return;
        }
        QJsonParseError error;
        const QJsonObject document = QJsonDocument::fromJson(written, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject groups = document.value(QStringLiteral("groups")).toObject();
        QCOMPARE(groups.value(QStringLiteral("new")).toObject().value(QStringLiteral("pages")).toArray(),
                 (QJsonArray{QJsonObject{{QStringLiteral("keyword"), QStringLiteral("Grüße")},
                                         {QStringLiteral("address"), Address},
                                         {QStringLiteral("excerpt"), excerpt}}}));
        QCOMPARE(
            groups.value(QStringLiteral("still_there")).toObject().value(QStringLiteral("count")).toInt(), 2);
        // The default of -1 makes a missing exit_status fail, where a default of 0 would pass.
        QCOMPARE(document.value(QStringLiteral("exit_status")).toInt(-1), 0);
    }

    void aFailedExportLeavesTheTargetUntouched()
    {
        // 500 rows of more than 40 bytes each make over 20000 bytes, so the 4096 byte limit is hit
        // partway through the export.
        openWithPages(500);
        const QString folder = h().folders().work() + QStringLiteral("/exported");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray before = "the results exported last week\n";
        {
            QFile old(folder + QStringLiteral("/r.csv"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write(before), before.size());
        }
        {
            // The limit ends with this block, before the checks below run.
            const FileSizeLimit limit(4096);
            exportTo(QStringLiteral("r.csv"));
        }
        QCOMPARE(Dialogs::shownMessages().size(), 1);
        QVERIFY2(Dialogs::shownMessages().constFirst().contains(QStringLiteral("r.csv cannot be written")),
                 qPrintable(Dialogs::shownMessages().constFirst()));
        QCOMPARE(contentsOf(folder + QStringLiteral("/r.csv")), before);
        // Hidden files are listed too, so a partly written temporary file left behind would be
        // noticed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.csv")});

        // Without the limit the same export goes through.
        Dialogs::clearLog();
        // The 500 rows counted below show that the failure came from the limit, and that the
        // earlier failed export does not block a new one.
        exportTo(QStringLiteral("r.csv"));
        QVERIFY(Dialogs::shownMessages().isEmpty());
        QCOMPARE(contentsOf(folder + QStringLiteral("/r.csv")).count("\"still_there\","), 500);
    }
};

QTEST_MAIN(ExportResultsTest)
#include "ExportResultsTest.moc"
