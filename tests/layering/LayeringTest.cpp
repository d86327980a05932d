#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The modules each folder of src/ may include from, besides its own, one
// line a folder; "main" is src/main.cpp, the executable's own file. The
// arrows point one way: nothing of ours is below core, the window and the
// executable are above everything. A folder missing here is refused, so a
// new module states its place before it lands.
const char* const ArrowTable[] = {
    "core:",
    "markup: core",
    "settings: core",
    "store: core",
    "evidence: core store",
    "web: core",
    "harvest: core",
    "sources: core harvest settings",
    "report: core markup",
    "verify: core markup report store web",
    "session: core harvest sources verify web",
    "schedule: core",
    "notify: core settings verify",
    "app: core markup settings store evidence web harvest sources report verify session schedule notify",
    "shell: core markup settings store evidence web harvest sources report verify session schedule notify app",
    "main: core app shell",
};

const QHash<QString, QStringList>& allowedArrows()
{
    static const QHash<QString, QStringList> arrows = [] {
        QHash<QString, QStringList> table;
        for (const char* line : ArrowTable) {
            const QString text = QString::fromLatin1(line);
            const QString module = text.section(QLatin1Char(':'), 0, 0);
            table.insert(module == QLatin1String("main") ? QString() : module,
                         text.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts));
        }
        return table;
    }();
    return arrows;
}

// The Qt modules whose headers each folder may include: the window alone
// reaches past QtCore, QtNetwork and QtSql.
QStringList allowedQtModules(const QString& module)
{
    QStringList qtModules = {QStringLiteral("QtCore"), QStringLiteral("QtNetwork"), QStringLiteral("QtSql")};
    if (module == QLatin1String("notify")) {
        qtModules << QStringLiteral("QtDBus") << QStringLiteral("QtKeychain");
    }
    if (module == QLatin1String("shell") || module.isEmpty()) {
        qtModules << QStringLiteral("QtGui") << QStringLiteral("QtWidgets") << QStringLiteral("QtMultimedia");
    }
    return qtModules;
}

// The Qt module that ships a header, "" when none does (a standard or system header).
QString qtModuleOf(const QString& header, const QString& qtHeaders)
{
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
    if (header.contains(QLatin1Char('/')) && candidates.contains(firstPart)) {
        return firstPart;
    }
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(qtHeaders + QLatin1Char('/') + candidate + QLatin1Char('/') + header)) {
            return candidate;
        }
    }
    return {};
}

// Every include of the tree under root that the arrows or the Qt modules
// forbid, one "file: include" line each.
QStringList forbiddenIncludes(const QString& root, const QString& qtHeaders)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(root).relativeFilePath(path);
        const QString module =
            relative.contains(QLatin1Char('/')) ? relative.section(QLatin1Char('/'), 0, 0) : QString();
        if (!allowedArrows().contains(module)) {
            found << relative + QStringLiteral(": in a folder the layering does not know");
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
                const QString targetModule =
                    target.contains(QLatin1Char('/')) ? target.section(QLatin1Char('/'), 0, 0) : module;
                if (targetModule != module && !allowedArrows().value(module).contains(targetModule)) {
                    found << relative + QStringLiteral(": \"") + target + QLatin1Char('"');
                }
                continue;
            }
            const QString qtModule = qtModuleOf(target, qtHeaders);
            if (!qtModule.isEmpty() && !allowedQtModules(module).contains(qtModule)) {
                found << relative + QStringLiteral(": <") + target + QStringLiteral("> (") + qtModule +
                             QLatin1Char(')');
            }
        }
    }
    found.sort();
    return found;
}

void plant(const QString& root, const QString& relative, const QByteArray& text)
{
    const QString path = root + QLatin1Char('/') + relative;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(text) == text.size());
}

} // namespace

// Reads every include of src/ and fails on one that crosses the layers the
// wrong way. The linker catches calls across layers, but not a header that
// only declares or inlines what it uses.
class LayeringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSourceTreeKeepsItsArrows()
    {
        QVERIFY(QFileInfo::exists(QStringLiteral(QUORVANE_SOURCE_DIR "/core")));
        QVERIFY(QFileInfo::exists(QStringLiteral(QT_HEADERS_DIR "/QtWidgets/QWidget")));
        const QStringList forbidden =
            forbiddenIncludes(QStringLiteral(QUORVANE_SOURCE_DIR), QStringLiteral(QT_HEADERS_DIR));
        QVERIFY2(forbidden.isEmpty(), qPrintable(forbidden.join(QLatin1Char('\n'))));
    }

    void plantedIncludesAreJudged_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("an arrow pointing up")
            << "store/Planted.cpp" << QByteArray("#include \"verify/Verification.h\"\n")
            << QStringList{"store/Planted.cpp: \"verify/Verification.h\""};
        QTest::newRow("core using a module")
            << "core/Planted.h" << QByteArray("  #  include \"web/PageFetcher.h\"\n")
            << QStringList{"core/Planted.h: \"web/PageFetcher.h\""};
        QTest::newRow("app including the window")
            << "app/Planted.cpp" << QByteArray("#include \"shell/RunWindow.h\"\n")
            << QStringList{"app/Planted.cpp: \"shell/RunWindow.h\""};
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
        QTest::newRow("a folder of no known layer")
            << "gadgets/Planted.h" << QByteArray("#include <vector>\n")
            << QStringList{"gadgets/Planted.h: in a folder the layering does not know"};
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
        QCOMPARE(forbiddenIncludes(root.path(), QStringLiteral(QT_HEADERS_DIR)), expected);
    }
};

QTEST_GUILESS_MAIN(LayeringTest)
#include "LayeringTest.moc"
