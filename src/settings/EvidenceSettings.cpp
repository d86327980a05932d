/*
 * Loads and saves the evidence settings as text in the settings store. Loading tolerates unknown
 * text by falling back, and saving writes forms that loading reads back.
 */
#include "settings/EvidenceSettings.h"

#include "settings/SettingsRegistry.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNumbers.h"

namespace qv {

namespace {

const QString KeepEvery = QStringLiteral("every-confirmed-page");
const QString KeepFinds = QStringLiteral("finds-and-changes");

// Three-valued: text that is neither a yes nor a no gives nullopt, which keeps "not chosen" apart
// from "off".
std::optional<bool> storedSwitch(const QString& text)
{
    const QString value = text.trimmed();
    if (value == u"1" || value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (value == u"0" || value.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    return std::nullopt;
}

} // namespace

EvidenceSettings loadEvidence(SettingsStore& store)
{
    EvidenceSettings settings;
    settings.archive = storedSwitch(store.read(SettingKey::EvidenceArchive));
    // Any text other than KeepEvery, a missing value included, means false.
    settings.everyConfirmedPage = store.read(SettingKey::EvidenceKeep).trimmed() == KeepEvery;
    const QString bound = store.read(SettingKey::EvidenceSizeBound);
    // When no number comes back, boundMiB keeps the default from EvidenceSettings.
    if (const std::optional<int> number = storedWholeNumber(bound, 1, EvidenceSettings::MaxBoundMiB)) {
        settings.boundMiB = *number;
    }
    return settings;
}

void saveEvidence(SettingsStore& store, const EvidenceSettings& settings)
{
    // An unset choice is written as empty text, which storedSwitch() turns back into nullopt.
    store.write(SettingKey::EvidenceArchive,
                settings.archive ? (*settings.archive ? QStringLiteral("1") : QStringLiteral("0"))
                                 : QString());
    store.write(SettingKey::EvidenceKeep, settings.everyConfirmedPage ? KeepEvery : KeepFinds);
    store.write(SettingKey::EvidenceSizeBound, QString::number(settings.boundMiB));
}

} // namespace qv
