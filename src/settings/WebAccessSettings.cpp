/*
 * Loads and saves the web access section of the settings store, and works out how many connections
 * to use. Loading starts from the struct's defaults and replaces only what it can read, and 0
 * connections stands for "not set" throughout.
 */
#include "settings/WebAccessSettings.h"

#include "settings/SettingsStore.h"
#include "settings/StoredNumbers.h"

namespace qv {

namespace {

const QString ModernWebKey = QStringLiteral("ModernWeb");
const QString ExtraCaFileKey = QStringLiteral("ExtraCaFile");
const QString ConnectionsKey = QStringLiteral("Connections");

} // namespace

int WebAccessSettings::effectiveConnections() const
{
    // A number outside the range, such as 0 or 17, counts as unset and gives 10 in modern mode or
    // 1 in classic.
    if (connections >= 1 && connections <= MaxConnections) {
        return connections;
    }
    return modernWeb ? ModernDefaultConnections : 1;
}

WebAccessSettings loadWebAccess(SettingsStore& store)
{
    WebAccessSettings settings;
    const QString modern = store.ReadSetting(WebAccessSection, ModernWebKey, QString()).trimmed();
    // Only "1" or "true" in any letter case turns the modern web on; a missing key leaves it off.
    settings.modernWeb = modern == u"1" || modern.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    settings.extraCaFile = store.ReadSetting(WebAccessSection, ExtraCaFileKey, QString());
    const QString connections = store.ReadSetting(WebAccessSection, ConnectionsKey, QString());
    // Out-of-range numbers are clamped, not refused: a stored 40 becomes 16 and a stored 0 becomes
    // 1.
    if (const std::optional<int> number =
            storedWholeNumber(connections, 1, WebAccessSettings::MaxConnections)) {
        settings.connections = *number;
    }
    return settings;
}

void saveWebAccess(SettingsStore& store, const WebAccessSettings& settings)
{
    store.WriteSetting(WebAccessSection, ModernWebKey,
                       settings.modernWeb ? QStringLiteral("1") : QStringLiteral("0"));
    store.WriteSetting(WebAccessSection, ExtraCaFileKey, settings.extraCaFile);
    // An unset number is written empty, so that it no longer reads as the one set before.
    const bool set = settings.connections >= 1 && settings.connections <= WebAccessSettings::MaxConnections;
    store.WriteSetting(WebAccessSection, ConnectionsKey,
                       set ? QString::number(settings.connections) : QString());
}

} // namespace qv
