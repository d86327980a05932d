/*
 * Fills the main window's result lists, triggers its export command and checks the file that lands
 * on disk. openWithPages must run first, as it opens the window; the command is then triggered
 * either through exportTo, which queues the dialog's answer beforehand, or against a live file
 * dialog worked from a timer. The export folder is listed and its file read back to tell CSV from
 * JSON. Each test gets its own harness, built in init and dropped in cleanup.
 */
#include "WindowHarness.h"
#include "shell/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>

using namespace qv;
using namespace qv::test;

namespace {

// The comma in the query would split the address into two CSV columns if the field were not
// quoted.
const QString Address = QStringLiteral("http://a.example/kettle?x=1,2");

// An unreadable file gives "(missing)", so a failed comparison does not look like an empty file.
QByteArray contentsOf(const QString& path)
{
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
        // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write returns an error, which the export can then report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit goes first: while it holds, the signal must stay ignored.
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would put the limit and the handler back a second time, when its own life ends.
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
    WindowHarness& h() { return *m_harness; }

    // The lists are stored before the window opens, so they reach it through the settings. Address
    // and text lists are filled in step, since the same row in both describes one entry.
    void openWithPages(int pages)
    {
        h().storeSettings([pages](MainForm& form, EngineHosts&) {
            // A heading row, not a page: the export is expected to use its text as the keyword of
            // the page that follows.
            form.listNew.append(QStringLiteral("**** Grüße:"));
            form.listNewText.append(QStringLiteral("Grüße"));
            form.listNew.append(Address);
            // Stored with escaped angle brackets and expected back as a plain <b>. The quotes,
            // umlauts and line break exercise the quoting and encoding.
            form.listNewText.append(QStringLiteral("say \"Grüße\", &lt;b&gt;\nnext line"));
            for (int i = 0; i < pages; ++i) {
                form.listCurrent.append(QStringLiteral("http://c.example/%1").arg(i));
                form.listCurrentText.append(QStringLiteral("still there %1").arg(i));
            }
        });
        h().open();
    }

    // The answer has to be queued before the trigger, which opens the dialog at once. chosenType
    // counts the offered types from 0, JSON, to 1, CSV; an empty name is queued as an empty
    // answer, after which no file is expected.
    QString exportTo(const QString& typed, int chosenType = 0)
    {
        const QString folder = exportFolder();
        Dialogs::queueFileName(typed.isEmpty() ? QString() : folder + QLatin1Char('/') + typed, chosenType);
        h().window().findChild<QAction*>(QStringLiteral("mnuExportResults"))->trigger();
        return folder;
    }

    // mkpath also succeeds when the folder exists, so this may be called repeatedly within a test.
    QString exportFolder()
    {
        const QString folder = h().folders().work() + QStringLiteral("/exported");
        QDir().mkpath(folder);
        return folder;
    }

    // The one file exported, checked to hold CSV or the JSON document.
    void verifyExported(const QString& folder, const QString& writtenAs, bool csv)
    {
        // The whole listing is compared, so a second file beside the export fails too.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{writtenAs});
        const QByteArray written = contentsOf(folder + QLatin1Char('/') + writtenAs);
        // Each type is checked both ways: CSV must have the header and not parse as JSON, JSON
        // must parse and lack the header.
        QCOMPARE(written.startsWith("\"group\",\"keyword\",\"address\",\"excerpt\"\r\n"), csv);
        QJsonParseError error;
        QJsonDocument::fromJson(written, &error);
        QCOMPARE(error.error == QJsonParseError::NoError, !csv);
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
        // Joined so that one comparison covers the filter's name, pattern and suffix.
        QCOMPARE(shown.filterName + u' ' + shown.pattern + u' ' + shown.defaultSuffix,
                 QStringLiteral("JSON *.json json"));
        QCOMPARE(shown.otherTypes.size(), 1);
        QCOMPARE(shown.otherTypes.at(0).filterName + u' ' + shown.otherTypes.at(0).pattern + u' ' +
                     shown.otherTypes.at(0).suffix,
                 QStringLiteral("CSV *.csv csv"));
        QCOMPARE(QDir(h().folders().work() + QStringLiteral("/exported")).entryList(QDir::Files),
                 QStringList());
        QVERIFY(Dialogs::shownMessages().isEmpty());
    }

    // The chosen filter decides, unless the name has the other type's extension.
    void theFilterOrTheNameChoosesTheType_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter"); // 0 JSON, 1 CSV
        QTest::addColumn<QString>("writtenAs");
        QTest::addColumn<bool>("csv");
        QTest::newRow("no suffix, JSON") << "results" << 0 << "results.json" << false;
        QTest::newRow("no suffix, CSV") << "export3" << 1 << "export3.csv" << true;
        QTest::newRow("json, JSON") << "r.json" << 0 << "r.json" << false;
        // The typed extension beats the filter: CSV is chosen, yet r.json holds JSON.
        QTest::newRow("json, CSV") << "r.json" << 1 << "r.json" << false;
        QTest::newRow("csv, JSON") << "r.csv" << 0 << "r.csv" << true;
        QTest::newRow("csv, CSV") << "r.csv" << 1 << "r.csv" << true;
        QTest::newRow("CSV in capitals, JSON") << "R.CSV" << 0 << "R.CSV" << true;
        // An unknown extension is kept without a second one being added, and the filter decides
        // the contents, as the next row shows for JSON.
        QTest::newRow("another extension, CSV") << "r.txt" << 1 << "r.txt" << true;
        QTest::newRow("another extension, JSON") << "r.txt" << 0 << "r.txt" << false;
        QTest::newRow("a dot in the folder only, CSV") << "v1.2/export" << 1 << "v1.2/export.csv" << true;
    }

    void theFilterOrTheNameChoosesTheType()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, writtenAs);
        QFETCH(bool, csv);
        openWithPages(2);
        // Made for every row though one needs it; the listings name files only, so the folder does
        // not disturb them.
        QVERIFY(QDir().mkpath(exportFolder() + QStringLiteral("/v1.2")));
        const QString folder = exportTo(typed, filter);
        QVERIFY(Dialogs::shownMessages().isEmpty());
        // Everything before the last slash: "v1.2/export.csv" gives "v1.2", while "results.json"
        // gives an empty string and the export folder itself is checked.
        const QString subfolder = writtenAs.section(QLatin1Char('/'), 0, -2);
        verifyExported(subfolder.isEmpty() ? folder : folder + QLatin1Char('/') + subfolder,
                       writtenAs.section(QLatin1Char('/'), -1), csv);
    }

    // The real dialog, as a user works it: the file type chosen in its list
    // with the keyboard, a name typed, then Enter or the Save button.
    void theRealDialogWritesTheChosenType_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("writtenAs");
        QTest::addColumn<bool>("csv");
        QTest::newRow("CSV, Enter") << 1 << "export3" << true << "export3.csv" << true;
        QTest::newRow("CSV, Save") << 1 << "export3" << false << "export3.csv" << true;
        QTest::newRow("JSON, Enter") << 0 << "export3" << true << "export3.json" << false;
        QTest::newRow("CSV, typed .json") << 1 << "export3.json" << false << "export3.json" << false;
        QTest::newRow("JSON, typed .csv") << 0 << "export3.csv" << true << "export3.csv" << true;
    }

    void theRealDialogWritesTheChosenType()
    {
        QFETCH(int, filter);
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(QString, writtenAs);
        QFETCH(bool, csv);
        openWithPages(2);
        const QString folder = exportFolder();
        bool answered = false;
        // Started before the trigger, because the trigger stays inside the dialog's event loop
        // until the dialog closes, and the timer fires in that loop.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            dialog->setDirectory(folder);
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (types == nullptr || name == nullptr) {
                // Closes the dialog, as trigger would otherwise not return; answered stays false
                // and fails the test.
                dialog->reject();
                return;
            }
            // Home selects the first type and each Down moves one on, so filter 1 ends on CSV.
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 0; i < filter; ++i) {
                QTest::keyClick(types, Qt::Key_Down);
            }
            name->clear();
            QTest::keyClicks(name, typed);
            answered = true;
            if (byEnter) {
                QTest::keyClick(name, Qt::Key_Return);
            } else {
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
            }
        });
        // Scripted answers are off only around the trigger. They come back before the checks,
        // since a failed check leaves the function at once.
        Dialogs::scriptAnswers(false);
        h().window().findChild<QAction*>(QStringLiteral("mnuExportResults"))->trigger();
        Dialogs::scriptAnswers(true);
        QVERIFY(answered);
        verifyExported(folder, writtenAs, csv);
    }

    // The contents of each type, in full.
    void theContentsOfEachType_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("csv");
        QTest::newRow("JSON") << "r.json" << false;
        QTest::newRow("CSV") << "r.csv" << true;
    }

    void theContentsOfEachType()
    {
        QFETCH(QString, typed);
        QFETCH(bool, csv);
        openWithPages(2);
        const QString folder = exportTo(typed);
        const QString writtenAs = typed;
        QVERIFY(Dialogs::shownMessages().isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{writtenAs});
        const QByteArray written = contentsOf(folder + QLatin1Char('/') + writtenAs);
        const QString excerpt = QStringLiteral("say \"Grüße\", <b>\nnext line");
        if (csv) {
            QCOMPARE(written.left(written.indexOf('\n') + 1),
                     QByteArray("\"group\",\"keyword\",\"address\",\"excerpt\"\r\n"));
            // Quotes inside a field are doubled and its line break stays a bare newline; the
            // record itself ends in CRLF.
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
        // The default of -1 keeps a missing exit_status from passing as 0.
        QCOMPARE(document.value(QStringLiteral("exit_status")).toInt(-1), 0);
    }

    void aFailedExportLeavesTheTargetUntouched()
    {
        // Enough pages to take the export well past the 4096 bytes allowed below.
        openWithPages(500);
        const QString folder = h().folders().work() + QStringLiteral("/exported");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray before = "the results exported last week\n";
        {
            // The inner scope closes the file, so the old contents are on disk before the export
            // starts.
            QFile old(folder + QStringLiteral("/r.csv"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write(before), before.size());
        }
        {
            const FileSizeLimit limit(4096);
            exportTo(QStringLiteral("r.csv"));
        }
        QCOMPARE(Dialogs::shownMessages().size(), 1);
        QVERIFY2(Dialogs::shownMessages().constFirst().contains(QStringLiteral("r.csv cannot be written")),
                 qPrintable(Dialogs::shownMessages().constFirst()));
        QCOMPARE(contentsOf(folder + QStringLiteral("/r.csv")), before);
        // Hidden files are listed as well, so a partial file left beside the target would show.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.csv")});

        // Without the limit the same export goes through.
        Dialogs::clearLog();
        exportTo(QStringLiteral("r.csv"));
        QVERIFY(Dialogs::shownMessages().isEmpty());
        QCOMPARE(contentsOf(folder + QStringLiteral("/r.csv")).count("\"still_there\","), 500);
    }
};

QTEST_MAIN(ExportResultsTest)
#include "ExportResultsTest.moc"
