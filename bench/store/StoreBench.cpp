// The results database over a search session: for every confirmed page the
// session comparison asks Current, then Gone, then adds the page to Current.
// Measured beside the plain SQL scans the store used before (a fresh query and
// a full table scan per lookup, every insert its own fully synced commit).

#include "store/ResultsDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <functional>

using namespace qv;

namespace {

const QString Keyword = QStringLiteral("acme");

QString pageUrl(int i)
{
    return QStringLiteral("http://www.example%1.com/news/2024/article-%2.html").arg(i % 97).arg(i);
}

struct Session
{
    std::function<bool(const QString&, Table)> exists;
    std::function<void(const QString&)> add;
};

// Runs pages [from, to) of a session and returns the seconds it took.
double runPages(const Session& session, int from, int to)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = from; i < to; ++i) {
        const QString url = pageUrl(i);
        if (session.exists(url, Table::Current) || session.exists(url, Table::Gone)) {
            qFatal("page %d found before it was added", i);
        }
        session.add(url);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

Session storeSession(ResultsDatabase& database)
{
    return {[&database](const QString& url, Table table) {
                return database.RecordExists(Field::URL, url, table);
            },
            [&database](const QString& url) {
                database.AddRecord(Table::Current, {url, Keyword, {}});
            }};
}

void exec(QSqlDatabase& database, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(database);
    query.prepare(sql);
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
}

// A file laid out as the program creates it, with SQLite's default rollback
// journal, as another program or an older version would have made it.
void createPlainFile(const QString& path)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("create"));
    database.setDatabaseName(path);
    database.open();
    exec(database,
         QStringLiteral("CREATE TABLE Current (URL TEXT COLLATE NOCASE, keyWord TEXT COLLATE NOCASE)"));
    exec(database, QStringLiteral("CREATE TABLE Gone (URL TEXT COLLATE NOCASE, keyWord TEXT COLLATE NOCASE, "
                                  "Checks INTEGER DEFAULT 0)"));
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("create"));
}

Session referenceSession(QSqlDatabase& database)
{
    auto exists = [&database](const QString& url, Table table) {
        QSqlQuery query(database);
        query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE URL = ? COLLATE NOCASE LIMIT 1")
                          .arg(table == Table::Current ? QStringLiteral("Current") : QStringLiteral("Gone")));
        query.addBindValue(url);
        if (!query.exec()) {
            qFatal("reference lookup failed");
        }
        return query.next();
    };
    auto add = [&database](const QString& url) {
        exec(database, QStringLiteral("INSERT INTO Current (URL, keyWord) VALUES (?, ?)"), {url, Keyword});
    };
    return {exists, add};
}

void prefill(QSqlDatabase& database, int count)
{
    database.transaction();
    for (int i = 0; i < count; ++i) {
        exec(database, QStringLiteral("INSERT INTO Current (URL, keyWord) VALUES (?, ?)"),
             {pageUrl(i), Keyword});
    }
    database.commit();
}

void report(const char* what, int pages, double seconds)
{
    std::printf("  %-58s %6d pages %9.3f s %9.1f us/page\n", what, pages, seconds, seconds * 1e6 / pages);
    std::fflush(stdout);
}

void measureStore(const QString& folder, int pages, bool lastThousand)
{
    const QString path = folder + QStringLiteral("/ours-%1.mdb").arg(pages);
    ResultsDatabase database;
    if (!database.open(path)) {
        qFatal("cannot open %s", qPrintable(path));
    }
    const Session session = storeSession(database);
    if (!lastThousand) {
        report("store, file of its own (write-ahead log)", pages, runPages(session, 0, pages));
        return;
    }
    const double first = runPages(session, 0, pages - 1000);
    const double last = runPages(session, pages - 1000, pages);
    report("store, file of its own (write-ahead log)", pages, first + last);
    report("  of which the last 1,000 pages", 1000, last);
}

void measureStoreOnPlainFile(const QString& folder, int pages)
{
    const QString path = folder + QStringLiteral("/plain-ours-%1.mdb").arg(pages);
    createPlainFile(path);
    ResultsDatabase database;
    if (!database.open(path)) {
        qFatal("cannot open %s", qPrintable(path));
    }
    report("store, existing file (rollback journal, full sync)", pages,
           runPages(storeSession(database), 0, pages));
}

// The reference: the whole session for a small N; for a large one only its
// last 1,000 pages over a table already holding the ones before.
void measureReference(const QString& folder, int pages)
{
    const QString path = folder + QStringLiteral("/reference-%1.mdb").arg(pages);
    createPlainFile(path);
    {
        QSqlDatabase database =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reference"));
        database.setDatabaseName(path);
        database.open();
        const int from = pages > 1000 ? pages - 1000 : 0;
        prefill(database, from);
        const double seconds = runPages(referenceSession(database), from, pages);
        report(from == 0 ? "reference, plain SQL scans (rollback journal, full sync)"
                         : "reference, plain SQL scans: the last 1,000 pages only",
               pages - from, seconds);
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reference"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // On disk, beside the build, so that syncs cost what they cost for a user.
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/bench-store-XXXXXX"));
    if (!folder.isValid()) {
        qFatal("cannot create a temporary folder");
    }
    std::printf("Results database: a session of N confirmed pages, per page RecordExists Current, "
                "RecordExists Gone, AddRecord Current\n(files in %s)\n\n",
                qPrintable(folder.path()));

    // "store" measures the store alone, for a profiler.
    const bool withReference = app.arguments().value(1) != QStringLiteral("store");
    std::printf("N = 1,000\n");
    if (withReference) {
        measureReference(folder.path(), 1000);
    }
    measureStoreOnPlainFile(folder.path(), 1000);
    measureStore(folder.path(), 1000, false);

    std::printf("\nN = 32,767\n");
    if (withReference) {
        measureReference(folder.path(), 32767);
    }
    measureStore(folder.path(), 32767, true);
    return 0;
}
