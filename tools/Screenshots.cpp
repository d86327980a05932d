// Shows the real window and saves pictures of it. Run under a display
// (xvfb-run), see scripts/screenshots.sh.
//   quorvane_screenshots FOLDER           each tab, the splash and the About
//                                         box, on sample settings of its own
//   quorvane_screenshots FOLDER --results the Results tab with each group and
//                                         the save dialog, on the settings and
//                                         working folder it is started with

#include "app/Program.h"
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "notify/NotificationSettings.h"
#include "notify/SecretStore.h"
#include "shell/AboutDialog.h"
#include "shell/ClipPlayer.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "shell/NotificationsDialog.h"
#include "shell/SplashWindow.h"
#include "shell/WidgetEffects.h"
#include "support/loopback/LoopbackWeb.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace {

void seed(qv::MainForm& form)
{
    for (const char* keyword : {"Acme Widgets", "acme.com", "acme-logo.gif"}) {
        form.trademarks.append(QString::fromLatin1(keyword));
    }
    for (const char* site : {"www.acme.com", "acme.com", "partner.example"}) {
        form.excluded.append(QString::fromLatin1(site));
    }
    form.Text_name.setText(QStringLiteral("Pat Example"));
    form.Text1.setText(QStringLiteral("Acme Widgets Ltd."));
    auto group = [](qv::ListModel& list, qv::ListModel& twins, const QString& keyword,
                    const QStringList& pages, const QString& text) {
        list.append(QStringLiteral("**** ") + keyword + QLatin1Char(':'));
        twins.append(keyword);
        for (const QString& page : pages) {
            list.append(page);
            twins.append(text);
        }
    };
    group(form.listNew, form.listNewText, QStringLiteral("Acme Widgets"),
          {QStringLiteral("http://news.example/widgets/2026.html"),
           QStringLiteral("http://forum.example/t/881")},
          QStringLiteral("...the new range from Acme Widgets arrives in spring..."));
    group(form.listCurrent, form.listCurrentText, QStringLiteral("Acme Widgets"),
          {QStringLiteral("http://shop.example/acme")}, QStringLiteral("...Acme Widgets at half price..."));
    group(form.listRemoved, form.listRemovedText, QStringLiteral("Acme Widgets"),
          {QStringLiteral("http://old.example/acme.html")}, QStringLiteral("TM Removed from site"));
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
    std::unique_ptr<QFileDialog> dialog(qv::Dialogs::makeSaveDialog(&window, window.saveResultsRequest()));
    dialog->setDirectory(QDir::homePath());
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
        qv::SaveSettings(store, form, hosts, nullptr);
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
    qv::SaveNotifications(program.store(), settings);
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
    QTemporaryDir home;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // the sample secrets stay out of the desktop's keyring
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    QDir::setCurrent(home.path());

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

    ok &= saveNotificationsDialog(program, window, folder);
    return ok ? 0 : 1;
}
