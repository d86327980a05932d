// LoadListSetting on an arbitrary settings file: every persisted list is
// loaded from the fuzzed file, written to a fresh file and loaded again. A
// file the store cannot read is set aside, never read; one it reads must
// give lists that fit, and every value must come back exactly as it went.

#include "FuzzInput.h"
#include "core/ListModel.h"
#include "core/MainForm.h"
#include "settings/SettingsRegistry.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qv;

namespace {

QTemporaryDir& workFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// A name not used before in this process: the settings layer keeps what it
// read of a file, and a file written again within the same instant could be
// taken for the one it read.
QString freshPath(const QString& what)
{
    static quint64 next = 0;
    return workFolder().filePath(QStringLiteral("%1-%2.conf").arg(what).arg(++next));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

void loadAll(SettingsStore& store, MainForm& form)
{
    for (const PersistedList& persisted : persistedLists()) {
        store.LoadListSetting(form.*persisted.list, persisted.section);
    }
}

void check(const QByteArray& bytes)
{
    const QString input = freshPath(QStringLiteral("input"));
    writeFile(input, bytes);
    MainForm loaded;
    {
        SettingsStore store(input);
        if (!store.setAsidePath().isEmpty()) {
            FUZZ_CHECK(!QFile::exists(input) && QFile::exists(store.setAsidePath()));
            FUZZ_CHECK(QFile::remove(store.setAsidePath()));
        }
        loadAll(store, loaded);
    }
    QFile::remove(input);

    const QString output = freshPath(QStringLiteral("output"));
    {
        SettingsStore store(output);
        for (const PersistedList& persisted : persistedLists()) {
            const ListModel& list = loaded.*persisted.list;
            FUZZ_CHECK(list.count() <= ListModel::MaxEntries);
            store.SaveListSetting(list, persisted.section);
        }
        FUZZ_CHECK(store.sync());
    }
    MainForm reloaded;
    {
        SettingsStore store(output);
        FUZZ_CHECK(store.setAsidePath().isEmpty() && !store.isUnreadable());
        loadAll(store, reloaded);
    }
    QFile::remove(output);
    for (const PersistedList& persisted : persistedLists()) {
        FUZZ_CHECK((loaded.*persisted.list).entries() == (reloaded.*persisted.list).entries());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_CHECK(workFolder().isValid());
    check(fuzz::bytesOf(data, size));
    return 0;
}
