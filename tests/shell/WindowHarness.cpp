/*
 * Sets up what the window tests share: scripted dialog answers, caught desktop links, and a
 * program with its main window that can be opened, closed and restarted. Settings are stored
 * before open(), and restart() closes and opens again, so that the new window starts from what the
 * old one saved.
 */
#include "WindowHarness.h"

#include "shell/DesktopOpener.h"
#include "shell/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QTimer>

namespace qv::test {

// Reads the model, so rows scrolled out of sight count too.
QStringList rowsOf(const QListView* view)
{
    QStringList rows;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        rows << view->model()->index(row, 0).data().toString();
    }
    return rows;
}

OpenedUrls::OpenedUrls()
{
    for (const QString& scheme : {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")}) {
        // Links of these schemes now call open() on this object instead of starting a desktop
        // program.
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
}

// Qt would go on calling a destroyed receiver, so the handlers are removed first.
OpenedUrls::~OpenedUrls()
{
    for (const QString& scheme : {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")}) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

WindowHarness::WindowHarness()
{
    qputenv("QUORVANE_DATA_DIR", QUORVANE_TEST_DATA_DIR);
    Dialogs::scriptAnswers(true);
    Dialogs::clearLog();
    DesktopOpener::useUrlHandlers(true);
}

WindowHarness::~WindowHarness()
{
    // The window refers to the program, so it has to go first.
    m_window.reset();
    m_program.reset();
    Dialogs::clearLog();
    DesktopOpener::useUrlHandlers(false);
}

void WindowHarness::storeSettings(const std::function<void(MainForm&, EngineHosts&)>& fill)
{
    SettingsStore store;
    MainForm form;
    EngineHosts hosts;
    fill(form, hosts);
    saveSettings(store, form, hosts, nullptr);
    QVERIFY(store.sync());
}

void WindowHarness::open()
{
    // Built in order of dependence: the program needs the effects, and the window needs both.
    m_effects = std::make_unique<WidgetEffects>();
    m_program = std::make_unique<Program>(*m_effects);
    m_window = std::make_unique<MainWindow>(*m_program, *m_effects);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

bool WindowHarness::close()
{
    const bool closed = m_window->close();
    // A window may refuse to close; everything is then kept and the caller gets false.
    if (closed) {
        m_window.reset();
        m_program.reset();
        m_effects.reset();
    }
    return closed;
}

void WindowHarness::restart()
{
    QVERIFY(close());
    open();
}

QStringList WindowHarness::entriesOf(const QString& listName)
{
    MainForm& f = form();
    for (const ListModel* list : {&f.trademarks, &f.spiderSites, &f.level1, &f.level2, &f.excluded,
                                  &f.listNewText, &f.listCurrentText, &f.listRemovedText, &f.listReturnedText,
                                  &f.results, &f.listNew, &f.listCurrent, &f.listRemoved, &f.listReturned}) {
        if (list->name() == listName) {
            return list->entries();
        }
    }
    // An unknown name gives a row that says so, which then shows in the failed comparison.
    return {QStringLiteral("(no list named %1)").arg(listName)};
}

void WindowHarness::clickRow(const QString& listName, int row)
{
    auto* view = find<QListView>(listName);
    QVERIFY2(view != nullptr, qPrintable(listName));
    const QModelIndex index = view->model()->index(row, 0);
    // The row must be in view, or the click would miss the viewport.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

bool WindowHarness::inDialogOf(const QString& entryName, const std::function<void(QDialog&)>& act)
{
    bool opened = false;
    // Set before the trigger below, which does not return while the modal dialog is open; the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        opened = true;
        act(*dialog);
        // A dialog left open would keep trigger() from returning, so it is rejected, which counts
        // as Cancel.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    auto* entry = m_window->findChild<QAction*>(entryName);
    if (entry == nullptr) {
        return false;
    }
    entry->trigger();
    return opened;
}

} // namespace qv::test
