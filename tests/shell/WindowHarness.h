#pragma once

#include "app/Program.h"
#include "shell/MainWindow.h"
#include "shell/WidgetEffects.h"
#include "support/TestFolders.h"

#include <QDialog>
#include <QListView>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>

namespace qv::test {

// The entries a list view shows, in order.
QStringList rowsOf(const QListView* view);

// Records what the window asks the desktop to open, instead of opening it.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    OpenedUrls();
    ~OpenedUrls() override;
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

// The real main window on a fresh, temporary world: settings store, working
// folder and data folder of its own, message boxes and file dialogs answered
// through the dialog script, desktop "Open" requests recorded.
class WindowHarness
{
public:
    WindowHarness();
    ~WindowHarness();

    // Writes the settings store that the next open() restores.
    void storeSettings(const std::function<void(MainForm&, EngineHosts&)>& fill);
    // Creates the window (restoring the store) and shows it.
    void open();
    // Closes the window as its close box does; it is destroyed once closed.
    bool close();
    // close() then open(): a restart of the program.
    void restart();

    MainWindow& window() { return *m_window; }
    Program& program() { return *m_program; }
    MainForm& form() { return m_program->form(); }
    const TestFolders& folders() const { return m_folders; }
    OpenedUrls& opened() { return m_opened; }

    template <typename Widget> Widget* find(const QString& objectName)
    {
        return m_window ? m_window->findChild<Widget*>(objectName) : nullptr;
    }
    // The entries of the list element of that name, as the element holds
    // them (a hidden list has no view that shows them).
    QStringList entriesOf(const QString& listName);
    // Selects a row of a list as a click on it does.
    void clickRow(const QString& listName, int row);
    // Chooses the menu entry of that name and runs `act` on the modal dialog
    // it opens, which is then cancelled unless `act` closed it; false when no
    // dialog opened.
    bool inDialogOf(const QString& entryName, const std::function<void(QDialog&)>& act);

private:
    TestFolders m_folders;
    OpenedUrls m_opened;
    std::unique_ptr<WidgetEffects> m_effects;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace qv::test
