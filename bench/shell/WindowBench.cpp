// The window beside the headless run, in the same run: a search whose
// candidate list fills up (32,767 entries) run from the Start Search click,
// and the time from start to a shown window with all eleven stored lists
// full. Run on a display (xvfb-run) or with QT_QPA_PLATFORM=offscreen.

#include "app/ConsoleEffects.h"
#include "app/Program.h"
#include "core/EngineHosts.h"
#include "settings/SettingsRegistry.h"
#include "settings/WebAccessSettings.h"
#include "shell/MainWindow.h"
#include "shell/WidgetEffects.h"
#include "support/loopback/LoopbackWeb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using qv::test::LoopbackWeb;

namespace {

// A fresh settings store, data folder and working folder for one run.
class World
{
public:
    // Changes the environment and working folder of the whole process, so a World has to exist
    // before anything opens the settings or the data, and two should not be alive at once.
    World()
    {
        qputenv("XDG_CONFIG_HOME", m_root.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toLocal8Bit());
        QDir::setCurrent(m_root.path());
    }

private:
    // The folder is deleted with the World. Functions that use one declare it first, so it is
    // destroyed last, after the program and window that work in it.
    QTemporaryDir m_root;
};

// The connections a search opens (--connections N), 1 when not given.
int searchConnections()
{
    // Index 0 is the program's own name, so an option can only be found above it.
    const QStringList arguments = QCoreApplication::arguments();
    const int at = arguments.indexOf(QStringLiteral("--connections"));
    return at > 0 ? arguments.value(at + 1).toInt() : 1;
}

// Needs a World already in place, since it writes to the settings store of the moment. Every
// engine is pointed at the loopback web, so whichever is asked, the request stays on this machine.
void storeSearch(const LoopbackWeb& web)
{
    qv::SettingsStore store;
    qv::WebAccessSettings webAccess;
    webAccess.connections = searchConnections();
    qv::saveWebAccess(store, webAccess);
    qv::MainForm form;
    qv::EngineHosts hosts;
    for (const QString& key : qv::EngineHosts::keys()) {
        hosts.setHost(key, web.host());
    }
    form.trademarks.append(QStringLiteral("acme"));
    form.timeOutAdjustSlider.setValue(5);
    qv::saveSettings(store, form, hosts, nullptr);
    store.sync();
}

// Infoseek lists enough pages that the candidate list fills up.
void publish(LoopbackWeb& web, int pages)
{
    QByteArray results;
    for (int i = 0; i < pages; ++i) {
        const QString path = QStringLiteral("/acme/page%1.html").arg(i);
        results += "<li><a href=\"" + web.url(path).toUtf8() + "\">result</a>\n";
        web.setPage(path, "<html><body>A page about acme number " + QByteArray::number(i) + "</body></html>");
    }
    // The address is registered with its whole query string, so the keyword in it must stay the
    // one that storeSearch stores.
    web.setPage(QStringLiteral("/Titles?qt=acme&col=WW&sv=IS&ud4=1&nh=100"), results);
}

// Sorts its own copy, so the caller's times keep their round order for the line that prints each
// round. Times of 4, 9 and 5 give 5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double seconds(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

// The reference side. The settings are stored, then restored into the program, and only then does
// the clock start, so just the search is timed.
double headlessSearch(const LoopbackWeb& web, int& confirmed)
{
    World world;
    storeSearch(web);
    qv::ConsoleEffects effects(false);
    qv::Program program(effects);
    program.restore(nullptr);
    QElapsedTimer clock;
    clock.start();
    program.Command1_Click();
    const double took = seconds(clock);
    // One entry of the list is the keyword line, not a page.
    confirmed = program.form().listNew.count() - 1;
    return took;
}

// The same search over the same web as headlessSearch, but started through the button of a shown
// window, so the difference between them is what the window adds.
double windowSearch(const LoopbackWeb& web, int& confirmed)
{
    World world;
    storeSearch(web);
    qv::WidgetEffects effects;
    qv::Program program(effects);
    qv::MainWindow window(program, effects);
    window.show();
    // Waiting for the window here, and handling the events of the tab change below, keeps the
    // first showing and painting out of the search's time.
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::printf("  (the window was not exposed)\n");
    }
    window.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(4);
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    // click() calls directly connected slots before it returns, so the clock can be read on the
    // next line and the list of confirmed pages straight after.
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    const double took = seconds(clock);
    confirmed = program.form().listNew.count() - 1;
    return took;
}

// Fills the stored lists to their limit for the two start measurements, which both read what is
// saved here.
void storeFullLists()
{
    qv::SettingsStore store;
    qv::MainForm form;
    for (const qv::PersistedList& persisted : qv::persistedLists()) {
        // persisted.list is a pointer to a member, so this picks the matching list of this form.
        qv::ListModel& list = form.*persisted.list;
        for (int i = 0; i < qv::ListModel::MaxEntries; ++i) {
            list.append(QStringLiteral("http://www.example%1.com/%2/page.html").arg(i % 97).arg(i));
        }
    }
    qv::EngineHosts hosts;
    qv::saveSettings(store, form, hosts, nullptr);
    store.sync();
}

// Unlike headlessSearch, this counts building the program as well as restoring it, to stand beside
// windowStart, which also builds its program under the clock.
double headlessRestore()
{
    qv::ConsoleEffects effects(false);
    QElapsedTimer clock;
    clock.start();
    qv::Program program(effects);
    program.restore(nullptr);
    return seconds(clock);
}

// The clock starts before the effects, program and window are built, but after main has made the
// QApplication, whose own start is not counted.
double windowStart()
{
    QElapsedTimer clock;
    clock.start();
    qv::WidgetEffects effects;
    qv::Program program(effects);
    qv::MainWindow window(program, effects);
    window.show();
    const bool exposed = QTest::qWaitForWindowExposed(&window);
    // Events still waiting once the window is exposed are handled inside the timing, so work put
    // off until then is counted too.
    QApplication::processEvents();
    const double took = seconds(clock);
    if (!exposed) {
        std::printf("  (the window was not exposed)\n");
    }
    return took;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    std::printf("Window benchmark on the \"%s\" platform\n\n", qPrintable(QGuiApplication::platformName()));

    {
        LoopbackWeb web;
        web.startInThread();
        // --pages N searches a shorter list, for profiling.
        const int pagesAt = QCoreApplication::arguments().indexOf(QStringLiteral("--pages"));
        // One place is left for the keyword line: 32,766 pages and that line make 32,767 entries.
        const int pages = pagesAt > 0 ? QCoreApplication::arguments().value(pagesAt + 1).toInt()
                                      : qv::ListModel::MaxEntries - 1;
        publish(web, pages);
        // The two runs take turns, so a machine that gets busier or quieter
        // during the benchmark weighs on both alike; the medians are compared.
        const int roundsAt = QCoreApplication::arguments().indexOf(QStringLiteral("--rounds"));
        const int rounds = roundsAt > 0 ? QCoreApplication::arguments().value(roundsAt + 1).toInt() : 3;
        std::vector<double> headlessTimes;
        std::vector<double> windowTimes;
        int headlessPages = 0;
        int windowPages = 0;
        for (int round = 0; round < rounds; ++round) {
            headlessTimes.push_back(headlessSearch(web, headlessPages));
            windowTimes.push_back(windowSearch(web, windowPages));
        }
        const double headless = median(headlessTimes);
        const double windowed = median(windowTimes);
        std::printf(
            "Search whose candidate list reaches %d entries over %d connection(s), median of %d rounds "
            "taking turns\n",
            pages + 1, searchConnections(), rounds);
        std::printf("  headless run:             %7.2f s (%d pages confirmed)\n", headless, headlessPages);
        std::printf("  from the window's click:  %7.2f s (%d pages confirmed)\n", windowed, windowPages);
        std::printf("  each round (headless / window):");
        for (int round = 0; round < rounds; ++round) {
            std::printf(" %.2f/%.2f", headlessTimes[size_t(round)], windowTimes[size_t(round)]);
        }
        std::printf("\n");
        // This divides one median by the other, not round by round: 12.5 s from the window over 10
        // s headless gives 1.25, just at the goal.
        std::printf("  ratio: %.2f (goal: within 1.25)\n\n", windowed / headless);
    }

    if (QCoreApplication::arguments().contains(QStringLiteral("--no-start"))) {
        return 0;
    }
    // This World must come before storeFullLists and outlive both measurements, so that they read
    // the same full lists. The Worlds of the searches are gone by now.
    World world;
    storeFullLists();
    const double restore = headlessRestore();
    const double shown = windowStart();
    std::printf("Start with all eleven stored lists full (11 x 32,767 entries)\n");
    std::printf("  headless restore:               %6.3f s\n", restore);
    std::printf("  start to a shown window:        %6.3f s (goal: under 1 s)\n", shown);
    return 0;
}
