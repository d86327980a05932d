/*
 * Writes a bus configuration into a temporary folder, starts dbus-daemon on it and keeps the
 * address the daemon prints. A step that fails before the address is read ends the constructor
 * early and leaves the address empty, which is what isRunning() tests. The helper at the end
 * writes an activation file and its script; the folder it returns can be handed to the constructor
 * as servicesFolder.
 */
#include "PrivateBus.h"

#include <QFile>

namespace qv::test {

PrivateBus::PrivateBus(const QString& servicesFolder, int startTimeoutMs)
{
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir=" +
               m_folder.path().toUtf8() + "</listen>" +
               (servicesFolder.isEmpty() ? QByteArray()
                                         : "<servicedir>" + servicesFolder.toUtf8() + "</servicedir>") +
               "<limit name=\"service_start_timeout\">" + QByteArray::number(startTimeoutMs) +
               "</limit>"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    // With --nofork the daemon stays the process QProcess started, so the destructor's terminate()
    // reaches the bus itself and not a parent that has already gone.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                    QStringLiteral("--nofork")});
    if (!m_daemon.waitForStarted(5000)) {
        return;
    }
    // Output may arrive in pieces, so this waits for a whole line. It gives up when 5 s pass
    // without new output or the daemon ends.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

QDBusConnection PrivateBus::connect(const QString& name) const
{
    return QDBusConnection::connectToBus(m_address, name);
}

QString writeDeadSecretsService(const QString& folder, const QByteArray& exec)
{
    const QString program = folder + QStringLiteral("/secrets-service");
    QFile script(program);
    if (!script.open(QIODevice::WriteOnly)) {
        return {};
    }
    script.write("#!/bin/sh\n" + exec + "\n");
    script.close();
    // The bus runs this file as a program, so it needs the execute bit.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile service(folder + QStringLiteral("/org.freedesktop.secrets.service"));
    if (!service.open(QIODevice::WriteOnly)) {
        return {};
    }
    service.write("[D-BUS Service]\nName=org.freedesktop.secrets\nExec=" + program.toUtf8() + "\n");
    return folder;
}

} // namespace qv::test
