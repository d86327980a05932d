/*
 * Stores and reads the Apprise URLs as one newline-separated text, in the desktop keyring or in a
 * private file. Reading and writing both ask first whether a keyring is on the session bus, and
 * both turn to the file when there is none or its job fails. Keychain jobs are asynchronous, so
 * finish() runs a local event loop to make them look like plain calls.
 */
#include "notify/SecretStore.h"

#include "core/UserFolders.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace qv {

namespace {

const QString KeyringService = QStringLiteral("Quorvane");
const QString AppriseKey = QStringLiteral("AppriseUrls");
constexpr int KeyringWaitMs = 10000;

// Runs a keychain job to its end; false when it failed or did not end in time.
bool finish(QKeychain::Job& job)
{
    // This nested loop also delivers the thread's other events, so code elsewhere may run while a
    // caller waits here.
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // The loop is the timer's context object, so a timeout that comes after this function has
    // returned does nothing.
    QTimer::singleShot(KeyringWaitMs, &loop, &QEventLoop::quit);
    // The callers keep the job on the stack; a job that deleted itself on finishing would be
    // destroyed twice.
    job.setAutoDelete(false);
    job.start();
    // A job may finish inside start(). A quit() given before exec() has no effect, so entering the
    // loop then would wait out the whole time limit.
    if (!finished) {
        loop.exec();
    }
    return finished && job.error() == QKeychain::NoError;
}

// Undoes the join in setAppriseUrls and tolerates blank lines and outer spaces: " a \n\nb" gives
// "a" and "b".
QStringList urlLines(const QString& text)
{
    QStringList urls;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty()) {
            urls << line.trimmed();
        }
    }
    return urls;
}

} // namespace

SecretStore::SecretStore() : SecretStore(defaultFilePath()) {}

SecretStore::SecretStore(const QString& filePath) : m_filePath(filePath) {}

QString SecretStore::defaultFilePath()
{
    return userConfigHome() + QStringLiteral("/Quorvane/Quorvane.secrets");
}

bool SecretStore::keyringAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        return false;
    }
    const QStringList keyrings = {QStringLiteral("org.freedesktop.secrets"),
                                  QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd6")};
    // A keyring that is not running yet but that the bus can start on demand counts as available
    // too.
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    for (const QString& name : keyrings) {
        if (bus.interface()->isServiceRegistered(name).value() || activatable.contains(name)) {
            return true;
        }
    }
    return false;
}

QString SecretStore::whereKept() const
{
    return keyringAvailable() ? QStringLiteral("the desktop's keyring") : m_filePath;
}

QStringList SecretStore::appriseUrls() const
{
    if (keyringAvailable()) {
        QKeychain::ReadPasswordJob job(KeyringService);
        job.setKey(AppriseKey);
        if (finish(job)) {
            return urlLines(job.textData());
        }
    }
    // Reached without a keyring or when the read failed, which includes a keyring that holds no
    // entry. A file that cannot be opened reads as no URLs.
    return urlLines(readFile());
}

QString SecretStore::setAppriseUrls(const QStringList& urls)
{
    const QString text = urls.join(QLatin1Char('\n'));
    if (keyringAvailable()) {
        QKeychain::WritePasswordJob job(KeyringService);
        job.setKey(AppriseKey);
        job.setTextData(text);
        if (finish(job)) {
            // Removed only after the keyring has confirmed the write, so a failed job cannot cost
            // the user the stored copy.
            QFile::remove(m_filePath); // no second copy outside the keyring
            return {};
        }
    }
    return writeFile(text);
}

QString SecretStore::readFile() const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString SecretStore::writeFile(const QString& text) const
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        return QStringLiteral("the folder %1 could not be made").arg(info.absolutePath());
    }
    // QSaveFile writes to a temporary file and replaces the target in commit(), so an early return
    // leaves the old secrets in place.
    QSaveFile file(m_filePath);
    // Owner only from the first byte: the permissions are set on the new
    // file before anything is written to it.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return QStringLiteral("%1 could not be written (%2)").arg(m_filePath, file.errorString());
    }
    file.write(text.toUtf8());
    // A failed write() above is reported here, as commit() returns false after any write error.
    if (!file.commit()) {
        return QStringLiteral("%1 could not be written (%2)").arg(m_filePath, file.errorString());
    }
    return {};
}

} // namespace qv
