/*
 * Runs the mail, Apprise and user-command senders against real child processes, and checks what
 * the program receives, what a failure says and what is left running. Shell scripts in a temporary
 * folder take the place of sendmail and, in some tests, of apprise; init() puts that folder first
 * in PATH and cleanup() restores the old value. The scripts leave their arguments and input as
 * files in the folder, where the tests read them. The folder is shared by all tests of the class,
 * so a script or file from an earlier test stays until it is overwritten or removed.
 */
#include "notify/ProcessNotifiers.h"

#include "HttpReceiver.h"
#include "notify/MailMessage.h"
#include "notify/NotifierStop.h"
#include "notify/SearchSummary.h"
#include "notify/TimedProcess.h"
#include "support/PeakMemory.h"
#include "support/TestFolders.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <unistd.h>

using namespace qv;

namespace {

// What reading a flood may cost: the pipe's reads in passing. Under
// AddressSanitizer freed memory waits in a quarantine (256 MiB at most)
// before it is reused, and its allocator keeps caches of its own besides
// (seen: 357 MiB on a loaded machine). Read only at the end, 3 s of a flood
// took 2.7 GiB without the sanitizers.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 FloodBoundMiB = 64 + 256 + 320;
#else
// A plain build gets 64 MiB, about a fortieth of the 2.7 GiB measured for reading at the end; the
// sum for the sanitizer comes to 640 MiB.
constexpr qint64 FloodBoundMiB = 64;
#endif

// A process started by a notifier's program, as /proc shows it: false once
// it has ended (a zombie waiting for its parent counts as ended).
bool processRuns(qint64 id)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
    if (id <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = stat.readAll();
    // The line reads like "4711 (sleep) S 1 ...". The program's name may itself hold blanks or
    // brackets, so the search is for the last bracket: here it is at index 11, and the state
    // letter at 13. An empty read gives index 1, which is past the end, and counts as ended.
    const qsizetype state = text.lastIndexOf(')') + 2;
    return state < text.size() && text.at(state) != 'Z';
}

// Python's own mail parser on a message: the Date's offset from UTC in
// minutes and the HTML part's charset, one a line.
QStringList parsedByPython(const QString& messageFile)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral(R"(import email, email.policy, sys
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print(int(m['date'].datetime.utcoffset().total_seconds() // 60))
print([p.get_content_charset() for p in m.walk() if p.get_content_type() == 'text/html'])
)"),
                  messageFile});
    // On failure the error output is returned as the single entry, so the caller's comparison
    // fails and shows Python's own message.
    if (!python.waitForFinished(20000) || python.exitCode() != 0) {
        return {QString::fromUtf8(python.readAllStandardError())};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
}

// A failed QVERIFY in here leaves this helper and marks the test as failed, but the calling test
// goes on with its next line.
void writeScript(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + text);
    file.close();
    // Without the execute bit the script could not be started as a program.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// One MIME part or message: its header lines (names lower case) and body.
struct MimePart
{
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
};

// Splits at the first empty line: what stands before it becomes headers, what follows the body.
// Text without an empty line gets an empty body. A header that occurs twice keeps its last value,
// and folded lines are not joined to the header they continue.
MimePart parsePart(const QByteArray& text)
{
    MimePart part;
    const qsizetype end = text.indexOf("\r\n\r\n");
    for (const QByteArray& line : text.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            // The split is at the first colon, so a value such as a time of day keeps its own
            // colons. Trimming also takes off the carriage return that splitting at the line feed
            // left behind.
            part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
    }
    part.body = end < 0 ? QByteArray() : text.mid(end + 4);
    return part;
}

// Walks the body line by line and hands the text between two delimiter lines to parsePart(). The
// parts are returned in the order of the message.
QList<MimePart> parseMultipart(const MimePart& message)
{
    const QRegularExpression boundaryPattern(QStringLiteral("boundary=\"([^\"]+)\""));
    const QByteArray boundary =
        boundaryPattern.match(QString::fromLatin1(message.headers.value("content-type")))
            .captured(1)
            .toLatin1();
    QList<MimePart> parts;
    const QList<QByteArray> pieces = message.body.split('\n');
    QByteArray current;
    bool inPart = false;
    for (const QByteArray& line : pieces) {
        const QByteArray trimmed = line.trimmed();
        // With boundary b, the lines "--b", "--b", "--b--" give two parts: the first opens a part,
        // the second closes it and opens another, the third closes that and opens none. Text
        // before the first delimiter is dropped. A part with no delimiter after it is not
        // returned, so a message that is not properly closed fails the tests' count of parts.
        if (trimmed == "--" + boundary || trimmed == "--" + boundary + "--") {
            if (inPart) {
                parts << parsePart(current);
            }
            current.clear();
            inPart = trimmed == "--" + boundary;
            continue;
        }
        // The line still has its carriage return; putting the line feed back restores the empty
        // line that parsePart() looks for.
        current += line + '\n';
    }
    return parts;
}

// Two groups with three addresses in all, one keyword being non-ASCII so that the encoding is put
// to the test. An empty reportPath stands for a report that was not written.
SearchSummary summaryWithReport(const QString& reportPath)
{
    SearchSummary summary;
    summary.groups.append(
        {ResultGroup::New, {{QStringLiteral("Ærø Acme"), 2, {"http://a.example/1", "http://a.example/2"}}}});
    summary.groups.append({ResultGroup::Returned, {{QStringLiteral("Widget"), 1, {"http://w.example/"}}}});
    summary.reportPath = reportPath;
    return summary;
}

} // namespace

// A slot ending in _data supplies the rows for the test of the same name, which runs once for each
// row, with init() before and cleanup() after it.
class ProcessNotifiersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", m_folder.path().toLocal8Bit() + ':' + m_savedPath);
        m_report = m_folder.filePath(QStringLiteral("results.html"));
        QFile report(m_report);
        QVERIFY(report.open(QIODevice::WriteOnly));
        // The text mixes both kinds of line end and has non-ASCII characters, so a mail that
        // changed a single byte of the report would fail the comparison.
        report.write("<html><body><p>Ærø Acme \xe2\x80\x94 <b>found</b></p>\r\n</body></html>\n");
    }

    void cleanup() { qputenv("PATH", m_savedPath); }

    void theMailCarriesTheTextAndTheReport()
    {
        // Writes each argument on a line of its own, so the test can compare their exact number
        // and order, and saves standard input as the message. Both files go next to the script,
        // found through $0.
        writeScript(m_folder.filePath("sendmail"), "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                                                   "cat > \"$(dirname \"$0\")/message\"\n");
        const SearchSummary summary = summaryWithReport(m_report);
        QCOMPARE(sendMail(summary, "watch@example.org", "quorvane@example.org", 10), QString());

        // For sendmail, -i keeps a line with a single dot from ending the message, and -f sets the
        // envelope's sender. The recipient comes last.
        QCOMPARE(test::fileContents(m_folder.filePath("args")),
                 QByteArray("-i\n-f\nquorvane@example.org\nwatch@example.org\n"));
        const MimePart message = parsePart(test::fileContents(m_folder.filePath("message")));
        QCOMPARE(message.headers.value("to"), QByteArray("watch@example.org"));
        QCOMPARE(message.headers.value("from"), QByteArray("quorvane@example.org"));
        QCOMPARE(message.headers.value("subject"), summary.title().toLatin1());
        QCOMPARE(message.headers.value("mime-version"), QByteArray("1.0"));
        QVERIFY(message.headers.value("content-type").startsWith("multipart/mixed;"));
        const QList<MimePart> parts = parseMultipart(message);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].headers.value("content-type"), QByteArray("text/plain; charset=UTF-8"));
        QCOMPARE(parts[0].headers.value("content-transfer-encoding"), QByteArray("base64"));
        // The body is decoded before it is compared, so the check does not depend on where the
        // base64 text is wrapped.
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(parts[0].body)), summary.text());
        QCOMPARE(parts[1].headers.value("content-type"), QByteArray("text/html; charset=UTF-8"));
        QCOMPARE(parts[1].headers.value("content-disposition"),
                 QByteArray("attachment; filename=\"results.html\""));
        QCOMPARE(QByteArray::fromBase64(parts[1].body), test::fileContents(m_report));
    }

    // A reader takes a zone name for -0000; the offset must be numeric, and
    // the report's charset named on its MIME part.
    void pythonReadsTheDateAndCharset_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("offsetMinutes");
        QTest::newRow("UTC") << QByteArray("UTC0") << 0;
        // POSIX zone strings count westwards, the reverse of a mail's offset: "CET-1" is one hour
        // east, thus +60, and "NST3:30" is 3 h 30 min west, thus -(3 * 60 + 30) = -210.
        QTest::newRow("an hour east") << QByteArray("CET-1") << 60;
        QTest::newRow("west, with half an hour") << QByteArray("NST3:30") << -210;
    }

    void pythonReadsTheDateAndCharset()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, offsetMinutes);
        const QByteArray savedZone = qgetenv("TZ");
        // The C library keeps the zone it has read, so each change of TZ is followed by tzset().
        qputenv("TZ", zone);
        ::tzset();
        MailMessage mail{"a@example.org", "b@example.org", "s", "text", "<p>\xc3\xa6</p>", "results.html"};
        const QByteArray composed = composeMail(mail, "=_b");
        // The zone is put back before the first check, because a failed check returns at once and
        // would leave later tests in the wrong zone.
        qputenv("TZ", savedZone);
        ::tzset();
        const QString file = m_folder.filePath("dated.eml");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(composed);
        // Closing writes out what is buffered; Python opens the file by its name and must find all
        // of it.
        out.close();
        // The second line is a Python list as print() shows it. One entry means there is one HTML
        // part, and Python gives its charset in lower case.
        QCOMPARE(parsedByPython(file),
                 (QStringList{QString::number(offsetMinutes), QStringLiteral("['utf-8']")}));
    }

    // An unwritten report is neither attached nor named.
    void aReportNotWrittenIsNotAttached()
    {
        writeScript(m_folder.filePath("sendmail"), "cat > \"$(dirname \"$0\")/message\"\n");
        SearchSummary summary = summaryWithReport(QString());
        QCOMPARE(sendMail(summary, "watch@example.org", {}, 10), QString());
        const MimePart message = parsePart(test::fileContents(m_folder.filePath("message")));
        const QList<MimePart> parts = parseMultipart(message);
        // The mail is still multipart, but holds the text alone.
        QCOMPARE(parts.size(), 1);
        const QString text = QString::fromUtf8(QByteArray::fromBase64(parts[0].body));
        QVERIFY(text.endsWith(QStringLiteral("\nThe report could not be written.\n")));
        QVERIFY(!summary.shortText().contains(QStringLiteral("The report:")));
        QVERIFY(summary.json().contains("\"report\": null"));
    }

    void headersTakeNoInjectedLines()
    {
        // The subject carries a line break followed by what would be a header of its own if it
        // were written out as it stands.
        MailMessage mail{"a@example.org", "b@example.org", "Größe\r\nBcc: evil@example.org",
                         "text",          "<p>",           "r.html"};
        const QByteArray composed = composeMail(mail, "=_b");
        const MimePart message = parsePart(composed);
        QVERIFY(!message.headers.contains("bcc"));
        // The whole subject, line break included, becomes one base64 encoded word. The break is
        // then data inside the word and cannot end the header line.
        QCOMPARE(message.headers.value("subject"),
                 "=?UTF-8?B?" + QStringLiteral("Größe\r\nBcc: evil@example.org").toUtf8().toBase64() + "?=");
    }

    void onlyPlainAddressesAreUsed_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain") << "watch.desk+1@mail.example.org" << true;
        QTest::newRow("a header after a line break") << "a@example.org\r\nBcc: evil@example.org" << false;
        // The leading dash matters here: sendmail would read such a recipient as an option,
        // although the rest has the form of an address.
        QTest::newRow("an option for sendmail") << "-oQ/tmp/x@example.org" << false;
        QTest::newRow("a blank") << "a b@example.org" << false;
        QTest::newRow("brackets and a name") << "Ann <a@example.org>" << false;
        QTest::newRow("two, by a comma") << "a@example.org,b@example.org" << false;
        QTest::newRow("non-ASCII") << "ærø@example.org" << false;
        QTest::newRow("no @") << "example.org" << false;
    }

    void onlyPlainAddressesAreUsed()
    {
        QFETCH(QString, address);
        QFETCH(bool, plain);
        QCOMPARE(isPlainMailAddress(address), plain);
        // The rows share the folder. A message left by an accepted address would otherwise make a
        // refused one look as if it had been sent.
        QFile::remove(m_folder.filePath("message"));
        writeScript(m_folder.filePath("sendmail"), "cat > \"$(dirname \"$0\")/message\"\n");
        const QString failure = sendMail(summaryWithReport(m_report), address, {}, 10);
        // A refused address must give a failure text and must not reach sendmail at all, so both
        // the text and the missing message are checked.
        QCOMPARE(failure.isEmpty(), plain);
        QCOMPARE(QFile::exists(m_folder.filePath("message")), plain);
    }

    void appriseDeliversTitleAndBody()
    {
        if (appriseProgram().isEmpty()) {
            QSKIP("the apprise command is not installed (Debian's package apprise)");
        }
        test::HttpReceiver receiver;
        const SearchSummary summary = summaryWithReport(m_report);
        const QString url = QStringLiteral("json://127.0.0.1:%1/").arg(receiver.port());
        QCOMPARE(sendApprise(summary, {url}, 30), QString());
        QCOMPARE(receiver.bodies().size(), 1);
        const QJsonObject posted = QJsonDocument::fromJson(receiver.bodies().first()).object();
        QCOMPARE(posted.value("title").toString(), summary.title());
        // Both sides are trimmed, so white space at either end of the body does not count.
        QCOMPARE(posted.value("message").toString().trimmed(), summary.text().trimmed());
    }

    void aFailingAppriseDoesNotNameItsUrl()
    {
        if (appriseProgram().isEmpty()) {
            QSKIP("the apprise command is not installed (Debian's package apprise)");
        }
        QTcpServer closed; // a port nothing listens on once the server is gone
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // The port is read while the server still listens, since a closed one no longer reports
        // it.
        const quint16 port = closed.serverPort();
        closed.close();
        const QString url = QStringLiteral("json://127.0.0.1:%1/secret-token-123").arg(port);
        const QString failure = sendApprise(summaryWithReport(m_report), {url}, 30);
        QVERIFY(failure.startsWith(QStringLiteral("The Apprise notification was not sent")));
        QVERIFY2(!failure.contains(QStringLiteral("secret-token-123")), qPrintable(failure));
    }

    // Thirty keywords with five long addresses each: far over what one
    // argument may be (128 KiB), so the body goes on standard input.
    void aLongSummaryReachesApprise()
    {
        if (appriseProgram().isEmpty()) {
            QSKIP("the apprise command is not installed (Debian's package apprise)");
        }
        test::HttpReceiver receiver;
        SearchSummary summary;
        summary.reportPath = m_report;
        SearchSummary::Group group{ResultGroup::New, {}};
        for (int k = 0; k < 30; ++k) {
            QStringList addresses;
            for (int a = 0; a < 5; ++a) {
                addresses << QStringLiteral("http://k%1.example/%2/").arg(k).arg(a) +
                                 QString(1200, QLatin1Char('p'));
            }
            group.keywords.append({QStringLiteral("keyword %1").arg(k), 5, addresses});
        }
        summary.groups.append(group);
        // Makes sure the test reaches the limit it is about: 30 * 5 addresses of more than 1200
        // characters are over 180,000 bytes, against 131,072. Should the summary come to list
        // fewer addresses, this fails instead of letting a short body pass.
        QVERIFY(summary.text().toUtf8().size() > 128 * 1024);
        const QString url = QStringLiteral("json://127.0.0.1:%1/").arg(receiver.port());
        QCOMPARE(sendApprise(summary, {url}, 60), QString());
        QCOMPARE(receiver.bodies().size(), 1);
        const QJsonObject posted = QJsonDocument::fromJson(receiver.bodies().first()).object();
        QCOMPARE(posted.value("message").toString().trimmed(), summary.text().trimmed());
    }

    // What any user may read in the process list: no page address, no URL.
    void appriseGetsNeitherBodyNorUrlAsArguments()
    {
        writeScript(m_folder.filePath("apprise"), "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                                                  "cat > \"$(dirname \"$0\")/body\"\n");
        const SearchSummary summary = summaryWithReport(m_report);
        QCOMPARE(sendApprise(summary, {QStringLiteral("json://hooks.example/secret-hook")}, 10), QString());
        const QByteArray arguments = test::fileContents(m_folder.filePath("args"));
        // "a.example" occurs in the summary's page addresses and "secret-hook" in the service URL,
        // so either one among the arguments would show a leak.
        QVERIFY2(!arguments.contains("a.example") && !arguments.contains("secret-hook"),
                 arguments.constData());
        QCOMPARE(QString::fromUtf8(test::fileContents(m_folder.filePath("body"))), summary.text());
    }

    // Apprise's own warning tells why, with the URL's pieces hidden.
    void aFailingAppriseSaysWhy()
    {
        // The script first reads all its input, so the sender is not left writing to a pipe that
        // nobody reads. Then it prints a warning in the form of a log line and fails with status
        // 1.
        writeScript(m_folder.filePath("apprise"),
                    "cat > /dev/null\n"
                    "echo '2027-01-01 10:00:00,123 - WARNING - A Connection error occurred sending JSON "
                    "notification to hooks.example.org as bot-4711.' >&2\n"
                    "exit 1\n");
        const QString failure = sendApprise(summaryWithReport(m_report),
                                            {QStringLiteral("json://bot-4711@hooks.example.org/x")}, 10);
        // The time and the level are cut from the log line, and both the host and the user name of
        // the URL are replaced by asterisks. The first full stop at the end belongs to the
        // warning, the second to the sentence around it.
        QCOMPARE(failure,
                 QStringLiteral("The Apprise notification was not sent: the program ended with status 1 "
                                "(A Connection error occurred sending JSON notification to **** as "
                                "****.)."));
    }

    // A run killed while Apprise ran left its file of URLs behind; the next
    // one removes it, but not the file of a run that is still going.
    void leftoverAppriseFilesAreRemoved()
    {
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        // A process that has just ended supplies an id that belongs to nothing running. The id is
        // taken before waitForFinished(), because QProcess forgets it when the process ends.
        QProcess ended;
        ended.start(QStringLiteral("true"));
        QVERIFY(ended.waitForStarted());
        const qint64 endedId = ended.processId();
        QVERIFY(ended.waitForFinished());
        const QString left = runtime.filePath(QStringLiteral("quorvane-apprise-%1-aB3xYz.txt").arg(endedId));
        // The test's own process id plays the part of the run that is still going.
        const QString inUse = runtime.filePath(
            QStringLiteral("quorvane-apprise-%1-Qq1234.txt").arg(QCoreApplication::applicationPid()));
        for (const QString& path : {left, inUse}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("json://secret/\n");
        }
        removeLeftoverAppriseFiles();
        // Restored ahead of the checks, so that a failing one does not leave the variable pointing
        // to a folder that is deleted with this test.
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        QVERIFY(!QFile::exists(left));
        QVERIFY(QFile::exists(inUse));
    }

    // A program writing without end to standard error: only a tail is kept,
    // and memory stays as it was.
    void aFloodingProgramCostsNoMemory()
    {
        // The peak is measured and not the present use, so memory that was taken during the flood
        // and given back before the call returned counts too.
        test::resetPeakMemory();
        const qint64 before = test::peakMemoryMiB();
        const QString failure =
            runUserCommand(summaryWithReport(m_report), QStringLiteral("sh -c \"yes flooding >&2\""), 3);
        const qint64 grown = test::peakMemoryMiB() - before;
        QVERIFY2(grown < FloodBoundMiB, qPrintable(QStringLiteral("%1 MiB more").arg(grown)));
        QVERIFY2(failure.contains(QStringLiteral("had not ended after 3 s")), qPrintable(failure));
        // The message has to stay short however much was written, which shows that the output in
        // it is cut.
        QVERIFY(failure.size() < 600);
    }

    // A stand-in sendmail and a command, each starting a child of its own
    // and hanging: at the limit the child goes too, also one that ignores
    // SIGTERM.
    void theWholeGroupEndsAtTheLimit_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<bool>("childIgnoresTerm");
        QTest::newRow("sendmail") << true << false;
        QTest::newRow("sendmail, child ignores SIGTERM") << true << true;
        QTest::newRow("command") << false << false;
        QTest::newRow("command, child ignores SIGTERM") << false << true;
    }

    void theWholeGroupEndsAtTheLimit()
    {
        QFETCH(bool, mail);
        QFETCH(bool, childIgnoresTerm);
        const QString pidFile = m_folder.filePath("child.pid");
        // Removes the id written by the row before, which would otherwise be read if this row's
        // script failed to write one.
        QFile::remove(pidFile);
        // An ignored signal stays ignored across exec, so the sleep that replaces the subshell
        // ignores SIGTERM as well.
        const QByteArray trap = childIgnoresTerm ? "trap '' TERM; " : "";
        // Because the subshell turns into the sleep by exec, $! is the id of the sleeping child
        // itself. The script then sleeps on, so both it and its child outlast the limit of 1 s.
        const QByteArray script = "cat > /dev/null\n(" + trap + "exec sleep 20) &\necho $! > '" +
                                  pidFile.toUtf8() + "'\nsleep 20\n";
        const QString program = m_folder.filePath(mail ? "sendmail" : "hanging-notifier");
        writeScript(program, script);
        QElapsedTimer clock;
        clock.start();
        const QString failure = mail ? sendMail(summaryWithReport(m_report), "watch@example.org", {}, 1)
                                     : runUserCommand(summaryWithReport(m_report), program, 1);
        QVERIFY2(failure.contains(QStringLiteral("had not ended after 1 s and was stopped")),
                 qPrintable(failure));
        // Leaves room for the limit of 1 s, the grace and a slow machine, yet stays far below the
        // 20 s of the sleeps, so waiting for them to end by themselves would fail.
        QVERIFY(clock.elapsed() < 6000);
        const qint64 child = test::fileContents(pidFile).trimmed().toLongLong();
        QVERIFY(child > 0);
        // Checked repeatedly for up to 3 s, since a signalled process may take a moment to
        // disappear from /proc.
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(child), 3000);
    }

    // After the grace, SIGKILL goes only to a group with some of it left:
    // a group gone at SIGTERM gets none, as its id may be another's by then.
    void killOnlyWhatIsLeftOfTheGroup_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("killed");
        QTest::newRow("the whole group ends on SIGTERM")
            << QByteArray("cat > /dev/null\n(exec sleep 20) &\nsleep 20\n") << false;
        // Here the script itself ends on SIGTERM and its child does not. The row passes only if
        // the group as a whole is looked at after the grace, not just the process that was
        // started.
        QTest::newRow("a child ignores SIGTERM")
            << QByteArray("cat > /dev/null\n(trap '' TERM; exec sleep 20) &\nsleep 20\n") << true;
    }

    void killOnlyWhatIsLeftOfTheGroup()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, killed);
        const QString program = m_folder.filePath("grouped-notifier");
        writeScript(program, script);
        const ProcessOutcome outcome = runTimed(program, {}, "summary", 1);
        QVERIFY(outcome.timedOut);
        QCOMPARE(outcome.killedAfterGrace, killed);
    }

    void noSignalToAGroupNotThere_data()
    {
        QTest::addColumn<qint64>("group");
        // kill() takes a negated group id, and reads 0 as the caller's own group and -1 as every
        // process it may signal. The ids 0, 1 and -1 negate to 0, -1 and 1, none of which means a
        // notifier's group.
        QTest::newRow("0, the caller's own group") << qint64(0);
        QTest::newRow("1, init") << qint64(1);
        QTest::newRow("-1, every process") << qint64(-1);
    }

    void noSignalToAGroupNotThere()
    {
        QFETCH(qint64, group);
        // Signal 0 only asks: were it sent to these, the answer would be yes.
        QVERIFY(!notifierStop::signalGroup(pid_t(group), 0));
    }

    void aGroupThatHasEndedGetsNoSignal()
    {
        QProcess child;
        // Runs in the child before the program starts and makes it the leader of a new group,
        // whose id is then the same as its process id.
        child.setChildProcessModifier([] { ::setpgid(0, 0); });
        child.start(QStringLiteral("true"), {});
        QVERIFY(child.waitForStarted());
        const pid_t group = pid_t(child.processId());
        QVERIFY(group > 1);
        // Once the child has been waited for, its group has no member left, so even asking with
        // signal 0 must give no.
        QVERIFY(child.waitForFinished());
        QVERIFY(!notifierStop::signalGroup(group, 0));
    }

    void theCommandReadsTheJson()
    {
        // The script and its target both have a blank in their names. The command works only if
        // the quoted pieces are kept together as one program and one argument.
        const QString keeper = m_folder.filePath("keep summary");
        writeScript(keeper, "cat > \"$1\"\n");
        const QString target = m_folder.filePath("the summary.json");
        const QString command = QStringLiteral("\"%1\" \"%2\"").arg(keeper, target);
        const SearchSummary summary = summaryWithReport(m_report);
        QCOMPARE(runUserCommand(summary, command, 10), QString());
        QCOMPARE(test::fileContents(target), summary.json());
    }

    void aFailingCommandIsSaidInOneLine_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("limitSeconds");
        QTest::newRow("it hangs") << "sleep 30"
                                  << "had not ended after 1 s and was stopped" << 1;
        QTest::newRow("it fails") << "sh -c \"echo no route >&2; exit 3\""
                                  << "ended with status 3 (no route)" << 10;
        QTest::newRow("it is not there") << "/nonexistent/notifier"
                                         << "could not be started" << 10;
        // The end of standard error is not the end of the program: with the pipe closed, the limit
        // must still apply.
        QTest::newRow("it closes its standard error and hangs")
            << "sh -c \"exec 2>&-; sleep 30\""
            << "had not ended after 1 s and was stopped" << 1;
        // The 0.3 s lie between closing the pipe and exiting, so the status has to be waited for
        // after the error output has ended.
        QTest::newRow("it closes its standard error and fails") << "sh -c \"exec 2>&-; sleep 0.3; exit 4\""
                                                                << "ended with status 4" << 10;
    }

    void aFailingCommandIsSaidInOneLine()
    {
        QFETCH(QString, command);
        QFETCH(QString, said);
        QFETCH(int, limitSeconds);
        QElapsedTimer clock;
        clock.start();
        const QString failure = runUserCommand(summaryWithReport(m_report), command, limitSeconds);
        QVERIFY2(failure.contains(said), qPrintable(failure));
        QVERIFY(!failure.contains(QLatin1Char('\n')));
        // Well under the 30 s of the hanging commands, so it fails if a command is left to run to
        // its end.
        QVERIFY(clock.elapsed() < 8000);
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_savedPath;
    QString m_report;
};

QTEST_GUILESS_MAIN(ProcessNotifiersTest)
#include "ProcessNotifiersTest.moc"
