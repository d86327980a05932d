/*
 * Reads and saves the Apprise URLs through a keyring helper process or a private file. Both
 * directions have the same shape: a step that settles the matter without the keyring if it can,
 * then a helper call, then a step that turns the helper's outcome into a result. readAppriseUrls
 * and setAppriseUrls run these steps in a row and block meanwhile, while other callers may run the
 * helper themselves. The file takes precedence on reading, so a save must remove it once the
 * keyring has the URLs, and must write it when the keyring fails.
 */
#include "notify/SecretStore.h"

#include "core/UserFolders.h"
#include "notify/TimedProcess.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qv {

namespace {

// The read, write and delete calls must share this key, or a saved entry would not be found again.
const QString AppriseKey = QStringLiteral("AppriseUrls");
// This exit code counts as an answer, not a failure: a keyring without the entry gives no URLs and
// no problem.
constexpr int HelperNotFound = 3;

// Undoes the joining by line feeds done on saving. Blank lines are dropped, so an empty text gives
// an empty list and not one empty URL.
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

SecretStore::SecretStore(const QString& filePath, const QString& keyringHelper, int keyringWaitSeconds)
    : m_filePath(filePath), m_keyringHelper(keyringHelper), m_keyringWaitSeconds(keyringWaitSeconds)
{}

QString SecretStore::defaultFilePath()
{
    return userConfigHome() + QStringLiteral("/Quorvane/Quorvane.secrets");
}

// The path is relative to the running program, so the installation can be moved as a whole. With
// the program in /opt/q/bin and "libexec" as the macro's value it is
// /opt/q/libexec/quorvane/quorvane-keyring. The application object must exist by then, as
// applicationDirPath() depends on it.
QString SecretStore::defaultKeyringHelper()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../") +
                           QStringLiteral(QUORVANE_LIBEXEC_DIR) +
                           QStringLiteral("/quorvane/quorvane-keyring"));
}

bool SecretStore::keyringAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        return false;
    }
    const QStringList keyrings = {QStringLiteral("org.freedesktop.secrets"),
                                  QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd6")};
    // A service that the bus can start on demand counts as well as a running one. This does not
    // show that it will answer; the helper's time limit covers that.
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

ProcessOutcome SecretStore::runKeyring(const KeyringCall& call) const
{
    return runTimed(m_keyringHelper, call.arguments, call.input, m_keyringWaitSeconds, ProcessOutput::Kept);
}

// The order of the tests matters, since an exit code means something only if the helper started
// and ended by itself. When done is false the text stays empty.
SecretStore::KeyringAnswer SecretStore::keyringAnswer(const ProcessOutcome& helper) const
{
    KeyringAnswer answer;
    if (!helper.started) {
        answer.problem = QStringLiteral("its helper %1 could not be started").arg(m_keyringHelper);
    } else if (helper.timedOut) {
        answer.problem = QStringLiteral("it did not answer within %1 s").arg(m_keyringWaitSeconds);
    } else if (helper.exitCode == 0 || helper.exitCode == HelperNotFound) {
        answer.done = true;
        answer.found = helper.exitCode == 0;
        answer.text = QString::fromUtf8(helper.output);
    } else {
        answer.problem = helper.failure(m_keyringWaitSeconds);
    }
    return answer;
}

SecretsRead SecretStore::readAppriseUrls(bool keptInKeyring, bool mayBeInKeyring) const
{
    if (std::optional<SecretsRead> read = readWithoutKeyring(keptInKeyring, mayBeInKeyring)) {
        return *read;
    }
    return readFromKeyring(runKeyring(readCall()));
}

std::optional<SecretsRead> SecretStore::readWithoutKeyring(bool keptInKeyring, bool mayBeInKeyring) const
{
    SecretsRead read;
    // The file goes once the keyring holds the URLs: where it is, it holds
    // the newer ones, kept there when the keyring failed or was not there.
    if (QFileInfo::exists(m_filePath)) {
        // An empty file is an answer too: no URLs and no problem, and the keyring is not asked.
        // That is how a cleared list hides URLs the keyring still holds.
        read.urls = urlLines(readFile());
        return read;
    }
    if (keyringAvailable()) {
        return std::nullopt;
    }
    // Known storage in the keyring gives the firmer message, so it is tested before the mere
    // possibility. With neither flag set, having no URLs is a normal result without a problem.
    if (keptInKeyring) {
        read.problem = QStringLiteral(
            "they are kept in the desktop's keyring, and no keyring service is on a session bus here");
    } else if (mayBeInKeyring) {
        read.problem =
            QStringLiteral("they may be kept in the desktop's keyring, which could not be read: no "
                           "keyring service is on a session bus here");
    }
    return read;
}

SecretStore::KeyringCall SecretStore::readCall()
{
    return {{QStringLiteral("read"), AppriseKey}, {}};
}

SecretsRead SecretStore::readFromKeyring(const ProcessOutcome& helper) const
{
    SecretsRead read;
    const KeyringAnswer answer = keyringAnswer(helper);
    if (!answer.done) {
        read.problem = QStringLiteral("the desktop's keyring could not be read: ") + answer.problem;
    }
    read.urls = urlLines(answer.text);
    return read;
}

SecretsSaved SecretStore::setAppriseUrls(const QStringList& urls)
{
    if (std::optional<SecretsSaved> saved = saveWithoutKeyring(urls)) {
        return *saved;
    }
    return saveAfterKeyring(urls, runKeyring(saveCall(urls)));
}

std::optional<SecretsSaved> SecretStore::saveWithoutKeyring(const QStringList& urls) const
{
    if (keyringAvailable()) {
        return std::nullopt;
    }
    SecretsSaved saved;
    // With no URLs this writes an empty file instead of removing it, so a keyring that turns up
    // later is not read for old ones.
    saved.failure = writeFile(urls.join(QLatin1Char('\n')));
    return saved;
}

SecretStore::KeyringCall SecretStore::saveCall(const QStringList& urls)
{
    // An empty list deletes the entry. Otherwise the URLs travel in the input and not in the
    // arguments, which other users' process listings could show.
    if (urls.isEmpty()) {
        return {{QStringLiteral("delete"), AppriseKey}, {}};
    }
    return {{QStringLiteral("write"), AppriseKey}, urls.join(QLatin1Char('\n')).toUtf8()};
}

// The file is removed only after the helper reports success; doing it earlier could lose the sole
// copy if the keyring then failed.
SecretsSaved SecretStore::saveAfterKeyring(const QStringList& urls, const ProcessOutcome& helper) const
{
    SecretsSaved saved;
    const KeyringAnswer answer = keyringAnswer(helper);
    if (answer.done) {
        QFile::remove(m_filePath); // no second copy outside the keyring
        // A cleared keyring holds nothing, so this stays false after a delete even though the
        // helper succeeded.
        saved.inKeyring = !urls.isEmpty();
        return saved;
    }
    // The file wins on reading, so an empty one forgets them all the same.
    saved.note =
        urls.isEmpty()
            ? QStringLiteral("The desktop's keyring could not be cleared (%1): the Apprise URLs it "
                             "still holds are no longer used, as the empty file %2 takes their place.")
            : QStringLiteral("The desktop's keyring could not keep the Apprise URLs (%1); they were "
                             "kept in %2, which only you can read.");
    // Both values go in with one arg() call, so a "%2" inside the problem text is not taken for a
    // placeholder.
    saved.note = saved.note.arg(answer.problem, m_filePath);
    saved.failure = writeFile(urls.join(QLatin1Char('\n')));
    return saved;
}

QString SecretStore::readFile() const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Returns "" on success. QSaveFile writes to a temporary file and renames it on commit, so a
// failure on the way leaves the former file as it was.
QString SecretStore::writeFile(const QString& text) const
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        return QStringLiteral("the folder %1 could not be made").arg(info.absolutePath());
    }
    QSaveFile file(m_filePath);
    // Owner only from the first byte: the permissions are set on the new
    // file before anything is written to it.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return QStringLiteral("%1 could not be written (%2)").arg(m_filePath, file.errorString());
    }
    file.write(text.toUtf8());
    // The result of write() needs no test of its own, because commit() fails if an earlier write
    // did.
    if (!file.commit()) {
        return QStringLiteral("%1 could not be written (%2)").arg(m_filePath, file.errorString());
    }
    return {};
}

} // namespace qv
