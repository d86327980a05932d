/*
 * Builds the main window around a Program and turns menu choices, button clicks and window events
 * into calls on it. Commands that a search may hold back ask mayRun() when they are chosen,
 * besides being greyed by refreshCommands(), because events still arrive while startSearch() is
 * inside Command1_Click(). A close asked for during a search is put off by closeEvent() and
 * carried out by startSearch() once the search has returned. Slots run through guarded(), so a
 * failing command does not throw into the event loop.
 */
#include "shell/MainWindow.h"

#include "app/Program.h"
#include "app/ProgramFiles.h"
#include "core/ListCommands.h"
#include "notify/SecretStore.h"
#include "report/ReportCopy.h"
#include "shell/AboutDialog.h"
#include "shell/BusyCaption.h"
#include "shell/ClipPlayer.h"
#include "shell/DesktopOpener.h"
#include "shell/Dialogs.h"
#include "shell/EvidenceDialog.h"
#include "shell/FramePacer.h"
#include "shell/Guarded.h"
#include "shell/NotificationsDialog.h"
#include "shell/ObjectNames.h"
#include "shell/PageEvidenceDialog.h"
#include "shell/ResultsFile.h"
#include "shell/ScheduleDialog.h"
#include "shell/SearchSourcesDialog.h"
#include "shell/SettingsWriting.h"
#include "shell/StatusClock.h"
#include "shell/Tabs.h"
#include "shell/WebAccessDialog.h"
#include "shell/WidgetEffects.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace qv {

namespace {

// With CustomizeWindowHint the frame has just the parts named here, so there is no maximize
// button.
constexpr Qt::WindowFlags FixedFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowCloseButtonHint;

} // namespace

MainWindow::MainWindow(Program& program, WidgetEffects& effects, QWidget* parent)
    : QMainWindow(parent, FixedFrame), m_program(program), m_effects(effects), m_placement(*this)
{
    setObjectName(objectNames::frmMain);
    setWindowTitle(QStringLiteral("Quorvane"));
    // The elements are restored before any view is bound to them, so that
    // full lists are shown at once instead of one appended row at a time.
    m_program.restore(&m_placement);
    // The opener exists before the lambda below is handed to the program, which uses it to open
    // reports.
    m_opener = new DesktopOpener(this);
    m_program.setReportOpener(
        [this](const QString& report) { m_opener->open(QStringLiteral("The report"), report); });
    buildMenus();
    buildTabs();
    buildStatusBar();
    // Comes after buildTabs() and buildStatusBar(), because it hands out m_search's widgets and
    // m_statusPanel, which those two create.
    attachEffects();
    m_pacer = new FramePacer(*this);
    // The window starts on the Results tab with its first panel in front.
    SSTab1->setCurrentWidget(m_results);
    m_results->TabStrip2->setCurrentIndex(0);
    m_results->showSelectedPanel();
}

MainWindow::~MainWindow()
{
    // The effects are held by reference and may outlive the window. The child widgets are deleted
    // after this body, in the base class's destructor, so their pointers are replaced by an empty
    // set while they still exist.
    m_effects.attach({});
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(objectNames::mnuFile);
    // Adds one menu item that runs a member function without arguments. The command is captured by
    // value, as the lambda outlives this call, and runs inside guarded() because it is called as a
    // slot.
    auto add = [this](QMenu* menu, const QString& name, const QString& text, auto command) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, command] { guarded([&] { (this->*command)(); }); });
        return action;
    };
    QAction* newSession =
        add(file, objectNames::mnuNewSession, QStringLiteral("&New Session"), &MainWindow::newSession);
    QAction* save = add(file, objectNames::mnuSaveResults, QStringLiteral("&Save Results Page"),
                        &MainWindow::saveResultsPage);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* exportResults = add(file, objectNames::mnuExportResults, QStringLiteral("&Export Results..."),
                                 &MainWindow::exportResults);
    file->addSeparator();
    QAction* clear = add(file, objectNames::mnuClearDatabase, QStringLiteral("&Clear Database"),
                         &MainWindow::clearDatabase);
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(objectNames::mnuExit);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    // The actions refreshCommands() enables or greys, each with the command whose rule decides.
    // The Tools items are appended further down; Exit, View and Help items are left out and stay
    // enabled.
    m_searchDependent = {{newSession, WindowCommand::NewSession},
                         {save, WindowCommand::SaveResultsPage},
                         {exportResults, WindowCommand::ExportResults},
                         {clear, WindowCommand::ClearDatabase}};
    // Brings the enabled states up to date just before the File menu opens, since what is allowed
    // can change without a search starting or ending.
    connect(file, &QMenu::aboutToShow, this, [this] { guarded([&] { refreshCommands(); }); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(objectNames::mnuView);
    m_statusBarAction =
        add(view, objectNames::mnuStatusBar, QStringLiteral("Status &Bar"), &MainWindow::toggleStatusBar);
    m_statusBarAction->setCheckable(true);
    // setChecked() does not emit triggered, so this sets the tick without running
    // toggleStatusBar().
    m_statusBarAction->setChecked(true);
    view->addSeparator();
    add(view, objectNames::mnuRefresh, QStringLiteral("&Refresh"), &MainWindow::refresh);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(objectNames::mnuTools);
    // A braced list is evaluated from left to right, so the items appear in the menu in the order
    // written here. All five share the ChangeSettings rule.
    for (QAction* tool :
         {add(tools, objectNames::mnuWebAccess, QStringLiteral("&Web Access..."), &MainWindow::openWebAccess),
          add(tools, objectNames::mnuSearchSources, QStringLiteral("&Search Sources..."),
              &MainWindow::openSearchSources),
          add(tools, objectNames::mnuSchedule, QStringLiteral("S&chedule..."), &MainWindow::openSchedule),
          add(tools, objectNames::mnuNotifications, QStringLiteral("&Notifications..."),
              &MainWindow::showNotifications),
          add(tools, objectNames::mnuEvidence, QStringLiteral("&Evidence..."),
              &MainWindow::openEvidenceSettings)}) {
        m_searchDependent.append({tool, WindowCommand::ChangeSettings});
    }
    tools->addSeparator();
    // Shares the rule of Export Results, the same one openPageEvidence() asks for when it is
    // chosen.
    m_searchDependent.append({add(tools, objectNames::mnuPageEvidence, QStringLiteral("&Page Evidence..."),
                                  &MainWindow::openPageEvidence),
                              WindowCommand::ExportResults});

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(objectNames::mnuHelp);
    add(help, objectNames::mnuHelpContents, QStringLiteral("&Help.."), &MainWindow::openHelp);
    add(help, objectNames::mnuAbout, QStringLiteral("&About Quorvane.."), &MainWindow::showAbout);
}

void MainWindow::buildTabs()
{
    MainForm& form = m_program.form();
    SSTab1 = new QTabWidget;
    SSTab1->setObjectName(objectNames::SSTab1);
    SSTab1->setUsesScrollButtons(false);
    SSTab1->setDocumentMode(false);
    // These two tabs are kept in members because their buttons are connected below and
    // attachEffects() and openPageEvidence() reach into them. The order of the addTab() calls is
    // the order on screen.
    m_search = new SearchTab(form);
    m_results = new ResultsTab(form);
    SSTab1->addTab(new SignInTab(form), QStringLiteral("Sign In"));
    SSTab1->addTab(new SetupTab(form), QStringLiteral("Setup"));
    SSTab1->addTab(new NewsgroupsTab(form), QStringLiteral("Newsgroups"));
    SSTab1->addTab(new PreferencesTab(form), QStringLiteral("Preferences"));
    SSTab1->addTab(m_search, QStringLiteral("Search"));
    SSTab1->addTab(m_results, QStringLiteral("Results"));
    setCentralWidget(SSTab1);

    // The whole search runs inside this click's slot, so the Stop button's click is handled while
    // this one has not yet returned.
    connect(m_search->Command1, &QPushButton::clicked, this, [this] { guarded([&] { startSearch(); }); });
    connect(m_search->Command3, &QPushButton::clicked, this, [this] { guarded([&] { stopSearch(); }); });
    connect(m_results->Command2, &QPushButton::clicked, this, [this] { guarded([&] { viewFullReport(); }); });
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(objectNames::StatusBar);
    bar->setSizeGripEnabled(false);
    auto* statusPlace = new BusyCaption(objectNames::panelStatus, QStringLiteral("Status"));
    m_statusPanel = statusPlace->caption();
    // Stretch 1 gives the status text the width the clocks leave. Permanent widgets stand at the
    // right and are not covered by temporary messages.
    bar->addWidget(statusPlace, 1);
    bar->addPermanentWidget(new StatusClock(StatusClock::Date));
    bar->addPermanentWidget(new StatusClock(StatusClock::Time));
}

void MainWindow::attachEffects()
{
    WidgetEffects::Widgets widgets;
    widgets.window = this;
    widgets.statusBar = statusBar();
    widgets.statusPanel = m_statusPanel;
    widgets.progressLabel = m_search->ProgressLabel;
    widgets.searchAnim = m_search->searchAnim;
    widgets.Animation2 = m_search->Animation2;
    widgets.Command1 = m_search->Command1;
    widgets.Command3 = m_search->Command3;
    m_effects.attach(widgets);
    // The search goes through all descendants, so list views on every tab are found. Views with
    // another kind of model, or none, give a null cast and are passed over.
    for (QListView* view : findChildren<QListView*>()) {
        if (auto* list = qobject_cast<ListModel*>(view->model())) {
            m_effects.attachList(*list, view);
        }
    }
}

// Takes the phase as an argument so that startSearch() can grey the commands before the program
// itself has entered the search.
void MainWindow::refreshCommands(SearchPhase phase)
{
    for (const auto& [action, command] : m_searchDependent) {
        action->setEnabled(mayRun(command, phase));
    }
}

void MainWindow::refreshCommands()
{
    refreshCommands(m_program.searchPhase());
}

// Runs a whole search and returns when it is over. The question to mayRun() comes first, since a
// further start can be asked for while an earlier call is still on the stack.
void MainWindow::startSearch()
{
    if (!m_program.mayRun(WindowCommand::StartSearch)) {
        return;
    }
    {
        // Ties the window's search state to a scope, so that pacing ends and the commands come
        // back even when Command1_Click() throws. The inner block ends before the lines below it,
        // so a closing window or a message box finds the normal state restored.
        struct SearchRunning
        {
            MainWindow& window;
            explicit SearchRunning(MainWindow& w) : window(w)
            {
                window.refreshCommands(SearchPhase::Gathering);
                window.m_pacer->start();
            }
            ~SearchRunning()
            {
                // Stopping the pacer first paints what was still waiting; the commands are then
                // set by the phase the program reports now, not by a fixed one.
                window.m_pacer->stop();
                window.refreshCommands();
            }
        } running(*this);
        m_program.Command1_Click();
    }
    // Set by closeEvent() when it had to refuse. This close() goes through closeEvent() again, now
    // with the search ended, and the warnings are not shown in that case.
    if (m_closeAfterSearch) {
        close();
        return;
    }
    // What the search survived but the user must know, once it has ended.
    sayInOneMessage(m_program.searchWarnings());
}

void MainWindow::showStartWarnings()
{
    sayInOneMessage(m_program.startWarnings());
}

void MainWindow::sayInOneMessage(const QStringList& lines)
{
    // Two warnings make one box with two lines; an empty list makes no box.
    if (!lines.isEmpty()) {
        Dialogs::message(this, lines.join(QLatin1Char('\n')), QString(), MessageButtons::Ok);
    }
}

void MainWindow::stopSearch()
{
    // Arrives as an event while startSearch() waits in Command1_Click(). It passes the request on
    // and leaves the tidying up to startSearch().
    m_program.Command3_Click();
}

void MainWindow::viewFullReport()
{
    // Before the first report the desktop would open a browser on a page
    // that is not there: nothing happens instead.
    if (!QFileInfo::exists(m_program.reportPath())) {
        return;
    }
    m_opener->open(QStringLiteral("The report"), m_program.reportPath());
}

void MainWindow::showNotifications()
{
    if (!m_program.mayRun(WindowCommand::ChangeSettings)) {
        return;
    }
    // Declared before the dialog, which keeps a reference to it, so that it is destroyed after the
    // dialog.
    SecretStore secrets;
    NotificationsDialog dialog(m_program.store(), secrets, this);
    dialog.exec();
}

void MainWindow::newSession()
{
    if (!m_program.mayRun(WindowCommand::NewSession)) {
        return;
    }
    startNewSession(m_program.form());
}

void MainWindow::clearDatabase()
{
    if (!m_program.mayRun(WindowCommand::ClearDatabase)) {
        return;
    }
    const MessageAnswer answer = Dialogs::message(
        this, QStringLiteral("This will clear all results of all searches  Do you wish to proceed?"),
        QStringLiteral("Erase Database?"), MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes) {
        return;
    }
    // An empty string means success. On failure the method returns before startNewSession(), so
    // the elements are not reset while the database could not be cleared.
    const QString failure = m_program.clearDatabase();
    if (!failure.isEmpty()) {
        Dialogs::message(this, failure, QString(), MessageButtons::Ok);
        return;
    }
    startNewSession(m_program.form());
}

void MainWindow::saveResultsPage()
{
    if (!m_program.mayRun(WindowCommand::SaveResultsPage)) {
        // Ctrl+S works without the File menu opening, so the action can still be enabled from an
        // earlier state. The refusal is used to set the states right.
        refreshCommands();
        return;
    }
    // m_lastSaveName is read into the request as the proposed name and also passed by reference,
    // so that writeChosenFile() can replace it for the next time.
    writeChosenFile(saveResultsRequest(), m_lastSaveName, [this](const Dialogs::ChosenFile& chosen) {
        return copyReport(m_program.reportPath(), chosen.fileName);
    });
}

// Asks for the file, remembers the name for the next time, writes it and
// says why when that failed.
void MainWindow::writeChosenFile(const Dialogs::SaveRequest& request, QString& lastName,
                                 const std::function<QString(const Dialogs::ChosenFile& chosen)>& write)
{
    const Dialogs::ChosenFile chosen = Dialogs::saveFile(this, request);
    // An empty name means no file was chosen: nothing is written and the remembered name stays.
    if (chosen.fileName.isEmpty()) {
        return;
    }
    // Remembered before the writing, so a failed attempt still proposes this name when the user
    // tries again.
    lastName = chosen.fileName;
    const QString failure = write(chosen);
    if (!failure.isEmpty()) {
        Dialogs::message(this, failure, QString(), MessageButtons::Ok);
    }
}

Dialogs::SaveRequest MainWindow::saveResultsRequest() const
{
    Dialogs::SaveRequest request;
    request.title = QStringLiteral("Save File");
    request.filterName = QStringLiteral("HTML");
    request.pattern = QStringLiteral("*.htm*");
    request.defaultSuffix = QStringLiteral("htm");
    request.proposedName = m_lastSaveName;
    return request;
}

void MainWindow::exportResults()
{
    if (!m_program.mayRun(WindowCommand::ExportResults)) {
        return;
    }
    writeChosenFile(exportResultsRequest(), m_lastExportName, [this](const Dialogs::ChosenFile& chosen) {
        // The format follows the suffix the file dialog reports, not the text of the name. Just
        // "csv" gives CSV; anything else, an empty suffix included, gives JSON.
        const ResultsFormat format =
            chosen.suffix == QLatin1String("csv") ? ResultsFormat::Csv : ResultsFormat::Json;
        return writeResultsFile(m_program, chosen.fileName, format);
    });
}

Dialogs::SaveRequest MainWindow::exportResultsRequest() const
{
    Dialogs::SaveRequest request;
    request.title = QStringLiteral("Export Results");
    request.filterName = QStringLiteral("JSON");
    request.pattern = QStringLiteral("*.json");
    request.defaultSuffix = QStringLiteral("json");
    request.proposedName = m_lastExportName;
    // The suffix "csv" here is the one exportResults() compares with, so the two must change
    // together.
    request.otherTypes = {{QStringLiteral("CSV"), QStringLiteral("*.csv"), QStringLiteral("csv")}};
    return request;
}

void MainWindow::toggleStatusBar()
{
    // Qt flips a checkable action before it emits triggered, so isChecked() is already the state
    // the user wants.
    statusBar()->setVisible(m_statusBarAction->isChecked());
}

void MainWindow::refresh()
{
    // repaint() asks for painting at once, where update() would queue it.
    repaint();
}

void MainWindow::openHelp()
{
    m_opener->open(QStringLiteral("The help page"), helpPagePath());
}

void MainWindow::showAbout()
{
    AboutDialog about(this);
    // The size must be final before the centre is worked out. With the window's centre at (600,
    // 400) and a dialog of 400 by 300, whose rect centre is (199, 149), the dialog goes to (401,
    // 251).
    about.adjustSize();
    about.move(frameGeometry().center() - about.rect().center());
    about.exec();
}

// The tools edit the settings store, which the next Start Search reads.
void MainWindow::openWebAccess()
{
    if (m_program.mayRun(WindowCommand::ChangeSettings)) {
        WebAccessDialog(m_program.store(), this).exec();
    }
}

void MainWindow::openEvidenceSettings()
{
    if (m_program.mayRun(WindowCommand::ChangeSettings)) {
        EvidenceDialog(m_program.store(), this).exec();
    }
}

// Finds the page through the panel in front: the panel's index picks a result group, the group
// picks two lists of the form, and the selected row picks the page.
void MainWindow::openPageEvidence()
{
    if (!m_program.mayRun(WindowCommand::ExportResults)) {
        return;
    }
    const int shown = m_results->TabStrip2->currentIndex();
    // The index is -1 when no panel is current. Panels are matched to resultGroups() by position,
    // so their orders must agree.
    if (shown < 0 || shown >= int(resultGroups().size())) {
        return;
    }
    const ResultGroupInfo& group = resultGroups().at(std::size_t(shown));
    // pages and texts are pointers to members of the form, so one piece of code serves every
    // group. A row means the same entry in both lists.
    const ListModel& pages = m_program.form().*group.pages;
    const ListModel& texts = m_program.form().*group.texts;
    const int row = pages.selected();
    // A negative row means no selection and is tested first, so at() is not called with it.
    // Keyword header rows share the lists with the pages but are not pages themselves.
    if (row < 0 || isKeywordHeader(pages.at(row), texts.at(row))) {
        Dialogs::message(this, QStringLiteral("Select a page on the Results tab first."),
                         QStringLiteral("Page Evidence"), MessageButtons::Ok);
        return;
    }
    PageEvidenceDialog(pages.at(row), m_program.database(), this).exec();
}

void MainWindow::openSearchSources()
{
    if (m_program.mayRun(WindowCommand::ChangeSettings)) {
        SearchSourcesDialog(m_program.store(), m_program.form(), this).exec();
    }
}

void MainWindow::openSchedule()
{
    if (m_program.mayRun(WindowCommand::ChangeSettings)) {
        ScheduleDialog(QCoreApplication::applicationFilePath(), QDir::currentPath(), this).exec();
    }
}

void MainWindow::endWithDesktopSession()
{
    // During a search close() may be refused until the search ends, so the settings are saved here
    // first. Without a search closeEvent() does the saving. The guard lets close() run even if
    // this save throws.
    if (m_program.isSearching()) {
        guarded([&] { m_program.save(&m_placement); });
    }
    close();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window can be shown many times, for instance after being minimized; the flag keeps the
    // preparation to the first.
    if (!m_clipsPrepared) {
        m_clipsPrepared = true;
        // A zero timer fires once control is back in the event loop, so the window is not held up.
        // With this as its context, it is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this] { m_effects.prepareClips(); });
    }
}

// Either puts the close off because a search still runs, or closes the other windows, saves and
// lets this one go.
void MainWindow::closeEvent(QCloseEvent* event)
{
    guarded([&] {
        if (!m_program.stopForClose()) {
            // The search runs below this call: the window closes once it
            // has ended.
            m_closeAfterSearch = true;
            // A close event arrives accepted, so without ignore() the window would close above the
            // running search.
            event->ignore();
            return;
        }
        // topLevelWidgets() returns a list of its own, so closing windows inside the loop does not
        // disturb it. Hidden windows are left alone.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != this && window->isVisible()) {
                window->close();
            }
        }
        // A failed save is told to the user but does not keep the window open.
        if (!m_program.save(&m_placement)) {
            saySettingsNotSaved(this, m_program.store());
        }
        event->accept();
    });
}

} // namespace qv
