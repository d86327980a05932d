#include "app/Program.h"
#include "core/EngineHosts.h"
#include "support/RecordingEffects.h"
#include "support/TestFolders.h"
#include "support/loopback/LoopbackWeb.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

// What a classic search says when no engine of its catalogue answered: that
// the catalogue is gone from today's web when every query met a name that is
// not known or a refusal, and that the network or the proxy may be at fault
// otherwise. In process, on the loopback address only.
class CatalogueAdviceTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolders> m_folders;

    // Every engine at `host`, through the proxy when one is named.
    static void storeSetup(const QString& host, const QString& proxy = {}, const QString& proxyPort = {})
    {
        SettingsStore store;
        MainForm form;
        EngineHosts hosts;
        for (const QString& key : EngineHosts::keys()) {
            hosts.setHost(key, host);
        }
        form.trademarks.append(QStringLiteral("acme"));
        form.timeOutAdjustSlider.setValue(1);
        form.ProxyServer.setText(proxy);
        form.ProxyPort.setText(proxyPort);
        saveSettings(store, form, hosts, nullptr);
        QVERIFY(store.sync());
    }

private Q_SLOTS:
    void init() { m_folders = std::make_unique<TestFolders>(); }
    void cleanup() { m_folders.reset(); }

    void theMessageTellsWhyNoEngineAnswered_data()
    {
        QTest::addColumn<QString>("engines");
        QTest::addColumn<bool>("namingSections");
        QTest::addColumn<bool>("catalogueGone");

        QTest::newRow("every engine refuses, the window") << "refusing" << false << true;
        QTest::newRow("every engine refuses, headless") << "refusing" << true << true;
        QTest::newRow("no engine's name is known") << "unknown name" << true << true;
        QTest::newRow("the proxy refuses") << "proxy refusing" << true << false;
        QTest::newRow("the engines close without a word") << "closing" << true << false;
    }

    void theMessageTellsWhyNoEngineAnswered()
    {
        QFETCH(QString, engines);
        QFETCH(bool, namingSections);
        QFETCH(bool, catalogueGone);
        LoopbackWeb web;
        QVERIFY(web.startInThread());
        web.setDefaultFault(Fault::CloseAtOnce);
        const QString refusing = QStringLiteral("127.0.0.1:%1").arg(LoopbackWeb::refusingPort());
        if (engines == "refusing") {
            storeSetup(refusing);
        } else if (engines == "unknown name") {
            // Qt refuses a name with an empty label itself: no lookup leaves the machine.
            storeSetup(QStringLiteral("engine..invalid"));
        } else if (engines == "proxy refusing") {
            storeSetup(web.host(), QStringLiteral("127.0.0.1"), QString::number(LoopbackWeb::refusingPort()));
        } else {
            storeSetup(web.host());
        }
        RecordingEffects effects;
        Program program(effects);
        program.setNamingSettingsSections(namingSections);
        program.restore(nullptr);
        program.Command1_Click();

        QCOMPARE(program.exitStatus(), ExitStatus::NothingAnswered);
        const QString said = program.searchWarnings().join(u'\n');
        QVERIFY2(said.contains(QStringLiteral("No search engine answered at all")), qPrintable(said));
        QCOMPARE(said.contains(QStringLiteral("no longer answer on today's web")), catalogueGone);
        QCOMPARE(said.contains(QStringLiteral("Tools > Web Access...")), catalogueGone);
        QCOMPARE(said.contains(QStringLiteral("Tools > Search Sources...")), catalogueGone);
        QCOMPARE(said.contains(QStringLiteral("is the network down or the proxy wrong?")), !catalogueGone);
        QCOMPARE(said.contains(QStringLiteral("section [WebAccess] of the settings file")),
                 catalogueGone && namingSections);
        QCOMPARE(said.contains(QStringLiteral("section [SearchSources] of the settings file")),
                 catalogueGone && namingSections);
    }
};

QTEST_GUILESS_MAIN(CatalogueAdviceTest)
#include "CatalogueAdviceTest.moc"
