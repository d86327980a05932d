/*
 * Puts the program's state into the settings store: the window's place if one is given, the
 * persisted lists, the scalar values and the engine hosts. restoreSettings reads them back through
 * the same registry keys, so both sides must change together. Nothing here calls the store's sync,
 * so a caller that must know whether the file was written has to call it.
 */
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "settings/SettingsRegistry.h"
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
    store.write(SettingKey::MainLeft, singlePrecisionText(twips.left()));
    store.write(SettingKey::MainTop, singlePrecisionText(twips.top()));
    // The restore ignores width and height and opens the window at 8040 by 7215 twips.
    store.write(SettingKey::MainWidth, singlePrecisionText(twips.width()));
    store.write(SettingKey::MainHeight, singlePrecisionText(twips.height()));
}

void saveScalars(SettingsStore& store, const MainForm& form)
{
    store.write(SettingKey::Name, form.Text_name.text());
    store.write(SettingKey::Company, form.Text1.text());
    store.write(SettingKey::Timeout, QString::number(form.timeOutAdjustSlider.value()));
    store.write(SettingKey::IgnoreLinks, QString::number(form.IgnoreLinks.value()));
    store.write(SettingKey::ProxyServer, form.ProxyServer.text());
    store.write(SettingKey::ProxyPort, form.ProxyPort.text());
}

} // namespace

void saveSettings(SettingsStore& store, const MainForm& form, const EngineHosts& hosts,
                  const WindowGeometry* geometry)
{
    if (geometry != nullptr) {
        saveGeometry(store, *geometry);
    }
    for (const PersistedList& persisted : persistedLists()) {
        // Entries beyond the new count stay in the file: a list cut from 5 to 3 leaves keys 4 and
        // 5, which loading never reaches.
        store.SaveListSetting(form.*persisted.list, persisted.section);
    }
    saveScalars(store, form);
    for (const QString& key : EngineHosts::keys()) {
        store.WriteSetting(settingSection(SettingKey::EngineHost),
                           settingKeyName(SettingKey::EngineHost, key), hosts.host(key));
    }
}

} // namespace qv
