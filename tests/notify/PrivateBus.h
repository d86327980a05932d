#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qv::test {

// A session bus of the test's own: a dbus-daemon listening in a temporary
// folder, stopped when this goes. It activates no services but those of
// servicesFolder, and gives up on one that has not started within
// startTimeoutMs.
class PrivateBus
{
public:
    explicit PrivateBus(const QString& servicesFolder = {}, int startTimeoutMs = 25000);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to the bus under the given name.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

// A secrets service a bus lists but cannot start: its program (exec, a line
// of sh) fails, or never takes the name, so the bus waits for it until its
// time-out. Written into folder, which is returned; "" when it could not be.
QString writeDeadSecretsService(const QString& folder, const QByteArray& exec);

} // namespace qv::test
