/*
 * Checks the layering of src/ by reading its include lines and the link list the build wrote.
 * readModuleLinks() turns that list into a map from folder to linked modules. scanIncludes() holds
 * a source tree against the map and returns the forbidden includes together with the arrows in
 * use; linkProblems() needs those arrows to find links that no include follows, so the scan comes
 * first. One test applies both to the real tree, while the others plant small files or link lists
 * in a temporary folder and compare the findings.
 */
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// For each folder of src/, the modules whose libraries it links, as the
// build wrote them down: "" is src/main.cpp, the executable's own file.
using ModuleLinks = QHash<QString, QStringList>;

// Reads one module per line: "store: quorvane_core Qt6::Core" becomes store with the list {core}.
// A file that can't be opened gives an empty map, under which every folder counts as unknown.
ModuleLinks readModuleLinks(const QString& path)
{
    ModuleLinks links;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return links;
    }
    const QString prefix = QStringLiteral("quorvane_");
    for (const QString& line :
         QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString module = line.section(QLatin1Char(':'), 0, 0);
        QStringList modules;
        // Taking everything from the first colon on keeps the colons inside names such as
        // Qt6::Core.
        for (const QString& library :
             line.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Libraries without our prefix are dropped here; Qt's are judged by header instead, in
            // scanIncludes().
            if (library.startsWith(prefix)) {
                modules << library.mid(prefix.size());
            }
        }
        // main is stored under the empty key because scanIncludes() derives an empty module name
        // for a file that lies in no folder.
        links.insert(module == QLatin1String("main") ? QString() : module, modules);
    }
    return links;
}

// Turns the empty key back into a readable name for the messages.
QString displayName(const QString& module)
{
    return module.isEmpty() ? QStringLiteral("main") : module;
}

// The Qt modules whose headers each folder may include: the window alone
// reaches past QtCore, QtNetwork and QtSql.
QStringList allowedQtModules(const QString& module)
{
    QStringList qtModules = {QStringLiteral("QtCore"), QStringLiteral("QtNetwork"), QStringLiteral("QtSql")};
    // These two are for notify alone; not even the window gets them.
    if (module == QLatin1String("notify")) {
        qtModules << QStringLiteral("QtDBus") << QStringLiteral("QtKeychain");
    }
    // The empty name is the executable's own file, which has the same reach as the window.
    if (module == QLatin1String("shell") || module.isEmpty()) {
        qtModules << QStringLiteral("QtGui") << QStringLiteral("QtWidgets") << QStringLiteral("QtMultimedia");
    }
    return qtModules;
}

// The Qt module that ships a header, "" when none does (a standard or system header).
QString qtModuleOf(const QString& header, const QString& qtHeaders)
{
    // Modules that no folder may use, such as QtTest, are listed too: a header has to be
    // recognised before it can be refused. A Qt module not named here counts as none, so a newly
    // used one belongs in this list.
    static const QStringList candidates = {QStringLiteral("QtCore"),
                                           QStringLiteral("QtNetwork"),
                                           QStringLiteral("QtSql"),
                                           QStringLiteral("QtGui"),
                                           QStringLiteral("QtWidgets"),
                                           QStringLiteral("QtMultimedia"),
                                           QStringLiteral("QtDBus"),
                                           QStringLiteral("QtTest"),
                                           QStringLiteral("QtXml"),
                                           QStringLiteral("QtOpenGL"),
                                           QStringLiteral("QtPrintSupport"),
                                           QStringLiteral("QtConcurrent"),
                                           QStringLiteral("QtMultimediaWidgets"),
                                           QStringLiteral("QtOpenGLWidgets")};
    const QString firstPart = header.section(QLatin1Char('/'), 0, 0);
    if (firstPart == QLatin1String("qt6keychain")) {
        return QStringLiteral("QtKeychain"); // installed beside Qt, not among its headers
    }
    // A header written with its module, such as QtWidgets/QWidget, is settled by its name.
    // Something like sys/socket.h falls through to the search below.
    if (header.contains(QLatin1Char('/')) && candidates.contains(firstPart)) {
        return firstPart;
    }
    // A bare header is looked up on disk: QLabel exists as QtWidgets/QLabel and so belongs to
    // QtWidgets, while vector is found in no module folder. The answer therefore depends on
    // qtHeaders pointing at a real Qt installation.
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(qtHeaders + QLatin1Char('/') + candidate + QLatin1Char('/') + header)) {
            return candidate;
        }
    }
    return {};
}

struct IncludeScan
{
    QStringList forbidden;    // "file: include", one line each
    QSet<QString> usedArrows; // "module>target" for each arrow an include follows
};

// Every include of the tree under root that the modules' links or the Qt
// modules forbid: a folder includes only from the modules it links.
IncludeScan scanIncludes(const QString& root, const ModuleLinks& links, const QString& qtHeaders)
{
    // The first capture is the opening quote or bracket, the second the path. The multiline option
    // lets ^ match at each line, and spaces are accepted on both sides of the # as the
    // preprocessor does. An include behind // does not match.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    IncludeScan scan;
    // An alias into the result, so what is appended here is returned with scan.
    QStringList& found = scan.forbidden;
    QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // The first folder alone decides the module: verify/deep/File.h would still belong to
        // verify.
        const QString module =
            relative.contains(QLatin1Char('/')) ? relative.section(QLatin1Char('/'), 0, 0) : QString();
        // One finding stands for the whole file; without known links its includes can't be judged.
        if (!links.contains(module)) {
            found << relative + QStringLiteral(": in a folder the build does not know");
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found << relative + QStringLiteral(": unreadable");
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const auto hit = match.next();
            const QString target = hit.captured(2);
            if (hit.captured(1) == QLatin1String("\"")) {
                // A quoted name without a slash, such as "Local.h", is taken as a neighbour in the
                // same folder.
                const QString targetModule =
                    target.contains(QLatin1Char('/')) ? target.section(QLatin1Char('/'), 0, 0) : module;
                if (targetModule == module) {
                    continue;
                }
                // Only direct links count. If store links core and core links markup, store still
                // may not include from markup unless it links it itself.
                if (links.value(module).contains(targetModule)) {
                    // linkProblems() looks arrows up by this exact spelling, for example
                    // "session>harvest", or ">core" for the executable's file.
                    scan.usedArrows.insert(module + QLatin1Char('>') + targetModule);
                } else {
                    found << relative + QStringLiteral(": \"") + target + QLatin1Char('"');
                }
                // Quoted includes end here, so the Qt rule below sees only those in angle
                // brackets.
                continue;
            }
            const QString qtModule = qtModuleOf(target, qtHeaders);
            // An empty module means a standard or system header, which every folder may include.
            if (!qtModule.isEmpty() && !allowedQtModules(module).contains(qtModule)) {
                found << relative + QStringLiteral(": <") + target + QStringLiteral("> (") + qtModule +
                             QLatin1Char(')');
            }
        }
    }
    // The directory walk promises no order, so sorting keeps the messages and the expected lists
    // stable.
    found.sort();
    return scan;
}

// For the tests that look at refusals only and have no use for the arrows.
QStringList forbiddenIncludes(const QString& root, const ModuleLinks& links, const QString& qtHeaders)
{
    return scanIncludes(root, links, qtHeaders).forbidden;
}

// Whether `from` reaches `to` along the links.
bool reaches(const ModuleLinks& links, const QString& from, const QString& to, QSet<QString>& seen)
{
    // Goes depth first. seen holds the modules already entered, which ends the recursion when the
    // links form a ring that does not contain the one sought. The comparison with `to` comes
    // before that check, so the goal is recognised at every arrival. With a linking b, b linking c
    // and c linking a, the search from b for a enters c and finds a there.
    for (const QString& next : links.value(from)) {
        if (next == to) {
            return true;
        }
        if (!seen.contains(next)) {
            seen.insert(next);
            if (reaches(links, next, to, seen)) {
                return true;
            }
        }
    }
    return false;
}

// What the links themselves break: an arrow no include follows, arrows that
// go round, and core depending on a module of ours. One line each.
QStringList linkProblems(const ModuleLinks& links, const QSet<QString>& usedArrows)
{
    QStringList found;
    // Each link is held against both rules, so one link can give two findings.
    for (auto module = links.cbegin(); module != links.cend(); ++module) {
        const QString name = displayName(module.key());
        for (const QString& target : module.value()) {
            if (!usedArrows.contains(module.key() + QLatin1Char('>') + target)) {
                found << name + QStringLiteral(" links ") + target +
                             QStringLiteral(" but includes nothing of it");
            }
            // Fresh for each link: modules marked during another search would be passed over, and
            // a way back through them missed.
            QSet<QString> seen;
            // The search starts at the link's target, so success means the link is part of a ring.
            // Every link of the ring is reported under its own module.
            if (reaches(links, target, module.key(), seen)) {
                found << name + QStringLiteral(" links ") + target +
                             QStringLiteral(", which leads back to it");
            }
        }
        // Stands apart from the checks above, because a core link that an include follows and that
        // closes no ring is still refused.
        if (module.key() == QLatin1String("core") && !module.value().isEmpty()) {
            found << QStringLiteral("core links ") + module.value().join(QLatin1Char(' ')) +
                         QStringLiteral(": it uses nothing of ours");
        }
    }
    // QHash iterates in no fixed order, so the findings are sorted before they are compared or
    // shown.
    found.sort();
    return found;
}

// Writes one file under root, making its folders first. QVERIFY returns from this function alone:
// a failure is recorded, but the calling test runs on.
void plant(const QString& root, const QString& relative, const QByteArray& text)
{
    const QString path = root + QLatin1Char('/') + relative;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(text) == text.size());
}

// The file the build writes, for modules given as "store: core web".
QByteArray linksFile(const QStringList& modules)
{
    // The main line is always there, so every planted list has the executable linking core.
    QByteArray text = "main: quorvane_core Qt6::Core\n";
    for (const QString& line : modules) {
        text += line.section(QLatin1Char(':'), 0, 0).toUtf8() + ':';
        for (const QString& target :
             line.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // "store: core web" comes out as "store: quorvane_core quorvane_web Qt6::Core". The Qt
            // entry at the end gives the reader something it has to leave out.
            text += " quorvane_" + target.toUtf8();
        }
        text += " Qt6::Core\n";
    }
    return text;
}

// The build's list is read on first use and kept, so all rows are judged by the same links.
const ModuleLinks& builtLinks()
{
    static const ModuleLinks links = readModuleLinks(QStringLiteral(QUORVANE_MODULE_LINKS));
    return links;
}

} // namespace

// Reads every include of src/ and fails on one that crosses the layers the
// wrong way, and reads the modules' link dependencies from the build and
// fails on one that no include follows or that goes round. The arrows are
// stated once, in the modules' CMake DEPENDS. The linker catches calls
// across layers, but not a header that only declares or inlines what it uses.
class LayeringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSourceTreeKeepsItsArrows()
    {
        // These two checks keep the scan from passing for want of input: a missing source folder
        // would yield no includes, and without Qt's headers a bare QLabel would look like a system
        // header.
        QVERIFY(QFileInfo::exists(QStringLiteral(QUORVANE_SOURCE_DIR "/core")));
        QVERIFY(QFileInfo::exists(QStringLiteral(QT_HEADERS_DIR "/QtWidgets/QWidget")));
        // An empty map would pass this line too, as value() gives an empty list for an unknown
        // key; the exact list for verify is what shows that the file was read. That list has to
        // change along with verify's dependencies.
        QCOMPARE(builtLinks().value(QStringLiteral("core")), QStringList());
        QCOMPARE(builtLinks().value(QStringLiteral("verify")),
                 (QStringList{"core", "markup", "report", "store"}));
        const IncludeScan scan =
            scanIncludes(QStringLiteral(QUORVANE_SOURCE_DIR), builtLinks(), QStringLiteral(QT_HEADERS_DIR));
        // All findings are joined into the message, so one run shows every offending include.
        QVERIFY2(scan.forbidden.isEmpty(), qPrintable(scan.forbidden.join(QLatin1Char('\n'))));
        // Relies on the scan having covered the whole tree; an arrow it had not seen would be
        // reported as an unused link.
        const QStringList links = linkProblems(builtLinks(), scan.usedArrows);
        QVERIFY2(links.isEmpty(), qPrintable(links.join(QLatin1Char('\n'))));
    }

    // The planted files are judged by the links of the real build, so a changed dependency can
    // change what a row should expect. The expected list is complete, which makes each row also a
    // claim that nothing else is found.
    void plantedIncludesAreJudged_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("an arrow pointing up")
            << "store/Planted.cpp" << QByteArray("#include \"verify/Verification.h\"\n")
            << QStringList{"store/Planted.cpp: \"verify/Verification.h\""};
        // The odd spacing around the # tests the pattern as well as the rule.
        QTest::newRow("core using a module")
            << "core/Planted.h" << QByteArray("  #  include \"web/PageFetcher.h\"\n")
            << QStringList{"core/Planted.h: \"web/PageFetcher.h\""};
        QTest::newRow("verification fetching by itself")
            << "verify/Planted.cpp" << QByteArray("#include \"web/PageFetcher.h\"\n")
            << QStringList{"verify/Planted.cpp: \"web/PageFetcher.h\""};
        QTest::newRow("the session verifying by itself")
            << "session/Planted.cpp" << QByteArray("#include \"verify/Verification.h\"\n")
            << QStringList{"session/Planted.cpp: \"verify/Verification.h\""};
        QTest::newRow("app including the window")
            << "app/Planted.cpp" << QByteArray("#include \"shell/RunWindow.h\"\n")
            << QStringList{"app/Planted.cpp: \"shell/RunWindow.h\""};
        // QString is in the file to show that an allowed header next to a refused one goes
        // unreported.
        QTest::newRow("a widget outside the window")
            << "verify/Planted.h" << QByteArray("#include <QString>\n#include <QLabel>\n")
            << QStringList{"verify/Planted.h: <QLabel> (QtWidgets)"};
        QTest::newRow("a widget by its module path")
            << "web/Planted.h" << QByteArray("#include <QtWidgets/QWidget>\n")
            << QStringList{"web/Planted.h: <QtWidgets/QWidget> (QtWidgets)"};
        QTest::newRow("multimedia in the headless run")
            << "app/Planted.cpp" << QByteArray("#include <QMediaPlayer>\n")
            << QStringList{"app/Planted.cpp: <QMediaPlayer> (QtMultimedia)"};
        QTest::newRow("the keyring outside notify")
            << "app/Planted.cpp" << QByteArray("#include <qt6keychain/keychain.h>\n")
            << QStringList{"app/Planted.cpp: <qt6keychain/keychain.h> (QtKeychain)"};
        QTest::newRow("D-Bus in the core")
            << "store/Planted.cpp" << QByteArray("#include <QDBusConnection>\n")
            << QStringList{"store/Planted.cpp: <QDBusConnection> (QtDBus)"};
        QTest::newRow("notify may use D-Bus and the keyring")
            << "notify/Planted.cpp"
            << QByteArray("#include \"settings/SettingsStore.h\"\n#include <QDBusInterface>\n"
                          "#include <qt6keychain/keychain.h>\n")
            << QStringList();
        // The include itself would be harmless; the folder alone causes the finding.
        QTest::newRow("a folder of no known layer")
            << "gadgets/Planted.h" << QByteArray("#include <vector>\n")
            << QStringList{"gadgets/Planted.h: in a folder the build does not know"};
        // Covers the ways to pass: the own folder, a linked module, a neighbour without a slash, a
        // QtNetwork header and two headers that no Qt module ships.
        QTest::newRow("allowed arrows and headers")
            << "session/Planted.cpp"
            << QByteArray(
                   "#include \"session/SearchSession.h\"\n#include \"harvest/Harvesters.h\"\n"
                   "#include \"Local.h\"\n#include <QTcpSocket>\n#include <vector>\n#include <unistd.h>\n")
            << QStringList();
        QTest::newRow("the window may use widgets and app")
            << "shell/Planted.cpp"
            << QByteArray("#include \"app/Program.h\"\n#include <QWidget>\n#include <QVideoSink>\n")
            << QStringList();
    }

    void plantedIncludesAreJudged()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        plant(root.path(), file, text);
        // The root holds just the one planted file, so the result is the verdict on it alone.
        QCOMPARE(forbiddenIncludes(root.path(), builtLinks(), QStringLiteral(QT_HEADERS_DIR)), expected);
    }

    // The includes column stands in for a scan: it names the arrows as scanIncludes() would record
    // them, and no source file is read.
    void plantedLinksAreJudged_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("includes");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("arrows that includes follow")
            << QStringList{"core:", "web: core", "store: core", "verify: core store"}
            << QStringList{"web>core", "store>core", "verify>core", "verify>store"} << QStringList();
        // web is linked but "store>web" is absent from the arrows. As web leads only to core, no
        // ring is reported beside it.
        QTest::newRow("a link no include follows")
            << QStringList{"core:", "web: core", "store: core web"} << QStringList{"web>core", "store>core"}
            << QStringList{"store links web but includes nothing of it"};
        QTest::newRow("two modules linking each other")
            << QStringList{"core:", "store: core verify", "verify: core store"}
            << QStringList{"store>core", "store>verify", "verify>core", "verify>store"}
            << QStringList{"store links verify, which leads back to it",
                           "verify links store, which leads back to it"};
        // The links to core give no finding, since core leads nowhere and so never back.
        QTest::newRow("a ring of three")
            << QStringList{"core:", "a: core b", "b: core c", "c: core a"}
            << QStringList{"a>core", "a>b", "b>core", "b>c", "c>core", "c>a"}
            << QStringList{"a links b, which leads back to it", "b links c, which leads back to it",
                           "c links a, which leads back to it"};
        // The arrow is in use and closes no ring, which leaves the rule about core as the only one
        // broken.
        QTest::newRow("core using a module")
            << QStringList{"core: markup", "markup:"} << QStringList{"core>markup"}
            << QStringList{"core links markup: it uses nothing of ours"};
    }

    void plantedLinksAreJudged()
    {
        QFETCH(QStringList, links);
        QFETCH(QStringList, includes);
        QFETCH(QStringList, expected);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Goes through a real file so that the reader is tested together with the rules.
        plant(folder.path(), QStringLiteral("module-links.txt"), linksFile(links));
        const ModuleLinks read = readModuleLinks(folder.path() + QStringLiteral("/module-links.txt"));
        QCOMPARE(read.value(QString()), QStringList{"core"});
        QSet<QString> used(includes.cbegin(), includes.cend());
        // linksFile() always adds the executable's link to core; without this arrow each row would
        // also report that main includes nothing of core.
        used.insert(QStringLiteral(">core"));
        QCOMPARE(linkProblems(read, used), expected);
    }
};

QTEST_GUILESS_MAIN(LayeringTest)
#include "LayeringTest.moc"
