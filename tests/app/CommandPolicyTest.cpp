#include "app/CommandPolicy.h"

#include <QTest>

using namespace qv;

// What the window's commands may do while a search runs is the program's to
// decide; the window only enables and disables them.
class CommandPolicyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandsWaitForTheSearch_data()
    {
        QTest::addColumn<WindowCommand>("command");
        QTest::addColumn<SearchPhase>("phase");
        QTest::addColumn<bool>("allowed");
        const struct
        {
            const char* name;
            WindowCommand command;
        } commands[] = {{"Start Search", WindowCommand::StartSearch},
                        {"New Session", WindowCommand::NewSession},
                        {"Save Results Page", WindowCommand::SaveResultsPage},
                        {"Export Results", WindowCommand::ExportResults},
                        {"Clear Database", WindowCommand::ClearDatabase},
                        {"a Tools dialog", WindowCommand::ChangeSettings}};
        for (const auto& [name, command] : commands) {
            const bool isSave = command == WindowCommand::SaveResultsPage;
            QTest::addRow("%s, no search", name) << command << SearchPhase::Idle << true;
            // Only the report of the last search may be copied while links are gathered.
            QTest::addRow("%s, gathering", name) << command << SearchPhase::Gathering << isSave;
            QTest::addRow("%s, verifying", name) << command << SearchPhase::Verifying << false;
        }
    }

    void commandsWaitForTheSearch()
    {
        QFETCH(WindowCommand, command);
        QFETCH(SearchPhase, phase);
        QFETCH(bool, allowed);
        QCOMPARE(mayRun(command, phase), allowed);
    }
};

QTEST_GUILESS_MAIN(CommandPolicyTest)
#include "CommandPolicyTest.moc"
