/*
 * Turns a stored text into a switch and back; blank or unknown text reads as on, and " FALSE " as
 * off.
 */
#include "sources/PagesFoundBefore.h"

#include "settings/SettingsRegistry.h"
#include "settings/SettingsStore.h"

namespace qv {

bool loadPagesFoundBefore(SettingsStore& store)
{
    const QString value = store.read(SettingKey::PagesFoundBeforeOn).trimmed();
    return !(value == u"0" || value.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0);
}

void savePagesFoundBefore(SettingsStore& store, bool on)
{
    store.write(SettingKey::PagesFoundBeforeOn, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace qv
