/*
 * Starts gnome-keyring-daemon against the private bus and waits until the secrets service is
 * registered there. The constructor does not throw: a failed step leaves its reason in m_problem
 * and returns. The daemon and secret-tool both get their surroundings from environment(), so
 * lookUp() asks the same bus the daemon serves.
 */
#include "PrivateKeyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace qv::test {

namespace {

constexpr int StartWaitMs = 15000;
const QString SecretsService = QStringLiteral("org.freedesktop.secrets");

bool serviceRegistered(const QString& busAddress)
{
    const QString name = QStringLiteral("keyring-probe");
    bool registered = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, name);
        registered = bus.isConnected() && bus.interface()->isServiceRegistered(SecretsService).value();
    }
    // The inner block has destroyed the connection object by now, so nothing still holds it when
    // the name is dropped. Without this, the next probe under the same name would be given the old
    // connection back.
    QDBusConnection::disconnectFromBus(name);
    return registered;
}

} // namespace

PrivateKeyring::PrivateKeyring()
{
    if (!m_bus.isRunning()) {
        m_problem = QStringLiteral("dbus-daemon could not be started (Debian's package dbus-daemon)");
        return;
    }
    QFile::setPermissions(m_folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // This has to come before start(), since a process takes its environment when it is started.
    m_daemon.setProcessEnvironment(environment());
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
    if (!m_daemon.waitForStarted(5000)) {
        m_problem =
            QStringLiteral("gnome-keyring-daemon could not be started (Debian's package gnome-keyring)");
        return;
    }
    m_daemon.write("test password of the keyring");
    // The daemon reads the password for --unlock from standard input, and the closed channel marks
    // its end.
    m_daemon.closeWriteChannel();
    const QDeadlineTimer deadline(StartWaitMs);
    while (!serviceRegistered(m_bus.address())) {
        // waitForFinished(100) does two jobs: it spaces the probes 100 ms apart, and it ends the
        // wait at once when the daemon exits early instead of using up the 15 s.
        if (deadline.hasExpired() || m_daemon.waitForFinished(100)) {
            m_problem = QStringLiteral("gnome-keyring-daemon did not take the secrets service on the bus");
            return;
        }
    }
}

PrivateKeyring::~PrivateKeyring()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}

QProcessEnvironment PrivateKeyring::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These replace what the user's own session set, so that the keyring's files land in the
    // temporary folder and its service on the private bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.path());
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));
    return environment;
}

QString PrivateKeyring::lookUp(const QString& key) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    // QtKeychain's entries: the key as "user", the program as "server".
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("user"), key,
                                               QStringLiteral("server"), QStringLiteral("Quorvane")});
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished();
        // A tool that hangs gives the same empty result as an entry that is not found.
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace qv::test
