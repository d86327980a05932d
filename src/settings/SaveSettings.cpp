/*
 * Writes the window's geometry, the persisted lists, the single form fields and the engine hosts
 * to the settings store, under the keys that restoreSettings uses. Values go through WriteSetting
 * as text, which drops them when the store is marked unreadable. There is no sync() here, so a
 * caller that must know whether the file was written has to call it.
 */
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "settings/PersistedLists.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNumbers.h"

namespace qv {

namespace {

// A minimized window has no position worth keeping: the earlier run's stays.
void saveGeometry(SettingsStore& store, const WindowGeometry& geometry)
{
    if (geometry.isMinimized()) {
        return;
    }
    const QRectF twips = geometry.twips();
    // Single-precision text reads back as the same float that storedEdge produces, so the position
    // does not drift from run to run.
    store.WriteSetting(SettingsKeys::Settings, SettingsKeys::MainLeft, singlePrecisionText(twips.left()));
    store.WriteSetting(SettingsKeys::Settings, SettingsKeys::MainTop, singlePrecisionText(twips.top()));
    store.WriteSetting(SettingsKeys::Settings, SettingsKeys::MainWidth, singlePrecisionText(twips.width()));
    store.WriteSetting(SettingsKeys::Settings, SettingsKeys::MainHeight, singlePrecisionText(twips.height()));
}

void saveScalars(SettingsStore& store, const MainForm& form)
{
    store.WriteSetting(SettingsKeys::Settings, SettingsKeys::Name, form.Text_name.text());
    store.WriteSetting(SettingsKeys::Settings, SettingsKeys::Company, form.Text1.text());
    // The number comes from the slider, not from the label, so it is whole.
    store.WriteSetting(SettingsKeys::Settings, SettingsKeys::Timeout,
                       QString::number(form.timeOutAdjustSlider.value()));
    store.WriteSetting(SettingsKeys::Settings, SettingsKeys::IgnoreLinks,
                       QString::number(form.IgnoreLinks.value()));
    store.WriteSetting(SettingsKeys::Settings, SettingsKeys::ProxyServer, form.ProxyServer.text());
    store.WriteSetting(SettingsKeys::Settings, SettingsKeys::ProxyPort, form.ProxyPort.text());
}

} // namespace

void saveSettings(SettingsStore& store, const MainForm& form, const EngineHosts& hosts,
                  const WindowGeometry* geometry)
{
    if (geometry != nullptr) {
        saveGeometry(store, *geometry);
    }
    for (const PersistedList& persisted : persistedLists()) {
        // Entries past the new count stay in the section: after going from 5 entries to 3, keys 4
        // and 5 remain, but the count of 3 keeps them from being loaded.
        store.SaveListSetting(form.*persisted.list, persisted.section);
    }
    saveScalars(store, form);
    for (const QString& key : EngineHosts::keys()) {
        store.WriteSetting(SettingsKeys::Engines, key, hosts.host(key));
    }
}

} // namespace qv
