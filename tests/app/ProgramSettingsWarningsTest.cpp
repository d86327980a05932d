/*
 * Writes a settings file by hand, lets a Program restore itself from it, and checks the warnings
 * kept for the start together with what reached the form. Each test gets its own TestFolders, so
 * the file at the store's default path has to be written before restore() runs. One test covers
 * lines that are skipped one by one, the other a file that is refused as a whole.
 */
#include "app/Program.h"
#include "settings/SettingsStore.h"
#include "support/RecordingEffects.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

void writeSettings(const QByteArray& text)
{
    const QString path = SettingsStore::defaultFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(text) == text.size());
}

} // namespace

// What the start says of a settings file edited by hand: the lines it left
// out, or why it could not read the file at all, line by line.
class ProgramSettingsWarningsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;

private Q_SLOTS:
    void init() { m_folders = std::make_unique<TestFolders>(); }
    void cleanup() { m_folders.reset(); }

    void linesThatAreNoSettingsAreSaidAndTheRestIsRead()
    {
        writeSettings(
            "[Settings]\ncompany=Acme, Inc.\nname: Ann\n[trademarks]\nItems=1\n1=Brightkettle\nx\ny\nz\n");
        RecordingEffects effects;
        Program program(effects);
        program.restore(nullptr);
        QCOMPARE(
            program.startWarnings(),
            QStringList{QStringLiteral("The settings file %1 has lines that are no settings (line 3: name: "
                                       "Ann; line 7: x; line 8: y; and 1 more): they were not read and are "
                                       "not kept when the settings are saved.")
                            .arg(SettingsStore::defaultFilePath())});
        QCOMPARE(program.form().Text1.text(), QStringLiteral("Acme, Inc."));
        QCOMPARE(program.form().trademarks.entries(), QStringList{QStringLiteral("Brightkettle")});
    }

    void aFileThatCannotBeReadIsSaidWithItsLine()
    {
        writeSettings("[trademarks]\nItems=1\n1=Brightkettle\n[Settings\ncompany=Acme\n");
        RecordingEffects effects;
        Program program(effects);
        program.restore(nullptr);
        QCOMPARE(program.startWarnings().size(), 1);
        const QString warning = program.startWarnings().constFirst();
        QVERIFY2(warning.startsWith(QStringLiteral("The settings file could not be read as settings (line 4: "
                                                   "[Settings is no section line); it was moved to ")),
                 qPrintable(warning));
        QVERIFY(program.form().trademarks.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ProgramSettingsWarningsTest)
#include "ProgramSettingsWarningsTest.moc"
