#include "notify/SecretStore.h"

#include "core/UserFolders.h"
#include "notify/TimedProcess.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace qv {

namespace {

const QString AppriseKey = QStringLiteral("AppriseUrls");
constexpr int HelperNotFound = 3;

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

SecretStore::KeyringAnswer SecretStore::runKeyring(const QString& command, const QByteArray& input) const
{
    KeyringAnswer answer;
    const ProcessOutcome outcome =
        runTimed(m_keyringHelper, {command, AppriseKey}, input, m_keyringWaitSeconds, ProcessOutput::Kept);
    if (!outcome.started) {
        answer.problem = QStringLiteral("its helper %1 could not be started").arg(m_keyringHelper);
    } else if (outcome.timedOut) {
        answer.problem = QStringLiteral("it did not answer within %1 s").arg(m_keyringWaitSeconds);
    } else if (outcome.exitCode == 0 || outcome.exitCode == HelperNotFound) {
        answer.done = true;
        answer.found = outcome.exitCode == 0;
        answer.text = QString::fromUtf8(outcome.output);
    } else {
        answer.problem = outcome.failure(m_keyringWaitSeconds);
    }
    return answer;
}

SecretsRead SecretStore::readAppriseUrls(bool keptInKeyring) const
{
    SecretsRead read;
    // The file goes once the keyring holds the URLs: where it is, it holds
    // the newer ones, kept there when the keyring failed or was not there.
    if (QFileInfo::exists(m_filePath)) {
        read.urls = urlLines(readFile());
        return read;
    }
    if (!keyringAvailable()) {
        if (keptInKeyring) {
            read.problem = QStringLiteral(
                "they are kept in the desktop's keyring, and no keyring service is on a session bus here");
        }
        return read;
    }
    const KeyringAnswer answer = runKeyring(QStringLiteral("read"), {});
    if (!answer.done) {
        read.problem = QStringLiteral("the desktop's keyring could not be read: ") + answer.problem;
    }
    read.urls = urlLines(answer.text);
    return read;
}

SecretsSaved SecretStore::setAppriseUrls(const QStringList& urls)
{
    SecretsSaved saved;
    const QString text = urls.join(QLatin1Char('\n'));
    if (keyringAvailable()) {
        const KeyringAnswer answer = urls.isEmpty() ? runKeyring(QStringLiteral("delete"), {})
                                                    : runKeyring(QStringLiteral("write"), text.toUtf8());
        if (answer.done) {
            QFile::remove(m_filePath); // no second copy outside the keyring
            saved.inKeyring = !urls.isEmpty();
            return saved;
        }
        saved.note = QStringLiteral("The desktop's keyring could not keep the Apprise URLs (%1); they were "
                                    "kept in %2, which only you can read.")
                         .arg(answer.problem, m_filePath);
    }
    saved.failure = writeFile(text);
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
    if (!file.commit()) {
        return QStringLiteral("%1 could not be written (%2)").arg(m_filePath, file.errorString());
    }
    return {};
}

} // namespace qv
