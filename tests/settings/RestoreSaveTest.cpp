/*
 * Saves the form, the engine hosts and the window place to an ini file and restores them, checking
 * both directions. Some tests fill one Run, save it and restore into a fresh one, so that values
 * can pass through the file alone; others write the file by hand before restoring, or look at the
 * raw keys after saving. One table pairs list sections with form members and drives the filling,
 * the comparing and the key checks. The settings file lies where the TestFolders object made
 * before each test puts it, so that object has to exist before any store is opened.
 */
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "settings/SettingsStore.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <memory>

using namespace qv;

namespace {

// Keeps the window rectangle in memory. The counter shows whether and how often a place was set,
// which the rectangle alone cannot tell when the new place equals the old one.
class FakeGeometry : public WindowGeometry
{
public:
    // In the initializer list the name outside the brackets is the member and the one inside is
    // the parameter.
    explicit FakeGeometry(QRectF start = {}, bool minimized = false) : rect(start), minimized(minimized) {}

    QRectF twips() const override { return rect; }
    void setTwips(const QRectF& r) override
    {
        rect = r;
        ++placed;
    }
    bool isMinimized() const override { return minimized; }

    QRectF rect;
    bool minimized;
    int placed = 0;
};

// A pointer to member names a list without tying it to one form, so the same entry serves both the
// saving and the restored form through form.*entry.list.
struct ListSection
{
    QString section;
    ListModel MainForm::*list;
};

// The sections every persisted list is kept in.
const QList<ListSection>& listSections()
{
    // Eleven sections, built once on the first call and handed out by reference. A list added to
    // the saved state belongs here too, and the number of groups checked further down grows with
    // it.
    static const QList<ListSection> sections{
        {QStringLiteral("trademarks"), &MainForm::trademarks},
        {QStringLiteral("excluded"), &MainForm::excluded},
        {QStringLiteral("current_sites"), &MainForm::listCurrent},
        {QStringLiteral("current_sites_text"), &MainForm::listCurrentText},
        {QStringLiteral("new_sites"), &MainForm::listNew},
        {QStringLiteral("new_sites_text"), &MainForm::listNewText},
        {QStringLiteral("removed_sites"), &MainForm::listRemoved},
        {QStringLiteral("removed_sites_text"), &MainForm::listRemovedText},
        {QStringLiteral("returned_sites"), &MainForm::listReturned},
        {QStringLiteral("returned_sites_text"), &MainForm::listReturnedText},
        {QStringLiteral("results"), &MainForm::results},
    };
    return sections;
}

// Replaces the whole settings file with these bytes. Call it before a store is opened on the file.
// The file object closes on return, so the content is on disk by the time the caller goes on.
void writeStore(const QByteArray& content)
{
    const QString path = SettingsStore::defaultFilePath();
    // Opening a file for writing does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Reads through plain QSettings, so that the check does not rest on SettingsStore's own reading. A
// missing key gives an empty text, the same as an empty value; where that matters, ask contains()
// instead.
QString stored(const QString& key)
{
    return QSettings(SettingsStore::defaultFilePath(), QSettings::IniFormat).value(key).toString();
}

// A form whose every persisted element holds something of its own, so that
// a list read from another list's section shows.
void fillForm(MainForm& form, EngineHosts& hosts)
{
    for (const ListSection& entry : listSections()) {
        ListModel& list = form.*entry.list;
        list.append(entry.section + QStringLiteral(" first"));
        list.append(QString());
        // A leading blank, quotes, a semicolon, an equals sign, a hash, a backslash and a line
        // break are what an ini file could cut off or misread. The empty entry before it checks
        // that a gap in the middle keeps its place.
        list.append(QStringLiteral(" %1, \"last\"; =#\\\n").arg(entry.section));
    }
    form.Text_name.setText(QStringLiteral("Jo O'Neill"));
    form.Text1.setText(QStringLiteral("Acme, Inc."));
    form.timeOutAdjustSlider.setValue(45);
    form.timeoutLabel.setText(QStringLiteral("45"));
    form.IgnoreLinks.setValue(1);
    form.ProxyServer.setText(QStringLiteral("proxy.example.test"));
    // The trailing blank is deliberate: the port is kept as typed, not trimmed.
    form.ProxyPort.setText(QStringLiteral("8080 "));
    // Two hosts are changed and the others keep their defaults, so the comparison after restoring
    // covers both cases.
    hosts.setHost(QStringLiteral("yahoo"), QStringLiteral("127.0.0.1:8080"));
    hosts.setHost(QStringLiteral("dejanews"), QStringLiteral("news.example.test"));
}

} // namespace

class RestoreSaveTest : public QObject
{
    Q_OBJECT

private:
    // Made anew by init and dropped by cleanup around each test function and each data row.
    std::unique_ptr<test::TestFolders> m_folders;

    // The state of one program run. A new one starts from the defaults of its members.
    struct Run
    {
        MainForm form;
        EngineHosts hosts;
        FakeGeometry geometry;
    };

    // The store lives for this call only, so each restore opens the file afresh, as a new start of
    // the program would.
    static void restore(Run& run)
    {
        SettingsStore store;
        restoreSettings(store, run.form, run.hosts, &run.geometry);
    }

    // The geometry is passed separately from the Run, so that a test can save with another window
    // or with none.
    static void save(const Run& run, const WindowGeometry* geometry)
    {
        SettingsStore store;
        saveSettings(store, run.form, run.hosts, geometry);
        // Writes the values out before the store goes away and lets a failed write show up here
        // instead of in a later comparison.
        QVERIFY(store.sync());
    }

private Q_SLOTS:
    void init() { m_folders = std::make_unique<test::TestFolders>(); }
    void cleanup() { m_folders.reset(); }

    void anEmptyStoreGivesTheFirstRunState()
    {
        Run run;
        restore(run);
        // With nothing stored, the window goes to 1000, 1000 at the fixed size of 8040 by 7215.
        QCOMPARE(run.geometry.rect, QRectF(1000, 1000, 8040, 7215));
        for (const ListSection& entry : listSections()) {
            // The message names the section, since the line alone would not tell which list
            // failed.
            QVERIFY2((run.form.*entry.list).isEmpty(), qPrintable(entry.section));
        }
        QCOMPARE(run.form.timeoutLabel.text(), QStringLiteral("20"));
        QCOMPARE(run.form.timeOutAdjustSlider.value(), 20);
        QCOMPARE(run.form.IgnoreLinks.value(), 0);
        QCOMPARE(run.form.Text_name.text(), QString());
        QCOMPARE(run.form.Text1.text(), QString());
        QCOMPARE(run.form.ProxyServer.text(), QString());
        QCOMPARE(run.form.ProxyPort.text(), QString());
        for (const QString& key : EngineHosts::keys()) {
            QCOMPARE(run.hosts.host(key), EngineHosts::defaultHost(key));
        }
    }

    void whatOneRunSavesTheNextRestores()
    {
        Run first;
        fillForm(first.form, first.hosts);
        // These two are set in order to be lost: they are not part of the saved state, and the end
        // of the test expects them empty and 0 again.
        first.form.spiderSites.append(QStringLiteral("http://crawl.example.test/"));
        first.form.checkNews.setValue(1);
        const FakeGeometry window(QRectF(1234.5, -300, 9000, 6000));
        save(first, &window);

        Run second;
        restore(second);
        // The place comes back with its fraction and its negative top, but the stored size of 9000
        // by 6000 gives way to the fixed one.
        QCOMPARE(second.geometry.rect, QRectF(1234.5, -300, 8040, 7215));
        for (const ListSection& entry : listSections()) {
            QCOMPARE((second.form.*entry.list).entries(), (first.form.*entry.list).entries());
        }
        QCOMPARE(second.form.Text_name.text(), first.form.Text_name.text());
        QCOMPARE(second.form.Text1.text(), first.form.Text1.text());
        QCOMPARE(second.form.timeOutAdjustSlider.value(), 45);
        QCOMPARE(second.form.timeoutLabel.text(), QStringLiteral("45"));
        QCOMPARE(second.form.IgnoreLinks.value(), 1);
        QCOMPARE(second.form.ProxyServer.text(), first.form.ProxyServer.text());
        QCOMPARE(second.form.ProxyPort.text(), QStringLiteral("8080 "));
        for (const QString& key : EngineHosts::keys()) {
            QCOMPARE(second.hosts.host(key), first.hosts.host(key));
        }
        QVERIFY(second.form.spiderSites.isEmpty());
        QCOMPARE(second.form.checkNews.value(), 0);
    }

    // Pins the key names and the written form of the values. Saving and restoring with the same
    // changed name would still agree with each other, but files from earlier runs would no longer
    // be read.
    void everyValueIsKeptUnderItsOwnName()
    {
        Run run;
        fillForm(run.form, run.hosts);
        const FakeGeometry window(QRectF(15, 30, 9000, 6000.25));
        save(run, &window);

        // Whole numbers are written without a decimal part, and a fraction such as 6000.25 is
        // kept. The size is written even though restoring ignores it.
        QCOMPARE(stored(QStringLiteral("Settings/MainLeft")), QStringLiteral("15"));
        QCOMPARE(stored(QStringLiteral("Settings/MainTop")), QStringLiteral("30"));
        QCOMPARE(stored(QStringLiteral("Settings/MainWidth")), QStringLiteral("9000"));
        QCOMPARE(stored(QStringLiteral("Settings/MainHeight")), QStringLiteral("6000.25"));
        QCOMPARE(stored(QStringLiteral("Settings/name")), QStringLiteral("Jo O'Neill"));
        QCOMPARE(stored(QStringLiteral("Settings/company")), QStringLiteral("Acme, Inc."));
        QCOMPARE(stored(QStringLiteral("Settings/timeout")), QStringLiteral("45"));
        QCOMPARE(stored(QStringLiteral("Settings/ignorelinks")), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("Settings/ProxyServer")), QStringLiteral("proxy.example.test"));
        QCOMPARE(stored(QStringLiteral("Settings/ProxyPort")), QStringLiteral("8080 "));
        for (const ListSection& entry : listSections()) {
            // Entries are numbered from 1, and Items holds their count, empty entries included.
            QCOMPARE(stored(entry.section + QStringLiteral("/Items")), QStringLiteral("3"));
            QCOMPARE(stored(entry.section + QStringLiteral("/1")), entry.section + QStringLiteral(" first"));
        }
        QCOMPARE(stored(QStringLiteral("Engines/yahoo")), QStringLiteral("127.0.0.1:8080"));
        // Hosts left at their default are written out as well.
        QCOMPARE(stored(QStringLiteral("Engines/lycos")), EngineHosts::defaultHost(QStringLiteral("lycos")));
        // Eleven list sections plus Settings and Engines make 13, so a stray group would show.
        QCOMPARE(QSettings(SettingsStore::defaultFilePath(), QSettings::IniFormat).childGroups().size(), 13);
    }

    void aMinimizedWindowKeepsTheStoredPlace()
    {
        writeStore("[Settings]\nMainLeft=111\nMainTop=222\nMainWidth=333\nMainHeight=444\n");
        Run run;
        run.form.Text_name.setText(QStringLiteral("saved anyway"));
        // The rectangle of a minimized window must not replace the stored place, so none of its
        // numbers may turn up in the file. The name is saved all the same.
        const FakeGeometry minimized(QRectF(5, 5, 100, 100), true);
        save(run, &minimized);

        QCOMPARE(stored(QStringLiteral("Settings/MainLeft")), QStringLiteral("111"));
        QCOMPARE(stored(QStringLiteral("Settings/MainTop")), QStringLiteral("222"));
        QCOMPARE(stored(QStringLiteral("Settings/MainWidth")), QStringLiteral("333"));
        QCOMPARE(stored(QStringLiteral("Settings/MainHeight")), QStringLiteral("444"));
        QCOMPARE(stored(QStringLiteral("Settings/name")), QStringLiteral("saved anyway"));
    }

    void withoutAWindowNoPlaceIsReadOrWritten()
    {
        writeStore("[Settings]\nMainLeft=111\n");
        Run run;
        SettingsStore store;
        // A null geometry leaves the place out of both directions: MainLeft stays at 111 and
        // MainTop is not created.
        restoreSettings(store, run.form, run.hosts, nullptr);
        saveSettings(store, run.form, run.hosts, nullptr);
        QVERIFY(store.sync());
        QCOMPARE(run.geometry.placed, 0);
        QCOMPARE(stored(QStringLiteral("Settings/MainLeft")), QStringLiteral("111"));
        QVERIFY(!QSettings(SettingsStore::defaultFilePath(), QSettings::IniFormat)
                     .contains(QStringLiteral("Settings/MainTop")));
        // The file had no timeout, so this is the default that restoring put into the form and
        // saving then wrote out.
        QCOMPARE(stored(QStringLiteral("Settings/timeout")), QStringLiteral("20"));
    }

    void storedPlaceIsReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("size ignored")
            << QByteArray("MainLeft=10\nMainTop=20\nMainWidth=1\nMainHeight=99999\n")
            << QRectF(10, 20, 8040, 7215);
        QTest::newRow("fraction and negative")
            << QByteArray("MainLeft=12.5\nMainTop=-500\n") << QRectF(12.5, -500, 8040, 7215);
        // Left and top fall back separately to 1000 each, for a word as well as for an empty
        // value.
        QTest::newRow("not numbers") << QByteArray("MainLeft=left\nMainTop=\n")
                                     << QRectF(1000, 1000, 8040, 7215);
        // The largest single-precision number is about 3.4e38, so 1e40 does not fit and counts as
        // unreadable, as does "nan".
        QTest::newRow("beyond single precision")
            << QByteArray("MainLeft=1e40\nMainTop=nan\n") << QRectF(1000, 1000, 8040, 7215);
    }

    void storedPlaceIsReadLeniently()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QRectF, rect);
        // The rows hold bare keys; the section line is added here.
        writeStore("[Settings]\n" + settings);
        Run run;
        restore(run);
        QCOMPARE(run.geometry.rect, rect);
        // Left, top and size are applied in one step, not one after the other.
        QCOMPARE(run.geometry.placed, 1);
    }

    void storedTimeoutAndFilterAreBroughtIntoRange_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("ignoreLinks");
        QTest::newRow("as stored") << QByteArray("timeout=45\nignorelinks=1\n") << 45 << "45" << 1;
        QTest::newRow("bounds") << QByteArray("timeout=120\nignorelinks=0\n") << 120 << "120" << 0;
        // The label keeps the stored text, blanks included, while the slider takes the number 30.
        // The quotes are needed because blanks around a bare ini value are dropped.
        QTest::newRow("label keeps its text") << QByteArray("timeout=\" 30 \"\n") << 30 << " 30 " << 0;
        // The timeout is held between 1 and 120, and a corrected value also replaces the label's
        // text. For ignorelinks, 1 alone switches the filter on; 2, -1, words and fractions give
        // 0.
        QTest::newRow("below range") << QByteArray("timeout=0\nignorelinks=2\n") << 1 << "1" << 0;
        QTest::newRow("above range") << QByteArray("timeout=500\nignorelinks=-1\n") << 120 << "120" << 0;
        QTest::newRow("not a number") << QByteArray("timeout=soon\nignorelinks=yes\n") << 20 << "20" << 0;
        QTest::newRow("empty") << QByteArray("timeout=\nignorelinks=\n") << 20 << "20" << 0;
        // 7.6 is rounded to 8, not cut to 7, and the label follows.
        QTest::newRow("not whole") << QByteArray("timeout=7.6\nignorelinks=0.5\n") << 8 << "8" << 0;
    }

    void storedTimeoutAndFilterAreBroughtIntoRange()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, slider);
        QFETCH(QString, label);
        QFETCH(int, ignoreLinks);
        writeStore("[Settings]\n" + settings);
        Run run;
        restore(run);
        QCOMPARE(run.form.timeOutAdjustSlider.value(), slider);
        QCOMPARE(run.form.timeoutLabel.text(), label);
        QCOMPARE(run.form.IgnoreLinks.value(), ignoreLinks);
    }

    void engineHostsAreReadFromTheirSection()
    {
        // Covers four cases: a host taken as stored, an empty one that falls back to its default,
        // one whose outer blanks are trimmed, and a key that belongs to no engine. Excite is
        // missing altogether and gets its default as well.
        writeStore(
            "[Engines]\nyahoo=127.0.0.1:8080\nlycos=\nhotbot=\"  search.example.test  \"\nunknown=x\n");
        Run run;
        restore(run);
        QCOMPARE(run.hosts.host(QStringLiteral("yahoo")), QStringLiteral("127.0.0.1:8080"));
        QCOMPARE(run.hosts.host(QStringLiteral("lycos")), EngineHosts::defaultHost(QStringLiteral("lycos")));
        QCOMPARE(run.hosts.host(QStringLiteral("hotbot")), QStringLiteral("search.example.test"));
        QCOMPARE(run.hosts.host(QStringLiteral("excite")),
                 EngineHosts::defaultHost(QStringLiteral("excite")));

        // Saving writes the hosts as they were resolved, so the empty lycos entry now holds the
        // default and hotbot has lost its blanks.
        save(run, nullptr);
        QSettings raw(SettingsStore::defaultFilePath(), QSettings::IniFormat);
        raw.beginGroup(QStringLiteral("Engines"));
        for (const QString& key : EngineHosts::keys()) {
            QCOMPARE(raw.value(key).toString(), run.hosts.host(key));
        }
    }

    void aListSavedShorterRestoresShorter()
    {
        Run first;
        for (int i = 1; i <= 5; ++i) {
            first.form.trademarks.append(QStringLiteral("mark %1").arg(i));
        }
        save(first, nullptr);
        Run second;
        restore(second);
        // Index 4 goes first, while it still exists, and takes "mark 5". Removing index 0 twice
        // then takes "mark 1" and "mark 2", which leaves 3 and 4.
        second.form.trademarks.removeAt(4);
        second.form.trademarks.removeAt(0);
        second.form.trademarks.removeAt(0);
        save(second, nullptr);

        QCOMPARE(stored(QStringLiteral("trademarks/Items")), QStringLiteral("2"));
        // Saving a shorter list does not erase the surplus keys. They do no harm because loading
        // stops at the Items count, which is now 2.
        QCOMPARE(stored(QStringLiteral("trademarks/5")), QStringLiteral("mark 5"));
        Run third;
        restore(third);
        QCOMPARE(third.form.trademarks.entries(),
                 (QStringList{QStringLiteral("mark 3"), QStringLiteral("mark 4")}));
    }
};

QTEST_GUILESS_MAIN(RestoreSaveTest)
#include "RestoreSaveTest.moc"
