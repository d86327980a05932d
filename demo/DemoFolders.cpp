/*
 * Lays out the demo's folder tree and seeds the settings the program finds there. The path methods
 * all derive from one root, and programEnvironment points the program's two XDG homes into the
 * same tree, so what is seeded here is what the program reads. The seeding methods work on the
 * settings file directly: seedSettings writes hosts, keyword and exclusions, seedWebAccess the web
 * mode and sources. Seeding again refreshes addresses that hold ports but keeps the user's
 * keywords and source ticks.
 */
#include "demo/DemoFolders.h"

#include "core/EngineHosts.h"
#include "core/ListModel.h"
#include "core/UserFolders.h"
#include "session/CatalogueSources.h"
#include "settings/SettingsRegistry.h"
#include "settings/SettingsStore.h"
#include "settings/WebAccessSettings.h"
#include "sources/StoredSources.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace qv::demo {

namespace {

QString defaultRoot()
{
    return userDataHome() + QStringLiteral("/Quorvane-demo");
}

} // namespace

DemoFolders::DemoFolders() : DemoFolders(defaultRoot()) {}

// Cleaning drops a trailing slash and resolves "..", so the paths below can be built by appending
// "/name".
DemoFolders::DemoFolders(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

QString DemoFolders::stateFile() const
{
    return m_root + QStringLiteral("/web.ini");
}

QString DemoFolders::configHome() const
{
    return m_root + QStringLiteral("/config");
}

QString DemoFolders::dataHome() const
{
    return m_root + QStringLiteral("/data");
}

QString DemoFolders::workFolder() const
{
    return dataHome() + QStringLiteral("/Quorvane");
}

QString DemoFolders::settingsFile() const
{
    return configHome() + QStringLiteral("/Quorvane/Quorvane.conf");
}

QString DemoFolders::caFile() const
{
    return m_root + QStringLiteral("/demo-ca.pem");
}

QString DemoFolders::certificateFolder() const
{
    return m_root + QStringLiteral("/tls");
}

bool DemoFolders::create() const
{
    // mkpath also makes missing parents and succeeds when the folder exists, so this can run at
    // every start.
    QDir dir;
    return dir.mkpath(configHome() + QStringLiteral("/Quorvane")) && dir.mkpath(workFolder());
}

void DemoFolders::forgetEarlierRuns() const
{
    const QString work = workFolder() + QLatin1Char('/');
    // The -wal and -shm files are SQLite's companions to the database and must go with it, or they
    // would lie beside a new one of the same name. Without the settings file, the next
    // seedSettings counts as a first seeding.
    for (const QString& file :
         {settingsFile(), work + QStringLiteral("QVN.mdb"), work + QStringLiteral("QVN.mdb-wal"),
          work + QStringLiteral("QVN.mdb-shm"), work + QStringLiteral("results.html")}) {
        QFile::remove(file);
    }
}

bool DemoFolders::seedSettings(const Ports& ports) const
{
    // Asked before anything is written, because saving creates the file and would make every
    // seeding look like a later one.
    const bool firstSeeding = !QFile::exists(settingsFile());
    SettingsStore store(settingsFile());
    const QString engines = QStringLiteral("127.0.0.1:%1").arg(ports.of(Site::Search));
    // The search site plays all the engines, so every key gets the same host and port.
    for (const QString& key : EngineHosts::keys()) {
        store.write(SettingKey::EngineHost, engines, key);
    }
    ListModel trademarks(QStringLiteral("trademarks"));
    store.LoadListSetting(trademarks, persistedSection(&MainForm::trademarks));
    // Keywords the user has listed are left alone; a list emptied by hand is seeded again at the
    // next start.
    if (trademarks.isEmpty()) {
        trademarks.append(Keyword);
        store.SaveListSetting(trademarks, persistedSection(&MainForm::trademarks));
    }
    if (firstSeeding) {
        // The maker may use its own name: its site is an excluded site.
        ListModel excluded(QStringLiteral("excluded"));
        excluded.append(siteUrl(ports, Site::Official, QStringLiteral("/")));
        store.SaveListSetting(excluded, persistedSection(&MainForm::excluded));
        store.write(SettingKey::Company, Company);
    }
    return store.sync();
}

namespace {

// Matches sources by name, so a demo source whose port has changed is updated in place instead of
// being added twice. Sources with other names are not touched.
void placeDemoSources(SearchSources& sources, const Ports& ports)
{
    for (const SearchSource& demoSource : demoSources(ports)) {
        auto stored = std::find_if(sources.begin(), sources.end(), [&](const SearchSource& source) {
            return source.name == demoSource.name;
        });
        if (stored == sources.end()) {
            sources.append(demoSource);
        } else {
            // Read before the overwrite, which would replace the user's tick with the demo's own.
            const bool enabled = stored->enabled;
            *stored = demoSource;
            stored->enabled = enabled;
        }
    }
}

} // namespace

bool DemoFolders::seedWebAccess(const Ports& ports, bool modernWeb) const
{
    SettingsStore store(settingsFile());
    WebAccessSettings access = loadWebAccess(store);
    if (!modernWeb) {
        // Nothing is written when the mode is already off. When it is on, only the mode changes:
        // the CA path and the sources stay stored.
        if (!access.modernWeb) {
            return true;
        }
        access.modernWeb = false;
        saveWebAccess(store, access);
        return store.sync();
    }
    access.modernWeb = true;
    access.extraCaFile = caFile();
    saveWebAccess(store, access);
    SearchSources sources = loadSearchSources(store, catalogueSources()).sources;
    placeDemoSources(sources, ports);
    saveSearchSources(store, sources);
    return store.sync();
}

QProcessEnvironment DemoFolders::programEnvironment(const QProcessEnvironment& base) const
{
    QProcessEnvironment environment = base;
    // insert replaces a value already in the copied environment, so the user's own XDG homes do
    // not reach the program.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    return environment;
}

} // namespace qv::demo
