/*
 * Tests the settings store against real files in a temporary config home: what it writes, what it
 * reads back, and how it copes with files edited by hand or damaged. Tests mostly write through
 * one store or lay down raw bytes, then open another store on the same file, since only that shows
 * what a later run would see. A store has to be synced before its file is opened again. Lists are
 * kept as a count under Items with numbered keys beside it, and several tests turn on how the two
 * relate.
 */
#include "settings/SettingsStore.h"

#include "core/ListModel.h"
#include "settings/SettingsRegistry.h"
#include "settings/WebAccessSettings.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <memory>

using namespace qv;

namespace {

// The same name is spelled out as [trademarks] in the raw files below; the two must stay equal or
// the list tests read an empty section.
const QString Section = QStringLiteral("trademarks");

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The folder of the settings file need not exist yet in a new config home, and QFile does not
    // create folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes reach the disk when the QFile is destroyed on return, so a store built after the
    // call sees the complete file.
    file.write(bytes);
}

void fill(ListModel& list, const QStringList& entries)
{
    for (const QString& entry : entries) {
        list.append(entry);
    }
}

} // namespace

class SettingsStoreTest : public QObject
{
    Q_OBJECT

private:
    // The temporary folders for the current test. They must exist before a store is built on the
    // default path, which lies beneath their config home.
    std::unique_ptr<test::TestFolders> m_folders;

    // What a later run reads: a store opened afresh on the same file.
    static std::unique_ptr<SettingsStore> reopened(SettingsStore& store)
    {
        // The fresh store reads from disk, so pending writes have to be there first. A failed sync
        // gives a null pointer, and callers verify the result before using it.
        if (!store.sync()) {
            return nullptr;
        }
        return std::make_unique<SettingsStore>(store.filePath());
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around every test function and every data row, so no row
    // finds settings left by the one before.
    void init() { m_folders = std::make_unique<test::TestFolders>(); }
    void cleanup() { m_folders.reset(); }

    void theStoreLivesUnderTheConfigHome()
    {
        const QString expected = m_folders->configHome() + QStringLiteral("/Quorvane/Quorvane.conf");
        QCOMPARE(SettingsStore::defaultFilePath(), expected);
        SettingsStore store;
        QCOMPARE(store.filePath(), expected);
        store.WriteSetting(QStringLiteral("Settings"), QStringLiteral("name"), QStringLiteral("x"));
        QVERIFY(store.sync());
        QVERIFY(QFile::exists(expected));

        // Without the variable the path falls back to .config in the home folder. A relative value
        // is treated like a missing one, as the next check shows; otherwise the file's place would
        // depend on the working directory.
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(SettingsStore::defaultFilePath(),
                 QDir::homePath() + QStringLiteral("/.config/Quorvane/Quorvane.conf"));
        qputenv("XDG_CONFIG_HOME", "relative/config");
        QCOMPARE(SettingsStore::defaultFilePath(),
                 QDir::homePath() + QStringLiteral("/.config/Quorvane/Quorvane.conf"));
    }

    // Most rows hold characters with a meaning in INI files or to QSettings: commas separate list
    // items, semicolons begin comments, quotes and backslashes are syntax, and blanks at the ends
    // are lost unless quoted.
    void textsRoundTripExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks around") << QStringLiteral("  both sides  ");
        QTest::newRow("only a blank") << QStringLiteral(" ");
        QTest::newRow("equals") << QStringLiteral("a=b=");
        QTest::newRow("semicolon") << QStringLiteral("a;b");
        QTest::newRow("hash") << QStringLiteral("#not a comment");
        QTest::newRow("quotes") << QStringLiteral("\"quoted\" and 'single'");
        QTest::newRow("lone quote") << QStringLiteral("\"");
        // The last two characters are a backslash and the letter n, not a line break. They must
        // not turn into one when the file is read; real line breaks have the next row.
        QTest::newRow("backslashes") << QStringLiteral("c:\\results.html \\\\ \\n");
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree\r");
        QTest::newRow("tab") << QStringLiteral("\ttab");
        QTest::newRow("comma") << QStringLiteral("Acme, Inc.");
        QTest::newRow("lone comma") << QStringLiteral(",");
        // QSettings marks typed values with a leading @, so this text and the next look like an
        // encoded byte array and an invalid value. They have to come back as plain strings.
        QTest::newRow("leading at") << QStringLiteral("@ByteArray(x)");
        QTest::newRow("at invalid") << QStringLiteral("@Invalid()");
        QTest::newRow("square brackets") << QStringLiteral("[Settings]");
        QTest::newRow("non-ascii") << QStringLiteral("Ünïcødé ☃ 𝄞 日本");
        QTest::newRow("control character") << QStringLiteral("a\x01z");
        QTest::newRow("url") << QStringLiteral("http://www.acme.com/a?b=c&d=e%20f#g");
    }

    void textsRoundTripExactly()
    {
        QFETCH(QString, text);
        SettingsStore store;
        store.WriteSetting(QStringLiteral("Settings"), QStringLiteral("name"), text);
        ListModel list(QStringLiteral("l"));
        // The entry after the tested text shows that the text neither swallows nor shifts what
        // follows it in the list.
        fill(list, {text, QStringLiteral("next")});
        store.SaveListSetting(list, Section);

        const std::unique_ptr<SettingsStore> later = reopened(store);
        QVERIFY(later);
        // The fallback differs from all the row texts, so a lost value cannot pass as a stored
        // one. That matters most for the empty row.
        QCOMPARE(
            later->ReadSetting(QStringLiteral("Settings"), QStringLiteral("name"), QStringLiteral("default")),
            text);
        ListModel loaded(QStringLiteral("loaded"));
        later->LoadListSetting(loaded, Section);
        QCOMPARE(loaded.entries(), (QStringList{text, QStringLiteral("next")}));
    }

    void aMissingKeyReadsAsItsDefault()
    {
        SettingsStore store;
        // A number given as the default comes back as text, just as a stored value would.
        QCOMPARE(store.ReadSetting(QStringLiteral("Settings"), QStringLiteral("timeout"), 20),
                 QStringLiteral("20"));
        QCOMPARE(store.ReadSetting(QStringLiteral("Settings"), QStringLiteral("name"), QStringLiteral("d")),
                 QStringLiteral("d"));
        // A key stored with an empty value counts as present: the later read gives the empty text
        // and not the default "d".
        store.WriteSetting(QStringLiteral("Settings"), QStringLiteral("name"), QString());
        store.WriteSetting(QStringLiteral("Settings"), QStringLiteral("timeout"), QStringLiteral("7"));
        // Two writes to one key before a sync: the second wins, so 8 is read and not 7.
        store.WriteSetting(QStringLiteral("Settings"), QStringLiteral("timeout"), QStringLiteral("8"));
        const std::unique_ptr<SettingsStore> later = reopened(store);
        QVERIFY(later);
        QCOMPARE(later->ReadSetting(QStringLiteral("Settings"), QStringLiteral("name"), QStringLiteral("d")),
                 QString());
        QCOMPARE(later->ReadSetting(QStringLiteral("Settings"), QStringLiteral("timeout"), 20),
                 QStringLiteral("8"));
        QCOMPARE(later->ReadSetting(QStringLiteral("Other"), QStringLiteral("name"), 3), QStringLiteral("3"));
    }

    // Each row pairs the raw bytes of a line with the text expected from it. The rows cover both
    // what people type and the escaped forms the program writes, as one reader has to serve both.
    void valuesEditedByHandReadAsText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("unquoted comma") << QByteArray("company=Acme, Inc.") << QStringLiteral("Acme, Inc.");
        QTest::newRow("quoted comma") << QByteArray("company=\"Acme, Inc.\"") << QStringLiteral("Acme, Inc.");
        QTest::newRow("at sign") << QByteArray("company=@acme") << QStringLiteral("@acme");
        QTest::newRow("utf-8") << QByteArray("company=\xc3\x84rger") << QStringLiteral("Ärger");
        QTest::newRow("comma without blank")
            << QByteArray("company=google,bing") << QStringLiteral("google,bing");
        QTest::newRow("commas and blanks") << QByteArray("company=a ,b,  c") << QStringLiteral("a ,b,  c");
        QTest::newRow("quotes that group words")
            << QByteArray("company=notify-send \"Quorvane found\" --urgency=low")
            << QStringLiteral("notify-send \"Quorvane found\" --urgency=low");
        // Quotes around a whole value are dropped when the content needs them, as in "Acme, Inc."
        // with its comma. Here nothing inside needs quoting, so they are taken as part of the text
        // and kept.
        QTest::newRow("quotes the file format does not need")
            << QByteArray("company=\"/opt/my tool\"") << QStringLiteral("\"/opt/my tool\"");
        QTest::newRow("a quote in part")
            << QByteArray("company=\"quoted,\" tail") << QStringLiteral("\"quoted,\" tail");
        QTest::newRow("semicolon") << QByteArray("company=a;b") << QStringLiteral("a;b");
        // Blanks next to the equals sign and at the line's end go, while the two between x and y
        // stay. A value that ends in a blank therefore needs quotes, as in the row "trail ".
        QTest::newRow("blanks inside, not around")
            << QByteArray("company=   x  y   ") << QStringLiteral("x  y");
        QTest::newRow("as the program writes a comma")
            << QByteArray("company=\"a,b\"") << QStringLiteral("a,b");
        QTest::newRow("as the program writes quotes")
            << QByteArray("company=say \\\"hi\\\"") << QStringLiteral("say \"hi\"");
        // In the file this reads c:\\x\ny: the doubled backslash becomes one, and the backslash
        // with n becomes a line break.
        QTest::newRow("as the program writes a backslash and a line break")
            << QByteArray("company=c:\\\\x\\ny") << QStringLiteral("c:\\x\ny");
        QTest::newRow("as the program writes a blank at the end")
            << QByteArray("company=\"trail \"") << QStringLiteral("trail ");
        // A backslash as the last character of a line joins the next line to it, without the line
        // break.
        QTest::newRow("a line continued")
            << QByteArray("company=Acme \\\nInc.") << QStringLiteral("Acme Inc.");
        // The test adds a line feed after the row's bytes, so both lines end in CR LF. The
        // carriage return must not end up in the value.
        QTest::newRow("carriage returns") << QByteArray("company=a,b\r\nname=n\r") << QStringLiteral("a,b");
    }

    void valuesEditedByHandReadAsText()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        writeFile(SettingsStore::defaultFilePath(), "[Settings]\n" + line + "\n");
        SettingsStore store;
        QCOMPARE(store.ReadSetting(QStringLiteral("Settings"), QStringLiteral("company"), QString()), text);
    }

    // An unbalanced quote made QSettings read the rest of the file as one
    // value: the search then ran on the defaults without a word.
    void anUnbalancedQuoteKeepsTheLinesAfterIt()
    {
        // The open quote stands in the first value, followed by a key in the same section, another
        // section and a list. Each is read below, so a value that ran past its own line would show
        // up.
        const QByteArray file = "[Settings]\ncompany=Acme \"Inc\nname=Ann\n"
                                "[WebAccess]\nModernWeb=1\n[trademarks]\nItems=1\n1=Brightkettle\n";
        writeFile(SettingsStore::defaultFilePath(), file);
        SettingsStore store;
        // An unbalanced quote is no reason to reject the file; it is kept as an ordinary character
        // of the value.
        QVERIFY(store.unreadableWhy().isEmpty());
        QCOMPARE(store.read(SettingKey::Company), QStringLiteral("Acme \"Inc"));
        QCOMPARE(store.read(SettingKey::Name), QStringLiteral("Ann"));
        QCOMPARE(store.read(SettingKey::ModernWeb), QStringLiteral("1"));
        QVERIFY(loadWebAccess(store).modernWeb);
        ListModel keywords(QStringLiteral("trademarks"));
        store.LoadListSetting(keywords, Section);
        QCOMPARE(keywords.entries(), QStringList{QStringLiteral("Brightkettle")});
    }

    // What the user wrote is what is written back, in the form that reads
    // back as it; a run that only reads leaves the file as it was.
    void valuesEditedByHandAreWrittenBackAsRead()
    {
        const QByteArray file = "[SearchSources]\nItems=1\n"
                                "Address1=https://searx.example.org/search?q={query}&engines=google,bing\n"
                                "[Notifications]\nCommand=notify-send \"Quorvane found\" \"new pages\n"
                                "[Settings]\ncompany=a;b\n";
        writeFile(SettingsStore::defaultFilePath(), file);
        {
            SettingsStore reader;
            QCOMPARE(reader.read(SettingKey::SourceAddress, 1),
                     QStringLiteral("https://searx.example.org/search?q={query}&engines=google,bing"));
        }
        QFile unchanged(SettingsStore::defaultFilePath());
        QVERIFY(unchanged.open(QIODevice::ReadOnly));
        QCOMPARE(unchanged.readAll(), file);
        unchanged.close();
        {
            SettingsStore writer;
            // Just one key is written. The other values checked afterwards come from the
            // hand-edited file and must survive the sync with their meaning unchanged, though
            // their spelling in the file may differ.
            writer.write(SettingKey::Name, QStringLiteral("Ann"));
            QVERIFY(writer.sync());
        }
        SettingsStore later;
        QCOMPARE(later.read(SettingKey::SourceAddress, 1),
                 QStringLiteral("https://searx.example.org/search?q={query}&engines=google,bing"));
        // The quote before "new pages" was never closed in the file, and it must still be there,
        // unclosed, after the rewrite.
        QCOMPARE(later.read(SettingKey::NotifyCommand),
                 QStringLiteral("notify-send \"Quorvane found\" \"new pages"));
        QCOMPARE(later.read(SettingKey::Company), QStringLiteral("a;b"));
        QCOMPARE(later.read(SettingKey::Name), QStringLiteral("Ann"));
        QCOMPARE(later.read(SettingKey::SourceCount), QStringLiteral("1"));
    }

    void linesThatAreNoSettingsAreNamed()
    {
        writeFile(SettingsStore::defaultFilePath(),
                  "[Settings]\nname=Ann\nAcme Inc.\n; a comment\n\n# another\ncompany=Acme\n=orphan\n");
        SettingsStore store;
        QVERIFY(store.setAsidePath().isEmpty());
        // Lines are counted from one, including blank lines and comments, which are not reported
        // themselves. "Acme Inc." has no equals sign and "=orphan" has no key; the settings around
        // them are still read and the file stays in place.
        QCOMPARE(store.notSettingLines(), (QStringList{"line 3: Acme Inc.", "line 8: =orphan"}));
        QCOMPARE(store.read(SettingKey::Name), QStringLiteral("Ann"));
        QCOMPARE(store.read(SettingKey::Company), QStringLiteral("Acme"));
    }

    void anUnreadableFileIsSetAsideNamingItsLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("why");
        QTest::newRow("a section line left open")
            << QByteArray("[Settings]\nname=Ann\n[trademarks\nItems=1\n")
            << QStringLiteral("line 3: [trademarks is no section line");
        // The length is given because a QByteArray built from a C string would stop at the NUL.
        // The bytes are 11 for the section line and 10 for the second: name=A, the NUL, nn and the
        // line feed.
        QTest::newRow("a NUL byte") << QByteArray("[Settings]\nname=A\0nn\n", 21)
                                    << QStringLiteral("line 2 holds a NUL byte");
        // The byte C4 opens a two-byte sequence in UTF-8, and the letter r cannot continue it, so
        // the line cannot be decoded.
        QTest::newRow("Latin-1, not UTF-8") << QByteArray("[Settings]\nname=Ann\ncompany=\xc4rger\n")
                                            << QStringLiteral("line 3 is not UTF-8 text");
    }

    void anUnreadableFileIsSetAsideNamingItsLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, why);
        writeFile(SettingsStore::defaultFilePath(), file);
        SettingsStore store;
        QCOMPARE(store.unreadableWhy(), why);
        QVERIFY(!store.setAsidePath().isEmpty());
        QFile aside(store.setAsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The file set aside holds the original bytes, so nothing the user wrote is lost.
        QCOMPARE(aside.readAll(), file);
        // Nothing is taken from a rejected file, not even the lines before the bad one: the first
        // row holds name=Ann above its fault, yet the name reads as empty.
        QCOMPARE(store.read(SettingKey::Name), QString());
    }

    void aShrunkListLeavesItsOldKeys()
    {
        SettingsStore store;
        ListModel five(QStringLiteral("l"));
        fill(five, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                    QStringLiteral("5")});
        store.SaveListSetting(five, Section);
        // The next store reads the file while this one is still alive, so the five entries must be
        // on disk by now.
        QVERIFY(store.sync());
        SettingsStore nextRun;
        ListModel two(QStringLiteral("l"));
        fill(two, {QStringLiteral("a"), QStringLiteral("b")});
        nextRun.SaveListSetting(two, Section);
        QVERIFY(nextRun.sync());

        // Plain QSettings shows the keys as stored, including those that loading a list passes
        // over.
        QSettings raw(SettingsStore::defaultFilePath(), QSettings::IniFormat);
        raw.beginGroup(Section);
        QCOMPARE(raw.value(QStringLiteral("Items")).toString(), QStringLiteral("2"));
        // Items and the keys 1 to 5. Saving two entries rewrites Items, 1 and 2 and leaves 3, 4
        // and 5 with their old values.
        QCOMPARE(raw.childKeys().size(), 6);
        QCOMPARE(raw.value(QStringLiteral("2")).toString(), QStringLiteral("b"));
        QCOMPARE(raw.value(QStringLiteral("5")).toString(), QStringLiteral("5"));

        ListModel loaded(QStringLiteral("loaded"));
        // The count of 2 alone keeps the leftover keys from coming back as entries.
        SettingsStore(SettingsStore::defaultFilePath()).LoadListSetting(loaded, Section);
        QCOMPARE(loaded.entries(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void loadListFollowsTheStoredCount_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("entries");
        const QByteArray keys = "1=a\n2=b\n3=c\n";
        QTest::newRow("all") << "Items=3\n" + keys << QStringList{"a", "b", "c"};
        QTest::newRow("count below keys") << "Items=2\n" + keys << QStringList{"a", "b"};
        // A missing key inside the count gives an empty entry instead of being skipped, so "c"
        // keeps its third place.
        QTest::newRow("second key missing") << QByteArray("Items=3\n1=a\n3=c\n") << QStringList{"a", "", "c"};
        QTest::newRow("empty in the middle")
            << QByteArray("Items=3\n1=a\n2=\n3=c\n") << QStringList{"a", "", "c"};
        // From here to "no count", a count that is zero, negative, unreadable or absent loads
        // nothing, even though the numbered keys exist. The keys are not counted as a substitute.
        QTest::newRow("zero") << "Items=0\n" + keys << QStringList{};
        QTest::newRow("negative") << "Items=-2\n" + keys << QStringList{};
        QTest::newRow("not a number") << "Items=three\n" + keys << QStringList{};
        QTest::newRow("empty count") << "Items=\n" + keys << QStringList{};
        QTest::newRow("no count") << keys << QStringList{};
        // The quotes keep the blanks in the value, so it is " 2 " that has to be understood as 2.
        QTest::newRow("blanks around the count") << "Items=\" 2 \"\n" + keys << QStringList{"a", "b"};
    }

    void loadListFollowsTheStoredCount()
    {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, entries);
        writeFile(SettingsStore::defaultFilePath(), "[trademarks]\n" + section);
        SettingsStore store;
        ListModel list(QStringLiteral("trademarks"));
        store.LoadListSetting(list, Section);
        QCOMPARE(list.entries(), entries);
    }

    void loadListAppendsAndStopsWhenTheListIsFull()
    {
        // The count is far larger than the keys present, as a damaged or mistyped file might have
        // it. Loading must end at the list's limit instead of following the count.
        writeFile(SettingsStore::defaultFilePath(), "[trademarks]\nItems=1000000\n1=first\n");
        SettingsStore store;
        ListModel list(QStringLiteral("l"));
        fill(list, {QStringLiteral("already there")});
        store.LoadListSetting(list, Section);
        // The limit applies to the whole list, including the entry that was there before loading.
        QCOMPARE(list.count(), ListModel::MaxEntries);
        QCOMPARE(list.at(0), QStringLiteral("already there"));
        QCOMPARE(list.at(1), QStringLiteral("first"));
        // Key 2 is missing from the file, so the place after "first" holds an empty entry, like
        // the rest up to the limit.
        QCOMPARE(list.at(2), QString());
    }

    void syncReportsAStoreThatCannotBeWritten()
    {
        writeFile(m_folders->work() + QStringLiteral("/plain-file"), "x");
        // The store's folder would have to be a regular file, which no file can be created
        // beneath. That fails whatever rights the test runs with, unlike a folder made read-only.
        SettingsStore store(m_folders->work() + QStringLiteral("/plain-file/Quorvane.conf"));
        store.WriteSetting(QStringLiteral("Settings"), QStringLiteral("name"), QStringLiteral("x"));
        // WriteSetting gives no sign of the failure here; the result of sync is what tells the
        // caller that nothing was saved.
        QVERIFY(!store.sync());
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
