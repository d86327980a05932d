#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

struct ProcessOutcome;

// What became of reading the secrets.
struct SecretsRead
{
    QStringList urls;
    QString problem; // "" when read; else why the keyring's could not be, in a few words
};

// What became of keeping new secrets.
struct SecretsSaved
{
    QString failure;        // "" when kept somewhere, else why not (no URL in it)
    QString note;           // the keyring could not take them, so the file did: why
    bool inKeyring = false; // they went to the keyring
};

// Where the notifiers' secrets (the Apprise URLs) are kept: in the desktop's
// keyring when a session bus offers one, else in a file only the user can
// read and write (0600) beside the settings file. Never in the settings file.
// A keyring that fails or does not answer in time leaves them in the file.
//
// The keyring is reached through the helper program quorvane-keyring, one
// process a job, ended at the time limit: a keyring service that is listed
// but cannot start, or a keychain library that fails, never costs more than
// the wait.
class SecretStore
{
public:
    static constexpr int KeyringWaitSeconds = 10;

    SecretStore(); // the user's: $XDG_CONFIG_HOME/Quorvane/Quorvane.secrets
    explicit SecretStore(const QString& filePath, const QString& keyringHelper = defaultKeyringHelper(),
                         int keyringWaitSeconds = KeyringWaitSeconds);

    static QString defaultFilePath();
    // libexec/quorvane/quorvane-keyring beside the program's bin folder.
    static QString defaultKeyringHelper();
    QString filePath() const { return m_filePath; }

    // keptInKeyring: the URLs were last kept in the keyring, so a run that
    // finds no keyring (as under cron) says so rather than sending nothing;
    // mayBeInKeyring: where they were kept is not known (settings saved
    // before that was noted), so such a run says they may be there.
    SecretsRead readAppriseUrls(bool keptInKeyring = false, bool mayBeInKeyring = false) const;
    QStringList appriseUrls() const { return readAppriseUrls().urls; }
    SecretsSaved setAppriseUrls(const QStringList& urls);

    // The steps of a read and a save around the keyring helper's answer, for
    // a caller that does not wait for it (the window).
    struct KeyringCall
    {
        QStringList arguments;
        QByteArray input;
    };
    // Answered without the keyring (the file is there, or no keyring service
    // is); else std::nullopt, and readCall() asks the keyring.
    std::optional<SecretsRead> readWithoutKeyring(bool keptInKeyring, bool mayBeInKeyring) const;
    static KeyringCall readCall();
    SecretsRead readFromKeyring(const ProcessOutcome& helper) const;
    // Saved without the keyring (no keyring service); else std::nullopt, and
    // saveCall() hands them to the keyring.
    std::optional<SecretsSaved> saveWithoutKeyring(const QStringList& urls) const;
    static KeyringCall saveCall(const QStringList& urls);
    SecretsSaved saveAfterKeyring(const QStringList& urls, const ProcessOutcome& helper) const;
    QString keyringHelper() const { return m_keyringHelper; }
    int keyringWaitSeconds() const { return m_keyringWaitSeconds; }

    // A keyring service (Secret Service or KWallet) is on the session bus.
    static bool keyringAvailable();
    // Where the secrets go now: "the desktop's keyring" or the file's path.
    QString whereKept() const;

private:
    struct KeyringAnswer
    {
        bool done = false;
        bool found = false;
        QString text;    // what a read found
        QString problem; // why not done
    };
    KeyringAnswer keyringAnswer(const ProcessOutcome& helper) const;
    ProcessOutcome runKeyring(const KeyringCall& call) const;
    QString readFile() const;
    QString writeFile(const QString& text) const;

    QString m_filePath;
    QString m_keyringHelper;
    int m_keyringWaitSeconds;
};

} // namespace qv
