#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "core/TextSearch.h"
#include "settings/SettingsRegistry.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNumbers.h"

#include <cmath>

namespace qv {

namespace {

constexpr double MainWidth = 8040;
constexpr double MainHeight = 7215;

// A stored text that is not a number reads as the key's default.
double storedEdge(SettingsStore& store, SettingKey key)
{
    const std::optional<double> edge = readNumber(store.read(key));
    if (!edge || !std::isfinite(static_cast<float>(*edge))) {
        return readNumber(settingDefault(key)).value_or(0);
    }
    return static_cast<float>(*edge);
}

void restoreGeometry(SettingsStore& store, WindowGeometry& geometry)
{
    const double left = storedEdge(store, SettingKey::MainLeft);
    const double top = storedEdge(store, SettingKey::MainTop);
    geometry.setTwips(QRectF(left, top, MainWidth, MainHeight));
}

// The read-out shows the stored text unless the slider could not take it as
// it stands (not a number, outside the slider's range, not whole); then it
// shows the slider's value, so that the two always agree.
void restoreTimeout(SettingsStore& store, MainForm& form)
{
    SliderValue& slider = form.timeOutAdjustSlider;
    const QString stored = store.read(SettingKey::Timeout);
    const int defaultTimeout = settingDefault(SettingKey::Timeout).toInt();
    const int value = storedWholeNumber(stored, slider.minimum(), slider.maximum()).value_or(defaultTimeout);
    slider.setValue(value);
    const bool takenAsItStands = readNumber(stored) == static_cast<double>(value);
    form.timeoutLabel.setText(takenAsItStands ? stored : QString::number(value));
}

void restoreIgnoreLinks(SettingsStore& store, MainForm& form)
{
    const QString stored = store.read(SettingKey::IgnoreLinks);
    const std::optional<double> value = readNumber(stored);
    form.IgnoreLinks.setValue(value == 1.0 ? 1 : 0);
}

// An empty host would leave the engine without an address; it falls back to
// the engine's own.
void restoreEngineHosts(SettingsStore& store, EngineHosts& hosts)
{
    for (const QString& key : EngineHosts::keys()) {
        const QString stored =
            store
                .ReadSetting(settingSection(SettingKey::EngineHost),
                             settingKeyName(SettingKey::EngineHost, key), EngineHosts::defaultHost(key))
                .trimmed();
        hosts.setHost(key, stored.isEmpty() ? EngineHosts::defaultHost(key) : stored);
    }
}

} // namespace

void restoreSettings(SettingsStore& store, MainForm& form, EngineHosts& hosts, WindowGeometry* geometry)
{
    if (geometry != nullptr) {
        restoreGeometry(store, *geometry);
    }
    for (const PersistedList& persisted : persistedLists()) {
        store.LoadListSetting(form.*persisted.list, persisted.section);
    }
    form.Text_name.setText(store.read(SettingKey::Name));
    form.Text1.setText(store.read(SettingKey::Company));
    restoreTimeout(store, form);
    restoreIgnoreLinks(store, form);
    form.ProxyServer.setText(store.read(SettingKey::ProxyServer));
    form.ProxyPort.setText(store.read(SettingKey::ProxyPort));
    restoreEngineHosts(store, hosts);
}

} // namespace qv
