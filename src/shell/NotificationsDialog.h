#pragma once

#include "notify/NotificationSettings.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace qv {

class SecretStore;
class SettingsStore;

// Tools > Notifications...: who hears of a search's changes. The Apprise
// URLs are never shown: the dialog names their schemes only, and what is
// typed in replaces them. OK saves the settings and the secrets.
class NotificationsDialog : public QDialog
{
    Q_OBJECT

public:
    NotificationsDialog(SettingsStore& store, SecretStore& secrets, QWidget* parent);

    // Saves what the dialog shows; "" when done, else why not.
    QString save();
    // After a save: the keyring could not take the URLs, so the file did.
    QString savedNote() const { return m_savedNote; }

private:
    QWidget* buildGroups(const NotificationSettings& settings);
    QWidget* buildApprise(bool keptInKeyring);
    NotificationSettings shownSettings() const;

    SettingsStore& m_store;
    SecretStore& m_secrets;
    QHash<ResultGroup, QCheckBox*> m_groups;
    QCheckBox* m_desktop = nullptr;
    QLineEdit* m_mailTo = nullptr;
    QLineEdit* m_mailFrom = nullptr;
    QLabel* m_keptUrls = nullptr;
    QPlainTextEdit* m_newUrls = nullptr;
    QCheckBox* m_forgetUrls = nullptr;
    QLineEdit* m_command = nullptr;
    QSpinBox* m_timeLimit = nullptr;
    bool m_appriseInKeyring = false;
    QString m_savedNote;
};

} // namespace qv
