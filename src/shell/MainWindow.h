#pragma once

#include "app/CommandPolicy.h"
#include "shell/Dialogs.h"
#include "shell/WindowPlacement.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QTabWidget;

namespace qv {

class DesktopOpener;
class FramePacer;
class Program;
class ResultsTab;
class SearchTab;
class WidgetEffects;

// frmMain: the six tabs, the menus and the status bar, a view of the
// program's elements. Creating it restores the elements; closing it saves
// them. A search runs inside the Start Search click and lets window events
// through, so every command here is safe to choose while one runs: see
// searchStateChanged for the ones that wait for the search to end.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(Program& program, WidgetEffects& effects, QWidget* parent = nullptr);
    ~MainWindow() override;

    // What File > Save Results Page asks the file dialog.
    Dialogs::SaveRequest saveResultsRequest() const;

    // What File > Export Results... asks the file dialog.
    Dialogs::SaveRequest exportResultsRequest() const;
    void writeChosenFile(const Dialogs::SaveRequest& request, QString& lastName,
                         const std::function<QString(const Dialogs::ChosenFile& chosen)>& write);

    // The File and View menus' commands.
    void newSession();
    void saveResultsPage();
    void exportResults();
    void clearDatabase();
    void toggleStatusBar();
    void refresh();
    void openHelp();
    void showAbout();
    // The Tools menu's dialogs.
    void openWebAccess();
    void openSearchSources();
    void openSchedule();
    void showNotifications();
    void openEvidenceSettings();
    // The timeline and evidence of the page selected on the Results tab's panel in front.
    void openPageEvidence();

    // Says, in one message, what the restore found wrong (a settings file
    // set aside, a database that cannot be used); nothing when all is well.
    void showStartWarnings();

    // The desktop session ends (logout, shutdown): the settings are saved at
    // once, since the session may not wait for a search to end, and the
    // window closes as its close button closes it.
    void endWithDesktopSession();

    // Start Search and Stop.
    void startSearch();
    void stopSearch();
    void viewFullReport();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The first show prepares the search's clips once the window idles.
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildTabs();
    void buildStatusBar();
    void attachEffects();
    // Enables the menu commands a search holds back, as the program allows
    // them in the phase (by default the search's phase now).
    void refreshCommands(SearchPhase phase);
    void refreshCommands();
    void sayInOneMessage(const QStringList& lines);

    Program& m_program;
    WidgetEffects& m_effects;
    WindowPlacement m_placement;
    QTabWidget* SSTab1 = nullptr; // the tab control of the six tabs
    SearchTab* m_search = nullptr;
    ResultsTab* m_results = nullptr;
    QLabel* m_statusPanel = nullptr;
    FramePacer* m_pacer = nullptr;
    DesktopOpener* m_opener = nullptr;
    QAction* m_statusBarAction = nullptr;
    QList<std::pair<QAction*, WindowCommand>> m_searchDependent;
    QString m_lastSaveName;
    QString m_lastExportName;
    bool m_closeAfterSearch = false;
    bool m_clipsPrepared = false;
};

} // namespace qv
