#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Where the notifiers' secrets (the Apprise URLs) are kept: in the desktop's
// keyring when a session bus offers one, else in a file only the user can
// read and write (0600) beside the settings file. Never in the settings file.
class SecretStore
{
public:
    SecretStore(); // the user's: $XDG_CONFIG_HOME/Quorvane/Quorvane.secrets
    explicit SecretStore(const QString& filePath);

    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    QStringList appriseUrls() const;
    // "" when stored, else why not (the URLs are not in the message).
    QString setAppriseUrls(const QStringList& urls);

    // A keyring service (Secret Service or KWallet) is on the session bus.
    static bool keyringAvailable();
    // Where the secrets go now: "the desktop's keyring" or the file's path.
    QString whereKept() const;

private:
    QString readFile() const;
    QString writeFile(const QString& text) const;

    QString m_filePath;
};

} // namespace qv
