#pragma once

#include "notify/NotificationSettings.h"
#include "notify/SecretsInBackground.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QDialogButtonBox;
class QSpinBox;

namespace qv {

class SettingsStore;

// Tools > Notifications...: who hears of a search's changes. The Apprise
// URLs are never shown: the dialog names their schemes only, and what is
// typed in replaces them. OK saves the settings and the secrets. The keyring
// is read and written in the background: the window keeps turning while it
// answers, however long it takes.
class NotificationsDialog : public QDialog
{
    Q_OBJECT

public:
    NotificationsDialog(SettingsStore& store, SecretStore& secrets, QWidget* parent);

    // Saves what the dialog shows; saveFinished tells when it is done, at
    // once where the keyring is not asked.
    void save();
    // After a save: the keyring could not take the URLs, so the file did.
    QString savedNote() const { return m_savedNote; }

    void reject() override; // not while the URLs are being saved (Escape, the title bar)

Q_SIGNALS:
    void saveFinished(const QString& failure); // "" when done

private:
    QWidget* buildGroups(const NotificationSettings& settings);
    QWidget* buildApprise(const NotificationSettings& settings);
    void showKept(const SecretsRead& read);
    NotificationSettings shownSettings() const;
    void saveUrls(const QStringList& urls, NotificationSettings settings);
    void setSaving(bool saving);
    QString saveSettings(const NotificationSettings& settings);
    void onSaveFinished(const QString& failure);

    SettingsStore& m_store;
    SecretStore& m_secrets;
    SecretsInBackground m_reading;
    SecretsInBackground m_saving;
    QHash<ResultGroup, QCheckBox*> m_groups;
    QCheckBox* m_desktop = nullptr;
    QLineEdit* m_mailTo = nullptr;
    QLineEdit* m_mailFrom = nullptr;
    QLabel* m_keptUrls = nullptr;
    QPlainTextEdit* m_newUrls = nullptr;
    QCheckBox* m_forgetUrls = nullptr;
    QLineEdit* m_command = nullptr;
    QSpinBox* m_timeLimit = nullptr;
    QWidget* m_form = nullptr;
    QLabel* m_saveStatus = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    bool m_appriseInKeyring = false;
    bool m_appriseWhereUnknown = false;
    QString m_savedNote;
};

} // namespace qv
