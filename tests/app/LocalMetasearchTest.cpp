/*
 * Starts the metasearch script as a child process and runs one whole search through it. The
 * address of a page travels from the JSON of a loopback web, through the metasearch's single
 * engine, into the program's list of new pages. The order matters: the web must listen before the
 * engines file is written, because its port goes into that file, and the script must answer on its
 * own port before the search begins.
 */
#include "app/Program.h"
#include "settings/WebAccessSettings.h"
#include "sources/ReadySources.h"
#include "sources/StoredSources.h"
#include "support/RecordingEffects.h"
#include "support/TestFolders.h"
#include "support/httpweb/HttpLoopbackWeb.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

using namespace qv;
using namespace qv::test;

namespace {

const QString Script = QStringLiteral(QUORVANE_SOURCE_DIR "/scripts/local-metasearch.sh");

quint16 freePort()
{
    // Listening without a port number lets the system pick a free one. The probe closes on return,
    // which leaves the port for the script to bind; 0 means that no port could be had.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

bool answersOn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(500);
}

// The metasearch the script runs in the foreground, in a process group of
// its own; the group is ended with the object, whatever the test did.
class MetasearchChild
{
public:
    MetasearchChild()
    {
        // Runs in the child before the shell starts and makes it the leader of a new group whose
        // id is its own pid, so that stop() can reach the script and the processes of its group
        // through one negative id.
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    }
    ~MetasearchChild() { stop(); }
    MetasearchChild(const MetasearchChild&) = delete;
    MetasearchChild& operator=(const MetasearchChild&) = delete;

    void start(const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/bin/bash"), {Script, QStringLiteral("run")});
        m_process.waitForStarted(10'000);
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QString output() { return QString::fromUtf8(m_process.readAll()); }

    // Only a group the child leads is signalled: its id is checked, for an
    // id of 0 would signal the test's own group.
    void stop()
    {
        // Once the child has ended, its id is 0 and this returns at once, so the destructor may
        // follow an explicit stop().
        const qint64 pid = m_process.processId();
        if (pid <= 0 || ::getpgid(pid_t(pid)) != pid_t(pid)) {
            return;
        }
        ::kill(-pid_t(pid), SIGTERM);
        // The wait also fails when the child has already ended, so the id is compared again: the
        // harder signal goes out only while the same child is still there.
        if (!m_process.waitForFinished(10'000) && m_process.processId() == pid) {
            ::kill(-pid_t(pid), SIGKILL);
            m_process.waitForFinished(5'000);
        }
    }

private:
    QProcess m_process;
};

} // namespace

// The local metasearch of scripts/local-metasearch.sh, the real searx
// package, with its only engine asking a loopback endpoint of the test; a
// whole search asks it through the "Local metasearch" row.
class LocalMetasearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSearchAsksTheLocalMetasearch()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("searx-run")).isEmpty(),
                 "searx is not installed: scripts/setup.sh installs it");
        const TestFolders folders;
        HttpLoopbackWeb web;
        const quint16 webPort = web.listenPlain();
        QVERIFY(webPort != 0);
        const QString page = loopbackUrl(QStringLiteral("http"), webPort, QStringLiteral("/acme.html"));
        web.setPage(QStringLiteral("/acme.html"), "<html><p>Acme widgets, made well.</p></html>");
        web.setPage(QStringLiteral("/api?q=acme"),
                    "{\"items\":[{\"link\":\"" + page.toUtf8() + "\",\"title\":\"Acme\",\"snippet\":\"w\"}]}",
                    "application/json");

        QTemporaryDir state;
        QVERIFY(state.isValid());
        QFile engines(state.filePath(QStringLiteral("engines.yml")));
        QVERIFY(engines.open(QIODevice::WriteOnly));
        engines.write(
            QStringLiteral("engines:\n  - name: loopback\n    engine: json_engine\n    shortcut: lb\n"
                           "    categories: general\n    search_url: http://127.0.0.1:%1/api?q={query}\n"
                           "    results_query: items\n    url_query: link\n    title_query: title\n"
                           "    content_query: snippet\n    timeout: 5.0\n    enable_http: true\n")
                .arg(webPort)
                .toUtf8());
        // Closing writes the buffered text out before the script reads the file.
        engines.close();
        const quint16 port = freePort();
        QVERIFY(port != 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVANE_METASEARCH_DIR"),
                           state.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("QUORVANE_METASEARCH_PORT"), QString::number(port));
        environment.insert(QStringLiteral("QUORVANE_METASEARCH_ENGINES"), engines.fileName());

        // Declared after the temporary folder and so destroyed before it: when a failed check
        // leaves the function early, the group is ended before its state folder is removed.
        MetasearchChild metasearch;
        metasearch.start(environment);
        // The wait ends when the port answers, when the child exits or after 60 seconds. The check
        // below tells the first from the others and shows what the script printed.
        QDeadlineTimer deadline(60'000);
        while (metasearch.isRunning() && !answersOn(port) && !deadline.hasExpired()) {
            QTest::qWait(200);
        }
        QVERIFY2(metasearch.isRunning() && answersOn(port), qPrintable(metasearch.output()));

        SearchSource row = readySources().constFirst();
        // The local metasearch must be the first ready row and its template must hold ":8888/";
        // otherwise nothing is replaced and the search asks the wrong port.
        row.addressTemplate.replace(QStringLiteral(":8888/"), QStringLiteral(":%1/").arg(port));
        row.enabled = true;
        RecordingEffects effects;
        Program program(effects);
        program.restore(nullptr);
        saveWebAccess(program.store(), WebAccessSettings{true, {}, 0});
        saveSearchSources(program.store(), {row});
        program.form().trademarks.append(QStringLiteral("acme"));
        program.form().timeOutAdjustSlider.setValue(20);
        program.Command1_Click();

        QVERIFY2(program.searchWarnings().isEmpty(), qPrintable(program.searchWarnings().join(u'\n')));
        QCOMPARE(program.form().listNew.entries().filter(page), QStringList{page});
        QCOMPARE(program.exitStatus(), ExitStatus::Ran);
        // The space after the query ends the request's target, so only this exact query counts. It
        // shows that the result came by way of the engine.
        bool engineAsked = false;
        for (const QByteArray& request : web.requests()) {
            engineAsked = engineAsked || request.startsWith("GET /api?q=acme ");
        }
        QVERIFY(engineAsked);
        metasearch.stop();
        QVERIFY(!metasearch.isRunning());
        QVERIFY(!answersOn(port));
    }
};

QTEST_GUILESS_MAIN(LocalMetasearchTest)
#include "LocalMetasearchTest.moc"
