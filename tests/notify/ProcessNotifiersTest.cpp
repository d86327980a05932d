/*
 * Tests the notifiers that hand a search summary to another program: sendmail, apprise and a
 * command of the user's. Scripts written into a temporary folder stand in for sendmail and the
 * user's command, and store what they were given in files there. The tests then read those files
 * back, taking the mail apart with a small MIME parser. init() puts the folder first in PATH
 * before each test and cleanup() restores PATH. On success the functions under test return an
 * empty string, otherwise a sentence on what failed.
 */
#include "notify/ProcessNotifiers.h"

#include "HttpReceiver.h"
#include "notify/MailMessage.h"
#include "notify/SearchSummary.h"
#include "support/TestFolders.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// The owner's execute bit is what lets the script be started by path or found through PATH. A
// failed QVERIFY here leaves only this helper, not the test that called it.
void writeScript(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + text);
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// One MIME part or message: its header lines (names lower case) and body.
struct MimePart
{
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
};

// Splits at the first blank line. Header names are lowered so that lookups need one spelling, and
// a repeated header keeps its last value. Without a blank line, left(-1) of a byte array is empty,
// so the part has neither headers nor body.
MimePart parsePart(const QByteArray& text)
{
    MimePart part;
    const qsizetype end = text.indexOf("\r\n\r\n");
    for (const QByteArray& line : text.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
    }
    part.body = end < 0 ? QByteArray() : text.mid(end + 4);
    return part;
}

// Cuts the body at its boundary lines. With boundary "b", a line "--b" ends the part before it and
// opens the next, and "--b--" ends the last one. Text before the first boundary is dropped because
// inPart is still false there, and a part with no boundary after it is not returned.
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
        if (trimmed == "--" + boundary || trimmed == "--" + boundary + "--") {
            if (inPart) {
                parts << parsePart(current);
            }
            current.clear();
            inPart = trimmed == "--" + boundary;
            continue;
        }
        // Splitting took the line feed away but left the carriage return, so adding the line feed
        // restores the CR LF that parsePart() looks for. The line break before a boundary stays in
        // the body, where base64 decoding skips it.
        current += line + '\n';
    }
    return parts;
}

// Two groups with three pages in all. The keyword has letters outside ASCII, so the tests also
// notice a text sent in the wrong encoding.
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

class ProcessNotifiersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. The folder is shared by them all, so files
    // left by an earlier test are still there.
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_savedPath = qgetenv("PATH");
        // The folder comes first, so a "sendmail" written there is found before an installed one.
        // The old PATH stays behind it because the scripts need cat and dirname.
        qputenv("PATH", m_folder.path().toLocal8Bit() + ':' + m_savedPath);
        m_report = m_folder.filePath(QStringLiteral("results.html"));
        QFile report(m_report);
        QVERIFY(report.open(QIODevice::WriteOnly));
        // The report mixes CR LF, a bare line feed and bytes outside ASCII, so an attachment that
        // changed line ends or encoding would not compare equal.
        report.write("<html><body><p>Ærø Acme \xe2\x80\x94 <b>found</b></p>\r\n</body></html>\n");
    }

    // Qt Test calls this after a failed test too, so the changed PATH does not reach the next one.
    void cleanup() { qputenv("PATH", m_savedPath); }

    void theMailCarriesTheTextAndTheReport()
    {
        // The script finds its own folder through $0, writes its arguments one to a line into
        // "args" and copies its standard input into "message".
        writeScript(m_folder.filePath("sendmail"), "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                                                   "cat > \"$(dirname \"$0\")/message\"\n");
        const SearchSummary summary = summaryWithReport(m_report);
        QCOMPARE(sendMail(summary, "watch@example.org", "quorvane@example.org", 10), QString());

        // The sender follows -f and the recipient comes last, each as an argument of its own.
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
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(parts[0].body)), summary.text());
        QCOMPARE(parts[1].headers.value("content-type"), QByteArray("text/html"));
        QCOMPARE(parts[1].headers.value("content-disposition"),
                 QByteArray("attachment; filename=\"results.html\""));
        QCOMPARE(QByteArray::fromBase64(parts[1].body), test::fileContents(m_report));
    }

    // The line break in the subject must end up inside the base64 of an encoded word. Left as it
    // is, it would end the Subject line and parsePart() would find a "bcc" header.
    void headersTakeNoInjectedLines()
    {
        MailMessage mail{"a@example.org", "b@example.org", "Größe\r\nBcc: evil@example.org",
                         "text",          "<p>",           "r.html"};
        const QByteArray composed = composeMail(mail, "=_b");
        const MimePart message = parsePart(composed);
        QVERIFY(!message.headers.contains("bcc"));
        QCOMPARE(message.headers.value("subject"),
                 "=?UTF-8?B?" + QStringLiteral("Größe\r\nBcc: evil@example.org").toUtf8().toBase64() + "?=");
    }

    // Only the first row is an address to be used. The others could add a header, be read as an
    // option because of the leading dash, name more than one recipient, or are not a bare ASCII
    // address.
    void onlyPlainAddressesAreUsed_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain") << "watch.desk+1@mail.example.org" << true;
        QTest::newRow("a header after a line break") << "a@example.org\r\nBcc: evil@example.org" << false;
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
        // The row before may have left a message. Without this, a refused address would seem to
        // have been mailed.
        QFile::remove(m_folder.filePath("message"));
        writeScript(m_folder.filePath("sendmail"), "cat > \"$(dirname \"$0\")/message\"\n");
        const QString failure = sendMail(summaryWithReport(m_report), address, {}, 10);
        // A refused address must both give a failure text and keep sendmail from being run; a
        // plain one must do neither.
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
        // Both sides are trimmed, so blank space at the ends may differ on the way through
        // apprise, but nothing within the text.
        QCOMPARE(posted.value("message").toString().trimmed(), summary.text().trimmed());
    }

    void aFailingAppriseDoesNotNameItsUrl()
    {
        if (appriseProgram().isEmpty()) {
            QSKIP("the apprise command is not installed (Debian's package apprise)");
        }
        QTcpServer closed; // a port nothing listens on once the server is gone
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const QString url = QStringLiteral("json://127.0.0.1:%1/secret-token-123").arg(port);
        const QString failure = sendApprise(summaryWithReport(m_report), {url}, 30);
        // The failure must be reported, yet without the path of the URL, since such a path can
        // hold the token that gives access to a service.
        QVERIFY(failure.startsWith(QStringLiteral("The Apprise notification was not sent")));
        QVERIFY2(!failure.contains(QStringLiteral("secret-token-123")), qPrintable(failure));
    }

    // Both paths hold a blank, so the command line must be split by its quotes: into the program
    // "keep summary" and the one argument "the summary.json". The script writes its standard input
    // to that argument, which shows that the JSON comes by that way.
    void theCommandReadsTheJson()
    {
        const QString keeper = m_folder.filePath("keep summary");
        writeScript(keeper, "cat > \"$1\"\n");
        const QString target = m_folder.filePath("the summary.json");
        const QString command = QStringLiteral("\"%1\" \"%2\"").arg(keeper, target);
        const SearchSummary summary = summaryWithReport(m_report);
        QCOMPARE(runUserCommand(summary, command, 10), QString());
        QCOMPARE(test::fileContents(target), summary.json());
    }

    // One row for each way to fail: running past the limit, ending with a status other than 0, and
    // not starting. In the second, the command's error output is expected in brackets after the
    // status.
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
        // The hanging command sleeps for 30 s under a limit of 1 s, so ending within 8 s shows
        // that it was stopped and not waited for.
        QVERIFY(clock.elapsed() < 8000);
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_savedPath;
    QString m_report;
};

QTEST_GUILESS_MAIN(ProcessNotifiersTest)
#include "ProcessNotifiersTest.moc"
