/*
 * Checks how the web access settings are loaded from and saved to a settings file, and which
 * connection count follows from them. Each test opens a SettingsStore on a path of its own inside
 * one temporary folder, with no file there yet or with raw text written first. loadWebAccess()
 * then turns the [WebAccess] section into the values that are compared. Where saving is tested,
 * the writing store is synced and destroyed before a second store reads the same path, so the
 * values must have gone through the file.
 */
#include "settings/WebAccessSettings.h"

#include "settings/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class WebAccessSettingsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    // A file of its own for each case: settings files of one size written
    // within the same second read as unchanged to a later store.
    QString filePath() const
    {
        // Without a data row the tag is null and adds nothing to the name. The row "mode not a
        // yes" gives storedTextsAreReadLenientlymode-not-a-yes.conf.
        const QString tag =
            QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        return m_folder.filePath(QString::fromUtf8(QTest::currentTestFunction()) + tag +
                                 QStringLiteral(".conf"));
    }

    void writeFile(const QByteArray& text)
    {
        // The file closes when this helper returns, so the text is flushed before the test opens a
        // store on it.
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
    }

private Q_SLOTS:
    void anEmptyStoreIsTheClassicWebOnOneConnection()
    {
        SettingsStore store(filePath());
        const WebAccessSettings settings = loadWebAccess(store);
        QVERIFY(!settings.modernWeb);
        QCOMPARE(settings.extraCaFile, QString());
        QCOMPARE(settings.effectiveConnections(), 1);
    }

    void settingsReadBackAsWritten()
    {
        WebAccessSettings written;
        written.modernWeb = true;
        // The path mixes characters that a key=value file could split, quote or encode wrongly; it
        // must come back unchanged.
        written.extraCaFile = QStringLiteral("/home/ana/certs/intranet ca,=\"ü\".pem");
        written.connections = 7;
        {
            SettingsStore store(filePath());
            saveWebAccess(store, written);
            QVERIFY(store.sync());
        }
        SettingsStore store(filePath());
        const WebAccessSettings read = loadWebAccess(store);
        QCOMPARE(read.modernWeb, true);
        QCOMPARE(read.extraCaFile, written.extraCaFile);
        QCOMPARE(read.connections, 7);
        QCOMPARE(read.effectiveConnections(), 7);
    }

    void storedTextsAreReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("modernWeb");
        QTest::addColumn<int>("connections");

        // A missing or unreadable count falls back on the mode: 10 for the modern web, 1 for the
        // classic. A stored number is held within 1 to 16, so 40 gives 16 and -2 gives 1.
        QTest::newRow("modern, connections unset") << QByteArray("ModernWeb=1\n") << true << 10;
        QTest::newRow("modern as a word") << QByteArray("ModernWeb=True\nConnections=3\n") << true << 3;
        QTest::newRow("classic, connections unset") << QByteArray("ModernWeb=0\n") << false << 1;
        QTest::newRow("classic on many connections")
            << QByteArray("ModernWeb=0\nConnections=4\n") << false << 4;
        QTest::newRow("connections not a number")
            << QByteArray("ModernWeb=1\nConnections=many\n") << true << 10;
        QTest::newRow("connections past the most") << QByteArray("Connections=40\n") << false << 16;
        QTest::newRow("connections below one") << QByteArray("Connections=-2\n") << false << 1;
        QTest::newRow("mode not a yes") << QByteArray("ModernWeb=maybe\n") << false << 1;
    }

    void storedTextsAreReadLeniently()
    {
        QFETCH(QByteArray, section);
        QFETCH(bool, modernWeb);
        QFETCH(int, connections);
        writeFile("[WebAccess]\n" + section);
        SettingsStore store(filePath());
        const WebAccessSettings settings = loadWebAccess(store);
        QCOMPARE(settings.modernWeb, modernWeb);
        QCOMPARE(settings.effectiveConnections(), connections);
    }

    void theOtherSectionsAreLeftAlone()
    {
        // Saving must change ModernWeb and keep the Engines entry, whose value has a colon in it.
        writeFile("[Engines]\nyahoo=127.0.0.1:8080\n[WebAccess]\nModernWeb=1\n");
        {
            SettingsStore store(filePath());
            WebAccessSettings settings = loadWebAccess(store);
            settings.modernWeb = false;
            saveWebAccess(store, settings);
            QVERIFY(store.sync());
        }
        SettingsStore store(filePath());
        QCOMPARE(store.ReadSetting(QStringLiteral("Engines"), QStringLiteral("yahoo"), QString()),
                 QStringLiteral("127.0.0.1:8080"));
        QVERIFY(!loadWebAccess(store).modernWeb);
    }
};

QTEST_GUILESS_MAIN(WebAccessSettingsTest)
#include "WebAccessSettingsTest.moc"
