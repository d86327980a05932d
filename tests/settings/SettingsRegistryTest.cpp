/*
 * Checks the table of registered settings against three things: the README's examples, hand-made
 * Markdown samples, and the helpers that turn a key into section, name and default. The free
 * functions form a chain: unregisteredInDocument cuts a text into sections and keys,
 * isRegisteredSection and isRegistered judge them, and keyMatches compares a key with a pattern
 * from the table. Problems come back as text lines in a fixed order, so an empty list means that
 * nothing unknown was found. The sample documents test that same chain, which is what gives the
 * README check its weight.
 */
#include "settings/SettingsRegistry.h"

#include "core/EngineHosts.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace qv;

// Lets a SettingKey travel through a QTest data column and QFETCH in patternsAreFilledIn. The
// macro has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(qv::SettingKey)

namespace {

QString textOf(std::string_view text)
{
    // The size is passed along because a string_view need not end in a NUL.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isListSection(const QString& section)
{
    for (const PersistedList& persisted : persistedLists()) {
        if (section == QLatin1String(persisted.section)) {
            return true;
        }
    }
    return false;
}

// Whether a key as it stands in the file is an instance of a registered
// key pattern: "Name3" of "Name<k>", "yahoo" of "<engine>".
bool keyMatches(const QString& pattern, const QString& key)
{
    // Engine names are looked up in the catalogue, as no number pattern could describe them. The
    // test comes before the regular expression, which would take "<engine>" literally.
    if (pattern == QLatin1String("<engine>")) {
        return EngineHosts::keys().contains(key);
    }
    QString expression = QRegularExpression::escape(pattern);
    // Escaping has already turned "Name<k>" into "Name\<k\>", so the replacement must look for the
    // escaped form. The number has no leading zero: "Name12" matches, "Name0" and "Name01" do not.
    expression.replace(QStringLiteral("\\<k\\>"), QStringLiteral("[1-9][0-9]*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(key).hasMatch();
}

bool isRegistered(const QString& section, const QString& key)
{
    // "<list>" stands in the table as a section name, so without this check a document that
    // literally writes [<list>] would match its rows.
    if (section.startsWith(QLatin1Char('<'))) {
        return false;
    }
    // Sections of persisted lists have no rows under their own names; they share those of
    // "<list>". A key "1" in [new_sites_text] is therefore compared with the "<list>" patterns.
    const QString registeredSection = isListSection(section) ? QStringLiteral("<list>") : section;
    for (const SettingKeyInfo& row : SettingKeys) {
        if (textOf(row.section) == registeredSection && keyMatches(textOf(row.key), key)) {
            return true;
        }
    }
    return false;
}

bool isRegisteredSection(const QString& section)
{
    if (isListSection(section)) {
        return true;
    }
    for (const SettingsSectionInfo& info : SettingsSections) {
        // Pattern names in the table are refused here too, so that isRegisteredSection and
        // isRegistered agree about "[<list>]".
        if (textOf(info.name) == section && !section.startsWith(QLatin1Char('<'))) {
            return true;
        }
    }
    return false;
}

// Every section and key of the ```ini examples of a Markdown text, and every
// section named in backticks ("section `[Engines]`"), that the registry does
// not know: one line each.
QStringList unregisteredInDocument(const QString& markdown)
{
    QStringList problems;
    // The lazy group ends a block at the first closing fence; a greedy one would run on to the
    // last fence of the document. The option lets the dot cross line breaks.
    static const QRegularExpression iniBlock(QStringLiteral("```ini\\n(.*?)```"),
                                             QRegularExpression::DotMatchesEverythingOption);
    for (auto blocks = iniBlock.globalMatch(markdown); blocks.hasNext();) {
        // The section starts empty for each block, so a heading in one example does not carry over
        // to the next.
        QString section;
        for (const QString& line : blocks.next().captured(1).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char('['))) {
                // For "[Proxy]" the bracket closes at index 6, so five characters from index 1 are
                // taken: "Proxy".
                section = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
                if (!isRegisteredSection(section)) {
                    problems << QStringLiteral("[%1]").arg(section);
                }
            } else if (const QString key = line.section(QLatin1Char('='), 0, 0);
                       !isRegistered(section, key)) {
                problems << QStringLiteral("[%1] %2").arg(section, key);
            }
        }
    }
    static const QRegularExpression namedSection(QStringLiteral("`\\[([^\\]`]+)\\]`"));
    // A second pass over the whole text, so its findings follow those of the blocks, wherever the
    // names stand in the document.
    for (auto named = namedSection.globalMatch(markdown); named.hasNext();) {
        const QString section = named.next().captured(1);
        if (!isRegisteredSection(section)) {
            problems << QStringLiteral("`[%1]`").arg(section);
        }
    }
    return problems;
}

} // namespace

class SettingsRegistryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theReadmesSettingsExamplesUseRegisteredKeys()
    {
        QFile readme(QStringLiteral(QUORVANE_README));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        // A README without ini blocks would also give an empty problem list. Requiring two known
        // examples keeps the final check from passing on nothing.
        QVERIFY(text.contains(QStringLiteral("```ini\n[WebAccess]\n")));
        QVERIFY(text.contains(QStringLiteral("```ini\n[SearchSources]\n")));
        const QStringList problems = unregisteredInDocument(text);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void documentsAreJudged_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("known keys and rows")
            << "```ini\n[WebAccess]\nModernWeb=1\n[SearchSources]\nItems=1\nName1=a\nAddress12=b\n"
               "[Engines]\nyahoo=127.0.0.1:8080\n[new_sites_text]\nItems=1\n1=x\n```\n"
               "section `[Engines]` and `[Notifications]`"
            << QStringList();
        QTest::newRow("a key of another section")
            << "```ini\n[WebAccess]\nModernWeb=1\nCommand=x\n```" << QStringList{"[WebAccess] Command"};
        QTest::newRow("a misspelt key")
            << "```ini\n[Notifications]\nMailto=me@example.org\n```" << QStringList{"[Notifications] Mailto"};
        QTest::newRow("a row key without its number")
            << "```ini\n[SearchSources]\nName=a\nName0=b\n```"
            << QStringList{"[SearchSources] Name", "[SearchSources] Name0"};
        QTest::newRow("an engine the catalogue lacks")
            << "```ini\n[Engines]\ngoogle=www.google.com\n```" << QStringList{"[Engines] google"};
        // Pins the order of the result: heading, key below it, then the name from the running
        // text, which the second pass adds.
        QTest::newRow("an unknown section, in a block and in the text")
            << "```ini\n[Proxy]\nHost=x\n```\nsee `[Archive]`"
            << QStringList{"[Proxy]", "[Proxy] Host", "`[Archive]`"};
        QTest::newRow("the pattern names are no sections")
            << "```ini\n[<list>]\nItems=1\n```" << QStringList{"[<list>]", "[<list>] Items"};
    }

    void documentsAreJudged()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, expected);
        QCOMPARE(unregisteredInDocument(markdown), expected);
    }

    void everyKeyIsRegisteredOnce()
    {
        QSet<QString> seen;
        for (const SettingKeyInfo& row : SettingKeys) {
            // Section and key are joined because a key name alone may occur in several sections;
            // the pair is what must be unique.
            const QString name = textOf(row.section) + QLatin1Char('/') + textOf(row.key);
            QVERIFY2(!seen.contains(name), qPrintable(name));
            seen.insert(name);
            QVERIFY2(!row.meaning.empty(), qPrintable(name));
        }
        QSet<QString> sections;
        for (const PersistedList& persisted : persistedLists()) {
            // Two lists with one section would overwrite each other's count and numbered entries.
            QVERIFY(!sections.contains(QLatin1String(persisted.section)));
            sections.insert(QLatin1String(persisted.section));
        }
    }

    void patternsAreFilledIn_data()
    {
        QTest::addColumn<SettingKey>("key");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("defaultValue");

        QTest::newRow("a plain key") << SettingKey::Timeout << QString() << "Settings"
                                     << "timeout"
                                     << "20";
        // The part replaces the placeholder in the key name: "12" gives "Address12". Plain keys
        // get an empty part.
        QTest::newRow("a row key") << SettingKey::SourceAddress << "12"
                                   << "SearchSources"
                                   << "Address12"
                                   << "";
        QTest::newRow("an engine") << SettingKey::EngineHost << "lycos"
                                   << "Engines"
                                   << "lycos"
                                   << "";
        // settingSection gives back the pattern "<list>" here, not a usable section. The real name
        // of a list's section comes from persistedSection.
        QTest::newRow("a list entry") << SettingKey::ListEntry << "3"
                                      << "<list>"
                                      << "3"
                                      << "";
        QTest::newRow("a default of words") << SettingKey::NotifyGroups << QString() << "Notifications"
                                            << "Groups"
                                            << "new returned";
    }

    void patternsAreFilledIn()
    {
        QFETCH(SettingKey, key);
        QFETCH(QString, part);
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(QString, defaultValue);
        QCOMPARE(settingSection(key), section);
        QCOMPARE(settingKeyName(key, part), name);
        QCOMPARE(settingDefault(key), defaultValue);
    }

    void listSectionsAreFoundByTheirList()
    {
        QCOMPARE(persistedSection(&MainForm::listReturnedText), QStringLiteral("returned_sites_text"));
        QCOMPARE(persistedSection(&MainForm::results), QStringLiteral("results"));
        // An empty result marks a list that has no section in the settings file.
        QCOMPARE(persistedSection(&MainForm::spiderSites), QString());
    }
};

QTEST_GUILESS_MAIN(SettingsRegistryTest)
#include "SettingsRegistryTest.moc"
