// Shows the real window and saves pictures of it. Run under a display
// (xvfb-run), see scripts/screenshots.sh.
//   quorvane_screenshots FOLDER           each tab, the splash, the About
//                                         box and the Tools menu's dialogs,
//                                         on sample settings of its own
//   quorvane_screenshots FOLDER --results the Results tab with each group and
//                                         the save dialog, on the settings and
//                                         working folder it is started with

#include "app/Program.h"
#include "core/EngineHosts.h"
#include "core/ListCommands.h"
#include "core/MainForm.h"
#include "markup/Markup.h"
#include "notify/NotificationSettings.h"
#include "notify/SecretStore.h"
#include "session/CatalogueSources.h"
#include "settings/WebAccessSettings.h"
#include "shell/AboutDialog.h"
#include "shell/ClipPlayer.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "shell/NotificationsDialog.h"
#include "shell/ScheduleDialog.h"
#include "shell/SearchSourcesDialog.h"
#include "shell/SplashWindow.h"
#include "shell/WebAccessDialog.h"
#include "shell/WidgetEffects.h"
#include "sources/ReadySources.h"
#include "sources/StoredSources.h"
#include "support/loopback/LoopbackWeb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QPixmap>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// Sample lists in place of what the store held (the running search's
// keyword among them), so that no entry stands twice.
void seed(qv::MainForm& form)
{
    qv::startNewSession(form);
    for (const char* keyword : {"Acme Widgets", "acme.com", "acme-logo.gif"}) {
        form.trademarks.append(QString::fromLatin1(keyword));
    }
    for (const char* site : {"www.acme.com", "acme.com", "partner.example"}) {
        form.excluded.append(QString::fromLatin1(site));
    }
    form.Text_name.setText(QStringLiteral("Pat Example"));
    form.Text1.setText(QStringLiteral("Acme Widgets Ltd."));
    // Each page's excerpt is kept as verification keeps it, escaped.
    auto group = [](qv::ListModel& list, qv::ListModel& twins, const QString& keyword,
                    const QList<QPair<QString, QString>>& pages) {
        list.append(QStringLiteral("**** ") + keyword + QLatin1Char(':'));
        twins.append(keyword);
        for (const auto& [page, text] : pages) {
            list.append(page);
            twins.append(qv::EscapeAngles(text));
        }
    };
    group(form.listNew, form.listNewText, QStringLiteral("Acme Widgets"),
          {{QStringLiteral("http://news.example/widgets/2026.html"),
            QStringLiteral("<title>Spring news</title></head><body><h1>New this spring</h1><p>The new range "
                           "from <b>Acme Widgets</b> arrives in March, in three sizes.</p>")},
           {QStringLiteral("http://forum.example/t/881"),
            QStringLiteral("<div class=post>Has anyone tried the Acme Widgets kettle yet?</div>")}});
    group(form.listCurrent, form.listCurrentText, QStringLiteral("Acme Widgets"),
          {{QStringLiteral("http://shop.example/acme"),
            QStringLiteral("<td>Acme Widgets at half price</td><td>this week only</td>")}});
    group(form.listRemoved, form.listRemovedText, QStringLiteral("Acme Widgets"),
          {{QStringLiteral("http://old.example/acme.html"), QStringLiteral("TM Removed from site")}});
    for (const char* page :
         {"http://www.search.example/Acme+Widgets", "http://news.example/widgets/2026.html",
          "http://forum.example/t/881", "http://shop.example/acme"}) {
        form.results.append(QString::fromLatin1(page));
    }
    form.results.replace(0, QStringLiteral("Acme Widgets"));
}

bool save(QWidget& widget, const QString& path)
{
    const bool saved = widget.grab().save(path);
    QTextStream(stdout) << (saved ? "wrote " : "could not write ") << path << '\n';
    return saved;
}

// Shows the dialog beside the window, lets it lay itself out, and saves it.
bool saveDialog(QDialog& dialog, const QString& path)
{
    dialog.show();
    QApplication::processEvents();
    const bool saved = save(dialog, path);
    dialog.close();
    return saved;
}

// The Tools menu's dialogs, on the modern web with the local metasearch
// turned on and an alert's feed added after the ready rows, the alert's row
// selected.
bool saveToolDialogs(qv::Program& program, QWidget& window, const QString& folder)
{
    qv::WebAccessSettings web;
    web.modernWeb = true;
    qv::saveWebAccess(program.store(), web);
    qv::SearchSources sources = qv::readySources();
    sources.first().enabled = true;
    qv::SearchSource alert{QStringLiteral("Acme alert"), qv::SourceKind::Feed,
                           QStringLiteral("https://alerts.example/feeds/1204/7f3a"), true};
    alert.keyword = QStringLiteral("Acme");
    sources << alert;
    sources += qv::catalogueSources();
    qv::saveSearchSources(program.store(), sources);

    bool ok = true;
    qv::WebAccessDialog webAccess(program.store(), &window);
    ok &= saveDialog(webAccess, folder + QStringLiteral("/dialog-web-access.png"));
    qv::SearchSourcesDialog searchSources(program.store(), program.form(), &window);
    searchSources.findChild<QTableWidget*>(QStringLiteral("sourcesTable"))->selectRow(4);
    ok &= saveDialog(searchSources, folder + QStringLiteral("/dialog-search-sources.png"));
    qv::ScheduleDialog schedule(QStringLiteral("/usr/local/bin/quorvane"),
                                QStringLiteral("/home/pat/.local/share/Quorvane"), &window);
    schedule.findChild<QRadioButton*>(QStringLiteral("scheduleDaily"))->setChecked(true);
    ok &= saveDialog(schedule, folder + QStringLiteral("/dialog-schedule.png"));
    return ok;
}

// The Results tab with each group in front, its second entry clicked, and the
// save dialog of File > Save Results Page.
bool saveResults(const QString& folder)
{
    qv::WidgetEffects effects;
    qv::Program program(effects);
    qv::MainWindow window(program, effects);
    window.show();
    QApplication::processEvents();
    bool ok = true;
    auto* strip = window.findChild<QTabBar*>(QStringLiteral("TabStrip2"));
    const QStringList lists{QStringLiteral("listNew"), QStringLiteral("listCurrent"),
                            QStringLiteral("listRemoved"), QStringLiteral("listReturned")};
    const QStringList names{QStringLiteral("results-new"), QStringLiteral("results-still-there"),
                            QStringLiteral("results-gone"), QStringLiteral("results-returned")};
    for (int i = 0; i < strip->count(); ++i) {
        strip->setCurrentIndex(i);
        auto* list = static_cast<qv::ListModel*>(window.findChild<QListView*>(lists.at(i))->model());
        if (list->count() > 1) {
            list->select(1);
        }
        QApplication::processEvents();
        ok &= save(window, folder + QLatin1Char('/') + names.at(i) + QStringLiteral(".png"));
    }
    // A folder of sample reports in the home folder the script gives.
    const QString reports = QDir::homePath() + QStringLiteral("/Reports");
    QDir().mkpath(reports);
    for (const char* name : {"acme-2026-02.htm", "acme-2026-03.htm"}) {
        QFile sample(reports + QLatin1Char('/') + QString::fromLatin1(name));
        if (sample.open(QIODevice::WriteOnly)) {
            sample.write("<table></table>\r\n");
        }
    }
    std::unique_ptr<QFileDialog> dialog(qv::Dialogs::makeSaveDialog(&window, window.saveResultsRequest()));
    dialog->setSidebarUrls({QUrl::fromLocalFile(QDir::homePath())});
    dialog->setDirectory(reports);
    dialog->show();
    QApplication::processEvents();
    ok &= save(*dialog, folder + QStringLiteral("/save-dialog.png"));
    return ok;
}

// The Search tab while a search verifies its pages, over a loopback web
// whose pages come slowly enough to be seen.
bool saveRunningSearch(const QString& folder)
{
    qv::test::LoopbackWeb web;
    web.start();
    QByteArray links;
    for (int i = 0; i < 40; ++i) {
        const QString path = QStringLiteral("/news/%1.html").arg(i);
        links += "<a href=\"" + web.url(path).toUtf8() + "\">" + QByteArray::number(i) + "</a>\n";
        web.setPage(path, "<html>Acme Widgets in the news, part " + QByteArray::number(i) +
                              QByteArray(400, ' ') + "</html>");
        web.setFault(path, qv::test::Fault::Drip);
    }
    web.setDripPace(16, 5);
    web.setPage(QStringLiteral("/Titles?qt=Acme%20Widgets&col=WW&sv=IS&ud4=1&nh=100"), links);
    {
        qv::SettingsStore store;
        qv::MainForm form;
        qv::EngineHosts hosts;
        for (const QString& key : qv::EngineHosts::keys()) {
            hosts.setHost(key, web.host());
        }
        form.trademarks.append(QStringLiteral("Acme Widgets"));
        form.timeOutAdjustSlider.setValue(5);
        qv::saveSettings(store, form, hosts, nullptr);
        store.sync();
    }
    qv::WidgetEffects effects;
    qv::Program program(effects);
    qv::MainWindow window(program, effects);
    window.show();
    window.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(4);
    QApplication::processEvents();
    bool ok = false;
    QTimer glimpse;
    QObject::connect(&glimpse, &QTimer::timeout, [&] {
        auto* clip = window.findChild<qv::ClipPlayer*>(QStringLiteral("Animation2"));
        if (!ok && clip->isVisible() && clip->framesShown() > 3 && program.form().ProgressBar.value() > 30) {
            ok = save(window, folder + QStringLiteral("/tab-search-running.png"));
            window.stopSearch();
        }
    });
    glimpse.start(50);
    window.startSearch();
    return ok;
}

// Sample notifiers; the URLs go to the sample settings' own secrets file.
bool saveNotificationsDialog(qv::Program& program, QWidget& window, const QString& folder)
{
    qv::NotificationSettings settings;
    settings.mailTo = QStringLiteral("brand.watch@acme.example");
    settings.command = QStringLiteral("/usr/local/bin/post-to-tracker --queue brands");
    qv::saveNotifications(program.store(), settings);
    qv::SecretStore secrets;
    secrets.setAppriseUrls({QStringLiteral("tgram://123456:sample-token/42"),
                            QStringLiteral("ntfy://ntfy.example/acme-brands")});
    qv::NotificationsDialog dialog(program.store(), secrets, &window);
    dialog.show();
    QApplication::processEvents();
    const bool ok = save(dialog, folder + QStringLiteral("/notifications-dialog.png"));
    dialog.close();
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString folder =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs")).absolutePath();
    QDir().mkpath(folder);
    if (QCoreApplication::arguments().contains(QStringLiteral("--results"))) {
        return saveResults(folder) ? 0 : 1;
    }
    // The sample settings live in an empty home of their own: HOME when it
    // is the sample user's (scripts/screenshots.sh makes one, so no folder
    // of this machine shows in a picture), else a temporary folder.
    QTemporaryDir temporaryHome;
    const QString sampleHome = qEnvironmentVariable("HOME");
    const QString home = sampleHome == QLatin1String("/home/pat") ? sampleHome : temporaryHome.path();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // the sample secrets stay out of the desktop's keyring
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    QDir().mkpath(home + QStringLiteral("/.local/share/Quorvane"));
    QDir::setCurrent(home + QStringLiteral("/.local/share/Quorvane"));

    bool ok = saveRunningSearch(folder);

    {
        qv::SplashWindow splash;
        splash.showNow();
        ok &= save(splash, folder + QStringLiteral("/splash.png"));
    }

    qv::WidgetEffects effects;
    qv::Program program(effects);
    qv::MainWindow window(program, effects);
    seed(program.form());
    window.show();
    QApplication::processEvents();

    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    const QStringList names{QStringLiteral("tab-signin"),     QStringLiteral("tab-setup"),
                            QStringLiteral("tab-newsgroups"), QStringLiteral("tab-preferences"),
                            QStringLiteral("tab-search"),     QStringLiteral("tab-results")};
    program.form().listNew.select(1);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        ok &= save(window, folder + QLatin1Char('/') + names.at(i) + QStringLiteral(".png"));
    }

    qv::AboutDialog about(&window);
    about.show();
    QApplication::processEvents();
    ok &= save(about, folder + QStringLiteral("/about.png"));
    about.close();
    ok &= saveToolDialogs(program, window, folder);
    ok &= saveNotificationsDialog(program, window, folder);
    return ok ? 0 : 1;
}
