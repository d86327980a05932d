#include "notify/DesktopNotifier.h"

#include "PrivateBus.h"
#include "core/MainForm.h"
#include "core/ResultGroups.h"
#include "notify/AfterSearchNotifications.h"
#include "notify/NotificationSettings.h"
#include "notify/SearchSummary.h"
#include "support/TestFolders.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

using namespace qv;

namespace {

// The freedesktop notification service, as a desktop offers it: it keeps
// what it was asked to show and, like a user clicking, answers with the
// action it was offered.
class NotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // The id returned for each accepted notification. The click is sent for 42 and then for 41, so
    // a notifier that ignored the id would open the report twice.
    static constexpr uint ShownId = 41;

    // The getters return copies made under the lock, because Notify() writes these members in the
    // service's thread while the test's thread reads them.
    QString summary() const
    {
        QMutexLocker lock(&m_mutex);
        return m_summary;
    }
    QString body() const
    {
        QMutexLocker lock(&m_mutex);
        return m_body;
    }
    QStringList actions() const
    {
        QMutexLocker lock(&m_mutex);
        return m_actions;
    }

    // The mutex does not cover these three settings, which the service's thread reads. Change them
    // before calling notify(), while no call is being served.
    bool clickAction = true;
    QString refusal; // answered as an error when set
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }

    // The unnamed parameters are still part of the D-Bus signature that callers use, so they must
    // keep their types and order.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int)
    {
        if (!refusal.isEmpty()) {
            // An error reply replaces the normal one, so the 0 returned below is not sent. A
            // refused call stores no text and triggers no click.
            sendErrorReply(QDBusError::Failed, refusal);
            return 0;
        }
        {
            QMutexLocker lock(&m_mutex);
            m_summary = summary;
            m_body = body;
            m_actions = actions;
        }
        // The list alternates keys and labels, so first() is the key of the first action. The
        // click is queued to run after this call has returned, which lets the notifier get its id
        // before a signal mentions it.
        if (clickAction && !actions.isEmpty()) {
            // Another program's notification first: it must not open anything.
            QMetaObject::invokeMethod(
                this,
                [this, key = actions.first()] {
                    Q_EMIT ActionInvoked(ShownId + 1, key);
                    Q_EMIT ActionInvoked(ShownId, key);
                    Q_EMIT NotificationClosed(ShownId, 2);
                },
                Qt::QueuedConnection);
        }
        return ShownId;
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    mutable QMutex m_mutex;
    QString m_summary;
    QString m_body;
    QStringList m_actions;
};

// The service on the private bus, in a thread of its own, so it answers
// while the notifier waits for the reply.
class ServiceOnBus
{
public:
    explicit ServiceOnBus(const test::PrivateBus& bus) : m_connection(bus.connect(QStringLiteral("service")))
    {
        // The move must come before the blocking call below: a blocking queued call to an object
        // of the calling thread would deadlock.
        service->moveToThread(&m_thread);
        // Deleted in its thread, before the connection goes.
        QObject::connect(&m_thread, &QThread::finished, service, &QObject::deleteLater);
        m_thread.start();
        // Registered from the service's own thread, where QtDBus relays its signals.
        QMetaObject::invokeMethod(
            service,
            [this] {
                // The object is registered before the name, so whoever sees the name finds the
                // object behind it. The constructor returns only when both are done.
                m_connection.registerObject(DesktopNotifier::objectPath(), service,
                                            QDBusConnection::ExportAllSlots |
                                                QDBusConnection::ExportAllSignals);
                m_connection.registerService(DesktopNotifier::serviceName());
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServiceOnBus()
    {
        // This has to run before quit(), since the blocking call needs the thread's event loop to
        // serve it and would otherwise wait forever.
        QMetaObject::invokeMethod(
            service,
            [this] {
                m_connection.unregisterService(DesktopNotifier::serviceName());
                m_connection.unregisterObject(DesktopNotifier::objectPath());
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }

    // Has no parent, as moveToThread() requires, and is deleted when the thread finishes; the
    // pointer must not be used after that.
    NotificationService* service = new NotificationService;

private:
    QThread m_thread;
    QDBusConnection m_connection;
};

SearchSummary summaryWithAPage(const QString& address)
{
    SearchSummary summary;
    summary.groups.append({ResultGroup::New, {{QStringLiteral("Acme"), 1, {address}}}});
    // The path is only text: the tests' opener records it, so no such file has to exist.
    summary.reportPath = QStringLiteral("/home/u/results.html");
    return summary;
}

} // namespace

class DesktopNotifierTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips every test of the class, as they all use this bus.
        if (!m_bus.isRunning()) {
            QSKIP("dbus-daemon could not be started (Debian's package dbus-daemon)");
        }
    }

    void theSummaryIsShownAndItsActionOpensTheReport()
    {
        ServiceOnBus onBus(m_bus);
        DesktopNotifier notifier(m_bus.connect(QStringLiteral("client")));
        QStringList opened;
        notifier.setReportOpener([&opened](const QString& report) { opened << report; });
        QVERIFY(notifier.serviceAvailable());

        const SearchSummary summary = summaryWithAPage(QStringLiteral("http://a.example/?x=<b>"));
        QCOMPARE(notifier.notify(summary, 5), QString());
        QCOMPARE(onBus.service->summary(), summary.title());
        QCOMPARE(onBus.service->body(), summary.shortText()); // this server shows no markup
        QCOMPARE(onBus.service->actions(), (QStringList{DesktopNotifier::actionKey(), "Open Report"}));
        // The signals arrive through the event loop after notify() has returned, hence the
        // retrying comparison. The wait after it gives a second, wrong opening time to show up.
        QTRY_COMPARE(opened, QStringList{summary.reportPath});
        QTest::qWait(100);
        QCOMPARE(opened.size(), 1); // the other program's action opened nothing
    }

    // A headless run ends right after the search: nothing would be there
    // to open the report, so no action is offered; the body names it. A
    // report that was not written is offered by no one.
    void anActionOnlyWhereItCanBeCarriedOut_data()
    {
        QTest::addColumn<bool>("withOpener");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("reportLine");
        QTest::newRow("headless") << false << "/home/u/results.html"
                                  << "The report: /home/u/results.html";
        QTest::newRow("report not written") << true << ""
                                            << "The report could not be written.";
    }

    // Each row lacks one condition, the opener or the report path. The service still clicks
    // whatever it is offered, so an action offered by mistake is caught by the list of actions
    // and, where an opener is set, by the opened reports.
    void anActionOnlyWhereItCanBeCarriedOut()
    {
        QFETCH(bool, withOpener);
        QFETCH(QString, report);
        QFETCH(QString, reportLine);
        ServiceOnBus onBus(m_bus);
        DesktopNotifier notifier(m_bus.connect(QStringLiteral("client")));
        QStringList opened;
        if (withOpener) {
            notifier.setReportOpener([&opened](const QString& path) { opened << path; });
        }
        SearchSummary summary = summaryWithAPage(QStringLiteral("http://a.example/"));
        summary.reportPath = report;
        QCOMPARE(notifier.notify(summary, 5), QString());
        QCOMPARE(onBus.service->actions(), QStringList());
        QVERIFY2(onBus.service->body().endsWith(reportLine), qPrintable(onBus.service->body()));
        QTest::qWait(100);
        QCOMPARE(opened, QStringList());
    }

    void aRefusalIsSaidInOneSentence()
    {
        ServiceOnBus onBus(m_bus);
        onBus.service->refusal = QStringLiteral("Too many notifications.");
        DesktopNotifier notifier(m_bus.connect(QStringLiteral("client")));
        QCOMPARE(notifier.notify(summaryWithAPage(QStringLiteral("http://a.example/")), 5),
                 QStringLiteral("The desktop notification was not shown: Too many notifications."));
    }

    void aServerThatReadsMarkupGetsEscapedText()
    {
        ServiceOnBus onBus(m_bus);
        onBus.service->capabilities << QStringLiteral("body-markup");
        onBus.service->clickAction = false;
        DesktopNotifier notifier(m_bus.connect(QStringLiteral("client")));
        SearchSummary summary = summaryWithAPage(QStringLiteral("http://a.example/"));
        // Each special character must be escaped exactly once: "&" becomes "&amp;", while the "&"
        // that begins "&lt;" is not escaped again.
        summary.groups.first().keywords.first().keyword = QStringLiteral("<b>Acme & Co</b>");
        QCOMPARE(notifier.notify(summary, 5), QString());
        QVERIFY(onBus.service->body().contains(QStringLiteral("&lt;b&gt;Acme &amp; Co&lt;/b&gt;")));
    }

    void noServiceMeansNothingTriedAndOneNote()
    {
        // No ServiceOnBus is created here, so nobody owns the service name on the bus. That must
        // count as a note and not as a failure.
        test::TestFolders folders;
        MainForm form;
        // The two lists run in parallel: entry 0 is the keyword's header and its text, entry 1 the
        // address found and its text.
        form.listNew.append(keywordHeaderEntry(QStringLiteral("Acme")));
        form.listNewText.append(QStringLiteral("Acme"));
        form.listNew.append(QStringLiteral("http://a.example/"));
        form.listNewText.append(QStringLiteral("Acme here"));
        AfterSearchNotifications notifications(m_bus.connect(QStringLiteral("client")), SecretStore());
        const NotificationOutcome outcome = notifications.afterSearch(
            NotificationSettings(), form, QStringLiteral("/r.html"), folders.work());
        QCOMPARE(outcome.failures, QStringList());
        QCOMPARE(outcome.notes.size(), 1);
        QVERIFY(outcome.notes.first().contains(QStringLiteral("no desktop notification service")));
    }

private:
    test::PrivateBus m_bus;
};

QTEST_GUILESS_MAIN(DesktopNotifierTest)
#include "DesktopNotifierTest.moc"
