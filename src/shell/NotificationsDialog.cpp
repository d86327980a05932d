/*
 * Edits how the user is told about a finished search, and keeps the Apprise URLs apart from the
 * other settings, in a SecretStore. Reading and saving those URLs report back through callbacks,
 * which may come after the dialog is on screen. OK calls save(), which checks the addresses,
 * stores new URLs first if there are any, then the settings, and reports through saveFinished;
 * onSaveFinished() then shows the failure or closes the dialog. An empty string in that signal
 * means success.
 */
#include "shell/NotificationsDialog.h"

#include "notify/MailMessage.h"
#include "notify/SecretMask.h"
#include "notify/SecretStore.h"
#include "settings/SettingsStore.h"
#include "shell/Dialogs.h"
#include "shell/WidgetKit.h"
#include "shell/WindowSizing.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

namespace {

QLabel* plainLabel(const QString& text, const QString& objectName)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    // Plain text keeps anything that looks like markup, such as parts of a URL or an error
    // message, from being interpreted by the label.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLineEdit* lineEdit(const QString& objectName, const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    return edit;
}

// One URL a line, trimmed, with blank lines dropped: "a", an empty line and " b " give the two
// entries "a" and "b".
QStringList typedUrls(const QPlainTextEdit& edit)
{
    QStringList urls;
    for (const QString& line : edit.toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            urls << line.trimmed();
        }
    }
    return urls;
}

} // namespace

NotificationsDialog::NotificationsDialog(SettingsStore& store, SecretStore& secrets, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_store(store),
      m_secrets(secrets), m_reading(secrets), m_saving(secrets)
{
    setObjectName(QStringLiteral("frmNotifications"));
    setWindowTitle(QStringLiteral("Notifications"));
    setModal(true);
    const NotificationSettings settings = loadNotifications(m_store);

    m_desktop = kit::checkBox(QStringLiteral("chkDesktop"), QStringLiteral("Show a &desktop notification"));
    m_desktop->setChecked(settings.desktop);
    m_mailTo = lineEdit(QStringLiteral("txtMailTo"), settings.mailTo);
    m_mailFrom = lineEdit(QStringLiteral("txtMailFrom"), settings.mailFrom);
    m_command = lineEdit(QStringLiteral("txtCommand"), settings.command);
    m_timeLimit = new QSpinBox;
    m_timeLimit->setObjectName(QStringLiteral("spnTimeLimit"));
    m_timeLimit->setRange(1, NotificationSettings::MaxTimeLimit);
    m_timeLimit->setSuffix(QStringLiteral(" s"));
    m_timeLimit->setValue(settings.timeLimitSeconds);
    // These two have no widget. They are carried from the loaded settings to shownSettings(), so
    // that saving other changes does not lose where the URLs are kept.
    m_appriseInKeyring = settings.appriseInKeyring;
    m_appriseWhereUnknown = settings.appriseWhereUnknown;

    auto* form = new QFormLayout;
    form->addRow(kit::caption(QStringLiteral("E-mail &to:"), m_mailTo), m_mailTo);
    form->addRow(kit::caption(QStringLiteral("E-mail &from:"), m_mailFrom), m_mailFrom);
    form->addRow(kit::caption(QStringLiteral("&Command:"), m_command), m_command);
    form->addRow(QString(),
                 kit::note(QStringLiteral("lblCommandHint"),
                           QStringLiteral("A program and its arguments; it reads the summary as JSON.")));
    form->addRow(kit::caption(QStringLiteral("Time &limit for each:"), m_timeLimit), m_timeLimit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons = buttons;
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Connected before save(), which can emit saveFinished before it returns. The connection
        // serves one signal, so pressing OK again after a failure does not show the next message
        // twice.
        connect(this, &NotificationsDialog::saveFinished, this, &NotificationsDialog::onSaveFinished,
                Qt::SingleShotConnection);
        save();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_saveStatus = plainLabel(QString(), QStringLiteral("lblSaveStatus"));
    m_saveStatus->hide();

    // Everything but the status line and the buttons sits in one widget, so setSaving() can
    // disable it in a single call.
    m_form = new QWidget;
    auto* content = new QVBoxLayout(m_form);
    content->setContentsMargins({});
    content->addWidget(buildGroups(settings));
    content->addWidget(m_desktop);
    content->addLayout(form);
    content->addWidget(buildApprise(settings));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    layout->addWidget(m_saveStatus);
    layout->addWidget(buttons);
    fitToWidth(*this, fontMetrics().averageCharWidth() * 70);
}

QWidget* NotificationsDialog::buildGroups(const NotificationSettings& settings)
{
    auto* box = new QGroupBox(QStringLiteral("Tell after a search that found pages in"));
    box->setObjectName(QStringLiteral("fraGroups"));
    auto* row = new QHBoxLayout(box);
    for (const ResultGroupInfo& info : resultGroups()) {
        QCheckBox* check = kit::checkBox(QStringLiteral("chkGroup_") + info.key, info.title);
        check->setChecked(settings.groups.contains(info.group));
        // shownSettings() finds the boxes again through this map, by group.
        m_groups.insert(info.group, check);
        row->addWidget(check);
    }
    return box;
}

QWidget* NotificationsDialog::buildApprise(const NotificationSettings& settings)
{
    auto* box = new QGroupBox(QStringLiteral("Apprise URLs (chat and push services)"));
    box->setObjectName(QStringLiteral("fraApprise"));
    m_keptUrls = plainLabel(QStringLiteral("Reading the keyring..."), QStringLiteral("lblKeptUrls"));
    // The label is created first because showKept() writes to it and the answer may come before
    // read() returns.
    m_reading.read(settings.appriseInKeyring, settings.appriseWhereUnknown,
                   [this](const SecretsRead& read) { showKept(read); });
    m_newUrls = new QPlainTextEdit;
    m_newUrls->setObjectName(QStringLiteral("txtNewUrls"));
    m_newUrls->setPlaceholderText(QStringLiteral("New URLs, one a line, replace the kept ones"));
    m_newUrls->setFixedHeight(m_newUrls->fontMetrics().lineSpacing() * 4);
    m_forgetUrls = kit::checkBox(QStringLiteral("chkForgetUrls"), QStringLiteral("Forget the kept URLs"));
    auto* column = new QVBoxLayout(box);
    column->addWidget(m_keptUrls);
    column->addWidget(m_newUrls);
    column->addWidget(m_forgetUrls);
    column->addWidget(plainLabel(QStringLiteral("New URLs are kept in ") + m_secrets.whereKept() +
                                     QStringLiteral(", never in the settings file."),
                                 QStringLiteral("lblWhereKept")));
    return box;
}

// Shows the kept URLs in masked form. A problem with the reading takes the place of the list, so
// that a failed read is not shown as "None kept."
void NotificationsDialog::showKept(const SecretsRead& read)
{
    const QStringList kept = maskSecrets(read.urls);
    QString keptText = kept.isEmpty() ? QStringLiteral("None kept.")
                                      : QStringLiteral("Kept: ") + kept.join(QStringLiteral(", "));
    if (!read.problem.isEmpty()) {
        keptText = QStringLiteral("The kept URLs could not be read: %1.").arg(read.problem);
    }
    m_keptUrls->setText(keptText);
    // During construction the dialog has no layout yet, since buildApprise() runs before it is
    // made; the constructor then does the sizing itself.
    if (layout() != nullptr) { // answered later than the dialog was built
        growToFit(*this);
    }
}

NotificationSettings NotificationsDialog::shownSettings() const
{
    NotificationSettings settings;
    // Emptied so that just the ticked groups are in the result, whatever a new
    // NotificationSettings starts with.
    settings.groups.clear();
    for (const ResultGroupInfo& info : resultGroups()) {
        // value() would give a null pointer for a group without a box. buildGroups() goes through
        // the same resultGroups(), so each group here has one.
        if (m_groups.value(info.group)->isChecked()) {
            settings.groups << info.group;
        }
    }
    settings.desktop = m_desktop->isChecked();
    settings.mailTo = m_mailTo->text().trimmed();
    settings.mailFrom = m_mailFrom->text().trimmed();
    settings.command = m_command->text().trimmed();
    settings.timeLimitSeconds = m_timeLimit->value();
    settings.appriseInKeyring = m_appriseInKeyring;
    settings.appriseWhereUnknown = m_appriseWhereUnknown;
    return settings;
}

// Nothing is stored until both addresses have passed, and an empty address passes.
void NotificationsDialog::save()
{
    // Cleared so that a note from an earlier attempt is not shown after this one.
    m_savedNote.clear();
    const NotificationSettings settings = shownSettings();
    for (const QString& address : {settings.mailTo, settings.mailFrom}) {
        if (!address.isEmpty() && !isPlainMailAddress(address)) {
            Q_EMIT saveFinished(
                QStringLiteral("\"%1\" is not a plain e-mail address (name@example.org).").arg(address));
            return;
        }
    }
    const QStringList urls = typedUrls(*m_newUrls);
    // No URLs and no tick leave the kept ones alone. No URLs with the tick save an empty list in
    // their place; typed URLs replace the kept ones whether or not the box is ticked.
    if (urls.isEmpty() && !m_forgetUrls->isChecked()) {
        Q_EMIT saveFinished(saveSettings(settings));
        return;
    }
    saveUrls(urls, settings);
}

// Stores the URLs and, when that worked, the settings that say where they are. If it fails, the
// settings are not saved either.
void NotificationsDialog::saveUrls(const QStringList& urls, NotificationSettings settings)
{
    setSaving(true);
    // The callback can run after save() has returned, so it holds its own copy of the settings;
    // mutable lets it change that copy.
    m_saving.save(urls, [this, settings](const SecretsSaved& saved) mutable {
        setSaving(false);
        if (!saved.failure.isEmpty()) {
            Q_EMIT saveFinished(QStringLiteral("The Apprise URLs were not kept: ") + saved.failure +
                                QLatin1Char('.'));
            return;
        }
        m_savedNote = saved.note;
        // The members are updated along with the copy, so that another OK in this dialog, say
        // after saveSettings() failed, still carries the new place.
        settings.appriseInKeyring = m_appriseInKeyring = saved.inKeyring;
        settings.appriseWhereUnknown = m_appriseWhereUnknown = false;
        Q_EMIT saveFinished(saveSettings(settings));
    });
}

// Keeps the user from changing the form or pressing OK again while the URLs are being saved, and
// undoes that afterwards. The size is adjusted because the status line comes and goes.
void NotificationsDialog::setSaving(bool saving)
{
    m_form->setEnabled(!saving);
    m_buttons->setEnabled(!saving);
    m_saveStatus->setText(saving ? QStringLiteral("Saving the Apprise URLs...") : QString());
    m_saveStatus->setVisible(saving);
    growToFit(*this);
}

QString NotificationsDialog::saveSettings(const NotificationSettings& settings)
{
    saveNotifications(m_store, settings);
    // Returns an empty string when sync() succeeds, otherwise the text to show.
    if (!m_store.sync()) {
        return QStringLiteral("The settings could not be saved to %1.").arg(m_store.filePath());
    }
    return {};
}

void NotificationsDialog::onSaveFinished(const QString& failure)
{
    // After a failure the dialog stays open with what was typed, so the user can correct it and
    // try again.
    if (!failure.isEmpty()) {
        Dialogs::message(this, failure, QString(), MessageButtons::Ok);
        return;
    }
    if (!m_savedNote.isEmpty()) {
        Dialogs::message(this, m_savedNote, QString(), MessageButtons::Ok);
    }
    accept();
}

void NotificationsDialog::reject()
{
    // The Cancel button is disabled during a save, but Escape and the window's close button also
    // end here. Refusing them keeps the dialog there for the callback.
    if (!m_saving.isRunning()) {
        QDialog::reject();
    }
}

} // namespace qv
