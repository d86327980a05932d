/*
 * Writes the settings store to its file through sync() and, when that fails, tells the user in a
 * message that names the file.
 */
#include "shell/SettingsWriting.h"

#include "settings/SettingsStore.h"
#include "shell/Dialogs.h"

namespace qv {

void saySettingsNotSaved(QWidget* parent, const SettingsStore& store)
{
    Dialogs::message(parent, QStringLiteral("The settings could not be saved to %1.").arg(store.filePath()),
                     QString(), MessageButtons::Ok);
}

bool writeSettings(QWidget* parent, SettingsStore& store)
{
    if (store.sync()) {
        return true;
    }
    saySettingsNotSaved(parent, store);
    return false;
}

} // namespace qv
