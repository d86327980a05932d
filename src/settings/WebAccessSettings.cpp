/*
 * Loads and saves the web access settings through registered store keys, with the struct's
 * defaults standing in for unreadable values. Loading keeps an unset connection count as 0, and
 * effectiveConnections() picks the number only when asked, so the default follows the current
 * mode.
 */
#include "settings/WebAccessSettings.h"

#include "settings/SettingsRegistry.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNumbers.h"

namespace qv {

int WebAccessSettings::effectiveConnections() const
{
    if (connections >= 1 && connections <= MaxConnections) {
        return connections;
    }
    return modernWeb ? ModernDefaultConnections : 1;
}

WebAccessSettings loadWebAccess(SettingsStore& store)
{
    WebAccessSettings settings;
    const QString modern = store.read(SettingKey::ModernWeb).trimmed();
    settings.modernWeb = modern == u"1" || modern.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    settings.extraCaFile = store.read(SettingKey::ExtraCaFile);
    const QString connections = store.read(SettingKey::Connections);
    // The number is clamped, not rejected: "40" loads as 16 and "0" as 1, while text that is no
    // number leaves the count unset.
    if (const std::optional<int> number =
            storedWholeNumber(connections, 1, WebAccessSettings::MaxConnections)) {
        settings.connections = *number;
    }
    return settings;
}

void saveWebAccess(SettingsStore& store, const WebAccessSettings& settings)
{
    store.write(SettingKey::ModernWeb, settings.modernWeb ? QStringLiteral("1") : QStringLiteral("0"));
    store.write(SettingKey::ExtraCaFile, settings.extraCaFile);
    // An unset number is written empty, so that it no longer reads as the one set before.
    const bool set = settings.connections >= 1 && settings.connections <= WebAccessSettings::MaxConnections;
    store.write(SettingKey::Connections, set ? QString::number(settings.connections) : QString());
}

} // namespace qv
