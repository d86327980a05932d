#pragma once

#include "PrivateBus.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qv::test {

// The desktop's keyring on a private session bus: gnome-keyring-daemon with
// its secrets component only, its login keyring made and unlocked with a
// test password, in folders of its own. Stopped when this goes.
class PrivateKeyring
{
public:
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // "" when the keyring answers on the bus, else why not.
    QString problem() const { return m_problem; }
    QString busAddress() const { return m_bus.address(); }
    // What secret-tool finds for QtKeychain's entry of the program's key.
    QString lookUp(const QString& key) const;

private:
    QProcessEnvironment environment() const;

    PrivateBus m_bus;
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_problem;
};

} // namespace qv::test
